// The clock's popup menu as the tray icon sees it: the tray holds a weak
// reference to a PopupMenuTarget, which forgets the menu when this dies.
#pragma once

#include "tray/PopupMenuRef.h"
#include "win32/PopupMenu.h"

namespace vesper {

class TrayMenu final : public PopupMenuTarget {
public:
    win::PopupMenu Menu;

    void Popup(int x, int y) override { Menu.Popup(x, y); }
};

}  // namespace vesper
