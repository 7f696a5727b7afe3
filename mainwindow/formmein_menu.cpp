// The clock's popup menu and its commands, and the tray icon's left press.
#include <windows.h>

#include "clockface/WindowLayers.h"
#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/TrayMenu.h"
#include "mainwindow/formmein.h"
#include "resources/dialog_resources.h"
#include "texts/Texts.h"
#include "win32/ColorDialog.h"
#include "win32/Dpi.h"
#include "win32/ImageList.h"

namespace vesper {

namespace {
// The sizes the menu offers, in its order.
struct OfferedSize {
    int percent;
    TextId caption;
};
constexpr OfferedSize kOfferedSizes[] = {{75, TextId::MenuSize75},
                                         {100, TextId::MenuSize100},
                                         {150, TextId::MenuSize150},
                                         {200, TextId::MenuSize200}};

// An item of the menu with its caption from the texts table and its command.
win::MenuItem& AddItem(win::PopupMenu& menu, TextId caption, int picture, ClockCommand command,
                       std::function<void()> onClick = {}) {
    win::MenuItem& item = menu.Add(std::wstring(WideText(caption)), picture, std::move(onClick));
    item.Command = command;
    return item;
}
}  // namespace

// The menu, its pictures and the colour dialog, made with the window.
struct Tformmein::MenuParts {
    win::ImageList ImageList1;
    TrayMenu Menu;
    // The items whose pictures follow the state.
    win::MenuItem* pmTomei = nullptr;
    win::MenuItem* pmHihyoji = nullptr;
    // The size submenu: its items in the order of kOfferedSizes.
    win::MenuItem* pmOokisa = nullptr;
    // Checked while the position is locked.
    win::MenuItem* pmKotei = nullptr;
    win::ColorDialog ColorDialog1;
};

void Tformmein::MenuPartsDeleter::operator()(MenuParts* parts) const noexcept {
    delete parts;
}

void Tformmein::BuildPopupMenu() {
    menu_.reset(new MenuParts);
    MenuParts& m = *menu_;
    // Eight 16 x 16 pictures side by side; fuchsia is transparent. Menus are
    // laid out at the system's DPI: the pictures are made at its size, or
    // they shrink beside the text (16 pixels by 32-pixel-high items at 192).
    m.ImageList1 = win::ImageList::FromResource(::GetModuleHandleW(nullptr), IDB_MENU_IMAGES, 16,
                                                RGB(255, 0, 255), ::MulDiv(16, win::SystemDpi(), 96));
    win::PopupMenu& menu = m.Menu.Menu;
    menu.SetImages(&m.ImageList1);
    m.pmTomei = &AddItem(menu, TextId::MenuTransparency, 4, kCmdTransparency, [this] { pmTomeiClick(); });
    AddItem(menu, TextId::MenuSettings, 3, kCmdSettings, [this] { pmSeteiClick(); });
    AddItem(menu, TextId::MenuColour, 1, kCmdColour, [this] { popColorClick(); });
    m.pmOokisa = &AddItem(menu, TextId::MenuSize, -1, kCmdSize);
    for (const OfferedSize& size : kOfferedSizes) {
        const int percent = size.percent;
        win::MenuItem& item =
            m.pmOokisa->Add(std::wstring(WideText(size.caption)), [this, percent] { SetFaceSize(percent); });
        item.RadioItem = true;
        item.Command = SizeCommand(percent);
    }
    m.pmKotei = &AddItem(menu, TextId::MenuLock, -1, kCmdLock, [this] { pmKoteiClick(); });
    m.pmHihyoji = &AddItem(menu, TextId::MenuShowHide, 6, kCmdShowHide, [this] { pmHihyojiClick(); });
    AddItem(menu, TextId::MenuVersion, 2, kCmdVersion, [this] { popHelpClick(); });
    menu.Add(L"-");
    AddItem(menu, TextId::MenuExit, 0, kCmdExit, [this] { Exit1Click(); });
    menu.OnPopup = [this] { PopupMenu1Popup(); };
    menu.OnClose = [this] { PopupMenu1Close(); };
    PopupMenu1 = &m.Menu;
}

void Tformmein::PopupMenu1Popup() {
    menu_->pmTomei->ImageIndex = IsTransparent(State) ? 5 : 4;
    menu_->pmHihyoji->ImageIndex = Visible() ? 6 : 7;
    // The size in use has the mark; a hand-edited size none.
    auto item = menu_->pmOokisa->Items.begin();
    for (const OfferedSize& size : kOfferedSizes) (item++)->Checked = size.percent == State.FaceSize;
    menu_->pmKotei->Checked = State.PositionLocked;
}

void Tformmein::PopupMenu1Close() {
    // The menu's hidden owner took the foreground to show it; left with it,
    // the keyboard would reach nothing (Shift+F10 and the menu key would
    // open nothing until the face was clicked). Only while no other
    // program has it: a click into one has given that one the foreground.
    HWND front = ::GetForegroundWindow();
    if (!Visible() || ClockStopped() ||
        (front && ::GetWindowThreadProcessId(front, nullptr) != ::GetCurrentThreadId()))
        return;
    // Allowed: this process was the last to have the foreground.
    ::SetForegroundWindow(Handle());
    SetFocus();
}

void Tformmein::pmKoteiClick() {
    State.PositionLocked = !State.PositionLocked;
    // A press that armed a drag before the lock moves nothing after it.
    State.DragArmed = false;
}

void Tformmein::pmTomeiClick() {
    State.LayerMode = IsTransparent(State) ? LayerAlpha : LayerColorKey;
    toumei(State.Alpha, State.KeyColor);
}

void Tformmein::pmSeteiClick() {
    if (FormSetei) FormSetei->ShowModal();
}

void Tformmein::popColorClick() {
    win::ColorDialog& dialog = menu_->ColorDialog1;
    dialog.Color = State.HandColor;
    if (!dialog.Execute(Handle())) return;
    // Pure white is the key colour: it would vanish from the keyed face.
    State.HandColor = dialog.Color == clWhite ? KeySafeWhite : dialog.Color;
    tmrjikanTimer();  // draws nothing once the close query has run
}

void Tformmein::pmHihyojiClick() {
    if (Visible()) {
        Hide();
        SightChanged(sight_.SetHidden(true));
    } else {
        // The face is brought up to date before the window shows it again.
        SightChanged(sight_.SetHidden(false));
        Show();
    }
}

void Tformmein::BringIntoView() {
    if (!Visible()) {
        pmHihyojiClick();
        return;
    }
    // Not over a full-screen program that is still in front: a clock that
    // stepped aside draws no frames, and would stand there stopped.
    CheckFullScreen();
    if (!SteppedAside())
        ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Tformmein::popHelpClick() {
    if (Formvajon) Formvajon->Show();
}

void Tformmein::Exit1Click() {
    Close();
}

void Tformmein::TaskTrayMini1MouseDown(TTaskTrayMini&, TTaskTrayMini::TMouseButton,
                                       TTaskTrayMini::TShiftState, int, int) {
    if (FormInfo) FormInfo->Show();
}

}  // namespace vesper
