// The clock's popup menu and its commands.
#include <windows.h>
// windows.h first: commdlg.h needs its types.
#include <commdlg.h>

#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/formmein.h"
#include "settings/setei.h"
#include "win32/Handles.h"
#include "win32/Win32Error.h"

namespace vesper {

namespace {

enum MenuCommand : UINT { cmTomei = 1, cmSetei, cmColor, cmHihyoji, cmHelp, cmExit };

class ClockMenu final : public PopupMenuTarget {
public:
    explicit ClockMenu(Tformmein& form) : form_(form) {
        menu_.reset(win::Check(::CreatePopupMenu(), "CreatePopupMenu"));
        HMENU m = menu_.get();
        ::AppendMenuW(m, MF_STRING, cmTomei, L"透明/不透明");
        ::AppendMenuW(m, MF_STRING, cmSetei, L"設定(&S)");
        ::AppendMenuW(m, MF_STRING, cmColor, L"文字・針の色(&C)");
        ::AppendMenuW(m, MF_STRING, cmHihyoji, L"表示/非表示(&H)");
        ::AppendMenuW(m, MF_STRING, cmHelp, L"バージョン＆ヘルプ(&V)");
        ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(m, MF_STRING, cmExit, L"Vesperdialの終了(&X)");
    }

    void Popup(int x, int y) override {
        form_.PopupMenu1Popup();
        HWND owner = form_.Handle();
        // Without the owner in the foreground a menu opened from the tray
        // would not close on a click elsewhere.
        ::SetForegroundWindow(owner);
        UINT cmd = static_cast<UINT>(::TrackPopupMenu(
            menu_.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, owner, nullptr));
        ::PostMessageW(owner, WM_NULL, 0, 0);
        switch (cmd) {
            case cmTomei:
                form_.pmTomeiClick();
                break;
            case cmSetei:
                form_.pmSeteiClick();
                break;
            case cmColor:
                form_.popColorClick();
                break;
            case cmHihyoji:
                form_.pmHihyojiClick();
                break;
            case cmHelp:
                form_.popHelpClick();
                break;
            case cmExit:
                form_.Exit1Click();
                break;
            default:
                break;
        }
    }

private:
    Tformmein& form_;
    win::UniqueMenu menu_;
};

}  // namespace

struct Tformmein::MenuParts {
    explicit MenuParts(Tformmein& form) : PopupMenu1(form) {}
    ClockMenu PopupMenu1;
};

void Tformmein::MenuPartsDeleter::operator()(MenuParts* parts) const noexcept {
    delete parts;
}

void Tformmein::BuildPopupMenu() {
    menu_.reset(new MenuParts(*this));
    PopupMenu1 = &menu_->PopupMenu1;
}

void Tformmein::PopupMenu1Popup() {}

void Tformmein::pmTomeiClick() {
    State.IsTransparent = !State.IsTransparent;
    State.LayerMode = State.IsTransparent ? 1 : 2;
    toumei(State.Alpha, State.KeyColor);
}

void Tformmein::pmSeteiClick() {
    if (FormSetei) FormSetei->ShowModal();
}

void Tformmein::popColorClick() {
    static COLORREF custom[16]{};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = Handle();
    cc.rgbResult = win::ColorToRGB(State.HandColor);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    if (!::ChooseColorW(&cc)) return;
    State.HandColor = cc.rgbResult == 0xFFFFFF ? KeySafeWhite : static_cast<Color>(cc.rgbResult);
    tmrjikanTimer();
}

void Tformmein::pmHihyojiClick() {
    if (Visible())
        Hide();
    else
        Show();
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
