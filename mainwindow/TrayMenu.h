// The clock's popup menu as the tray icon sees it: the tray holds a weak
// reference to a PopupMenuTarget, which forgets the menu when this dies.
#pragma once

#include "tray/PopupMenuRef.h"
#include "win32/PopupMenu.h"

namespace vesper {

// The clock menu's commands, as its items carry them (win::MenuItem::Command):
// code and tests find an item by its command, not by its place.
enum ClockCommand : int {
    kCmdTransparency = 1,
    kCmdSettings,
    kCmdColour,
    kCmdSize,  // the submenu; its items SizeCommand(percent)
    kCmdShowHide,
    kCmdVersion,
    kCmdExit,
    kCmdLock,
};
constexpr int SizeCommand(int percent) {
    return kCmdSize * 1000 + percent;
}

class TrayMenu final : public PopupMenuTarget {
public:
    win::PopupMenu Menu;

    void Popup(int x, int y) override { Menu.Popup(x, y); }
};

}  // namespace vesper
