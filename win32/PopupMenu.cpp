#include "win32/PopupMenu.h"

#include "win32/Win32Error.h"
#include "win32/WineMenuPictures.h"

namespace vesper::win {

namespace {
constexpr wchar_t kOwnerClass[] = L"VesperdialPopupMenuOwner";

}  // namespace

PopupMenu::PopupMenu()
    : pictureDrawing_(MenuOwnerDrawsPictures() ? Pictures::DrawnByOwner : Pictures::Bitmaps) {}

PopupMenu::~PopupMenu() = default;

MenuItem& MenuItem::Add(std::wstring caption, std::function<void()> onClick) {
    MenuItem& item = Items.emplace_back();
    item.Caption = std::move(caption);
    item.OnClick = std::move(onClick);
    return item;
}

MenuItem& PopupMenu::Add(std::wstring caption, int imageIndex, std::function<void()> onClick) {
    MenuItem& item = items_.emplace_back();
    item.Caption = std::move(caption);
    item.ImageIndex = imageIndex;
    item.OnClick = std::move(onClick);
    return item;
}

namespace {
MenuItem* FindIn(auto& items, int command) noexcept {
    for (MenuItem& item : items) {
        if (item.Command == command) return &item;
        if (MenuItem* inner = FindIn(item.Items, command)) return inner;
    }
    return nullptr;
}
}  // namespace

MenuItem* PopupMenu::Find(int command) noexcept {
    return command == 0 ? nullptr : FindIn(items_, command);
}

void PopupMenu::SetImages(const ImageList* images) noexcept {
    if (images != images_) pictures_.clear();
    images_ = images;
}

bool PopupMenu::HasImage(int index) const noexcept {
    return images_ && *images_ && index >= 0 && index < images_->Count();
}

HBITMAP PopupMenu::Picture(int index) {
    if (!HasImage(index)) return nullptr;
    // A list that grew since the last showing gets room for its new images.
    if (pictures_.size() != static_cast<std::size_t>(images_->Count())) {
        pictures_.clear();
        pictures_.resize(static_cast<std::size_t>(images_->Count()));
    }
    UniqueBitmap& picture = pictures_[static_cast<std::size_t>(index)];
    if (!picture) picture = images_->PremultipliedBitmap(index);
    return picture.get();
}

HWND PopupMenu::OwnerWindow() {
    if (!owner_) {
        // A hidden top-level tool window: it can take the foreground for the
        // menu but never shows and never gets a taskbar button.
        WindowOptions options;
        options.exStyle = WS_EX_TOOLWINDOW;
        options.style = WS_POPUP;
        owner_.Create(*this, ::GetModuleHandleW(nullptr), WindowClass{kOwnerClass}, options);
    }
    return owner_.Handle();
}

UniqueMenu PopupMenu::Build() {
    UniqueMenu menu(Check(::CreatePopupMenu(), "CreatePopupMenu"));
    shown_.clear();
    BuildLevel(menu.get(), &items_, nullptr);
    return menu;
}

void PopupMenu::BuildLevel(HMENU menu, std::deque<MenuItem>* top, std::list<MenuItem>* sub) {
    UINT position = 0;
    auto insert = [&](MenuItem& item) {
        InsertItem(menu, position, item);
        ++position;
    };
    if (top)
        for (MenuItem& item : *top) insert(item);
    if (sub)
        for (MenuItem& item : *sub) insert(item);
}

void PopupMenu::InsertItem(HMENU menu, UINT position, MenuItem& item) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    UniqueMenu submenu;
    if (item.IsSeparator()) {
        info.fMask = MIIM_FTYPE;
        info.fType = MFT_SEPARATOR;
    } else {
        const std::size_t number = shown_.size();
        shown_.push_back(&item);
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_FTYPE | MIIM_STATE;
        info.wID = static_cast<UINT>(number + 1);  // 0 means "nothing chosen"
        info.dwItemData = number;
        info.dwTypeData = const_cast<wchar_t*>(item.Caption.c_str());
        info.fType = item.RadioItem ? MFT_RADIOCHECK : 0;
        info.fState = item.Checked ? MFS_CHECKED : 0;
        const HBITMAP picture = pictureDrawing_ == Pictures::Bitmaps ? Picture(item.ImageIndex)
                                : HasImage(item.ImageIndex)          ? HBMMENU_CALLBACK
                                                                     : nullptr;
        if (picture) {
            info.fMask |= MIIM_BITMAP;
            info.hbmpItem = picture;
        }
        if (!item.Items.empty()) {
            submenu.reset(Check(::CreatePopupMenu(), "CreatePopupMenu"));
            BuildLevel(submenu.get(), nullptr, &item.Items);
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = submenu.get();
        }
    }
    Check(::InsertMenuItemW(menu, position, TRUE, &info), "InsertMenuItemW");
    // The menu destroys its submenus with itself.
    (void)submenu.release();
}

void PopupMenu::Popup(int x, int y) {
    if (OnPopup) OnPopup();
    HWND owner = OwnerWindow();
    UniqueMenu menu = Build();
    ::SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(::TrackPopupMenuEx(
        menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, owner, nullptr));
    ::PostMessageW(owner, WM_NULL, 0, 0);
    menu.reset();
    if (OnClose) OnClose();
    // The command runs from the message queue, once whoever opened the menu
    // has finished its own handling of the press.
    if (chosen >= 1 && chosen <= shown_.size())
        Check(::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0), "PostMessageW");
}

LRESULT PopupMenu::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_MEASUREITEM: {
            auto& m = *reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (m.CtlType != ODT_MENU || !images_) break;
            MeasureMenuPicture(m, *images_);
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (d.CtlType != ODT_MENU || !images_ || d.itemData >= shown_.size()) break;
            DrawMenuPicture(d, *images_, shown_[d.itemData]->ImageIndex);
            return TRUE;
        }
        case WM_COMMAND: {
            const std::size_t chosen = LOWORD(wp);
            if (HIWORD(wp) != 0 || lp != 0 || chosen < 1 || chosen > shown_.size()) break;
            // Copy first: the handler may change the item.
            auto onClick = shown_[chosen - 1]->OnClick;
            if (onClick) onClick();  // inside the binding's error boundary
            return 0;
        }
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace vesper::win
