// A popup menu: items with a caption ("&" marks the access key, "-" is a
// separator line), a picture from an image list and a click handler, or a
// submenu of such items (which may carry the round mark of one choice among
// several), an OnPopup event that runs before each showing, and Popup at a
// screen point.
//
// The menu is rebuilt at every Popup, so captions and image indexes changed
// by OnPopup show at once. Each picture is a 32-bit premultiplied-alpha
// bitmap made once from the image list and its mask: themed menus draw such
// bitmaps themselves and keep their look, where owner-drawn pictures
// (HBMMENU_CALLBACK) would switch the menu to the classic style; only where
// menus cannot blend such bitmaps (Wine) does the owner draw them. The chosen
// item's OnClick runs after the menu has closed and Popup has returned, from
// a message posted to the menu's hidden window, as a menu's WM_COMMAND
// arrives: whoever opened the menu finishes first.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "win32/Handles.h"
#include "win32/ImageList.h"
#include "win32/WindowBinding.h"

namespace vesper::win {

class MenuItem {
public:
    std::wstring Caption;  // "-" draws a separator line
    int ImageIndex = -1;   // -1: no picture
    std::function<void()> OnClick;
    // The program's number for the item's command (0: none): code and tests
    // find the item by it (PopupMenu::Find), wherever it stands in the menu.
    int Command = 0;
    // One choice among several (MFT_RADIOCHECK): shown with a round mark
    // while Checked, which screen readers read as checked.
    bool RadioItem = false;
    bool Checked = false;
    // A submenu: an item with items opens them and is never chosen itself.
    // Items keep their address for the menu's whole life.
    std::list<MenuItem> Items;

    MenuItem& Add(std::wstring caption, std::function<void()> onClick = {});
    bool IsSeparator() const { return Caption == L"-"; }
};

class PopupMenu final : private MessageTarget {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Items keep their address for the menu's whole life.
    MenuItem& Add(std::wstring caption, int imageIndex = -1, std::function<void()> onClick = {});
    MenuItem& Item(std::size_t index) { return items_.at(index); }
    // The item of `command`, in a submenu too; null when there is none.
    MenuItem* Find(int command) noexcept;
    std::size_t Count() const noexcept { return items_.size(); }

    // The pictures; the list must outlive the menu's showings (not owned).
    void SetImages(const ImageList* images) noexcept;
    const ImageList* Images() const noexcept { return images_; }

    // How pictures reach the menu: as bitmaps the system draws (Windows), or
    // drawn by the menu's owner where the system cannot blend them (Wine).
    // Tests set it to run either path.
    enum class Pictures { Bitmaps, DrawnByOwner };
    void SetPictures(Pictures how) noexcept { pictureDrawing_ = how; }

    std::function<void()> OnPopup;
    // Runs once the menu has closed, chosen or not, before the chosen
    // item's OnClick.
    std::function<void()> OnClose;

    // Runs OnPopup, shows the menu with its top-left corner at (x, y) and
    // returns when it has closed; the chosen item's OnClick runs when the
    // message loop next dispatches.
    // The menu window goes to the foreground first and a WM_NULL follows,
    // so a menu opened from the notification area closes when the user
    // clicks elsewhere.
    void Popup(int x, int y);

    // The hidden window that owns the menu while it is shown.
    HWND OwnerWindow();

private:
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    UniqueMenu Build();
    // The items of one level into `menu`, numbered on from shown_.
    void BuildLevel(HMENU menu, std::deque<MenuItem>* top, std::list<MenuItem>* sub);
    void InsertItem(HMENU menu, UINT position, MenuItem& item);
    bool HasImage(int index) const noexcept;
    // The picture of image index, made at the first need and kept.
    HBITMAP Picture(int index);

    std::deque<MenuItem> items_;
    // The items of the last built menu, submenus' included, by command
    // number - 1 (and item data).
    std::vector<MenuItem*> shown_;
    const ImageList* images_ = nullptr;
    // One bitmap per image of images_ (null until made); menus only borrow
    // them, so they outlive every menu built from them.
    std::vector<UniqueBitmap> pictures_;
    Pictures pictureDrawing_;
    BoundWindow owner_;  // last: destroyed first
};

}  // namespace vesper::win
