// The system's word on whether the clock can be seen, asked for one window:
// the session's lock and unlock (WM_WTSSESSION_CHANGE) and the console
// display's state (WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE with
// GUID_CONSOLE_DISPLAY_STATE), turned into the terms of ClockSight.
#pragma once

#include <windows.h>

#include <optional>

#include "mainwindow/ClockSight.h"
#include "win32/Handles.h"

namespace vesper {

class SightNotifications {
public:
    SightNotifications() = default;
    ~SightNotifications() { Stop(); }
    SightNotifications(const SightNotifications&) = delete;
    SightNotifications& operator=(const SightNotifications&) = delete;

    // Asks for both notifications for window. Either may be refused (no
    // session service yet, a system without the call): the clock then ticks
    // on in that case, as it always did.
    void Start(HWND window) noexcept;
    // Asks for them no more; call it while the window still exists.
    void Stop() noexcept;

    bool SessionWatched() const noexcept { return sessionWindow_ != nullptr; }
    bool DisplayWatched() const noexcept { return display_ != nullptr; }

private:
    win::UniqueModule wtsapi32_;
    HWND sessionWindow_ = nullptr;
    HPOWERNOTIFY display_ = nullptr;
};

// WM_WTSSESSION_CHANGE's wParam: true for a lock, false for an unlock,
// nothing for the other session events.
std::optional<bool> SessionLockEvent(WPARAM event) noexcept;

// WM_POWERBROADCAST: the console display's new state, or nothing when the
// message says something else.
std::optional<DisplayState> ConsoleDisplayEvent(WPARAM event, LPARAM data) noexcept;

}  // namespace vesper
