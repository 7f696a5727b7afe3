// A popup menu as the tray icon sees it: something that pops up at a screen
// point and tells its watchers when it goes away, plus a weak reference that
// forgets the menu the moment it is destroyed, so a dead menu is never shown.
//
// On Windows a menu popped up from a notification-area icon must follow the
// shell's convention inside Popup: SetForegroundWindow on the menu's owner
// before TrackPopupMenu(Ex), and a WM_NULL posted to that owner after it
// returns, or the menu does not close when the user clicks elsewhere.
#pragma once

#include <algorithm>
#include <vector>

namespace vesper {

class PopupMenuTarget;

// Told when a menu it watches is being destroyed.
class PopupMenuWatcher {
public:
    virtual void PopupMenuDestroyed(PopupMenuTarget& menu) noexcept = 0;

protected:
    ~PopupMenuWatcher() = default;
};

class PopupMenuTarget {
public:
    PopupMenuTarget() = default;
    PopupMenuTarget(const PopupMenuTarget&) = delete;
    PopupMenuTarget& operator=(const PopupMenuTarget&) = delete;
    virtual ~PopupMenuTarget() {
        // Watchers may unregister others while being told; work on a copy
        // and skip any that left meanwhile.
        auto pending = watchers_;
        for (PopupMenuWatcher* w : pending) {
            if (std::find(watchers_.begin(), watchers_.end(), w) == watchers_.end()) continue;
            RemoveFreeNotification(*w);
            w->PopupMenuDestroyed(*this);
        }
    }

    // Shows the menu with its top-left corner at the screen point (x, y) and
    // returns when it has closed.
    virtual void Popup(int x, int y) = 0;

    // Asks for a destruction notice for w (once, however often asked).
    void FreeNotification(PopupMenuWatcher& w) {
        if (std::find(watchers_.begin(), watchers_.end(), &w) == watchers_.end()) watchers_.push_back(&w);
    }
    void RemoveFreeNotification(PopupMenuWatcher& w) noexcept {
        watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), &w), watchers_.end());
    }

private:
    std::vector<PopupMenuWatcher*> watchers_;
};

// A non-owning reference to a menu that becomes empty when the menu dies.
class PopupMenuRef final : private PopupMenuWatcher {
public:
    PopupMenuRef() = default;
    explicit PopupMenuRef(PopupMenuTarget* menu) { Reset(menu); }
    PopupMenuRef(const PopupMenuRef& other) { Reset(other.menu_); }
    PopupMenuRef& operator=(const PopupMenuRef& other) {
        Reset(other.menu_);
        return *this;
    }
    ~PopupMenuRef() { Reset(nullptr); }

    PopupMenuTarget* get() const noexcept { return menu_; }
    explicit operator bool() const noexcept { return menu_ != nullptr; }

    void Reset(PopupMenuTarget* menu) {
        if (menu == menu_) return;
        if (menu_) menu_->RemoveFreeNotification(*this);
        menu_ = menu;
        if (menu_) menu_->FreeNotification(*this);
    }

private:
    void PopupMenuDestroyed(PopupMenuTarget& menu) noexcept override {
        if (&menu == menu_) menu_ = nullptr;
    }

    PopupMenuTarget* menu_ = nullptr;
};

}  // namespace vesper
