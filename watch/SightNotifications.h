// The system's word on whether the clock can be seen, asked for one window:
// the session's lock and unlock (WM_WTSSESSION_CHANGE), the session's lock
// state at start, and the display's state (WM_POWERBROADCAST,
// PBT_POWERSETTINGCHANGE): the display of the program's own session
// (GUID_SESSION_DISPLAY_STATUS, Windows 8 and later: over Remote Desktop the
// host's monitor going to sleep must not stop the clock), else the console's
// (GUID_CONSOLE_DISPLAY_STATE). All turned into the terms of ClockSight.
#pragma once

#include <windows.h>

#include <optional>

#include "watch/ClockSight.h"
#include "win32/Handles.h"
#include "win32/SystemLibrary.h"

namespace vesper {

class SightNotifications {
public:
    // The system calls used, looked up at run time. Tests hand in fakes.
    struct Calls {
        BOOL(WINAPI* registerSession)(HWND, DWORD) = nullptr;
        BOOL(WINAPI* unregisterSession)(HWND) = nullptr;
        // WTSQuerySessionInformationW and WTSFreeMemory.
        BOOL(WINAPI* querySession)(HANDLE, DWORD, int, LPWSTR*, DWORD*) = nullptr;
        void(WINAPI* freeMemory)(PVOID) = nullptr;
        HPOWERNOTIFY(WINAPI* registerPower)(HANDLE, LPCGUID, DWORD) = nullptr;
        BOOL(WINAPI* unregisterPower)(HPOWERNOTIFY) = nullptr;
        // Windows 7 and Server 2008 R2 swap the lock flags.
        bool lockFlagsSwapped = false;
    };
    // Calls to use instead of the system's while not null (tests).
    static const Calls*& FakeCalls() noexcept;

    // The window timer that tries a refused session registration again.
    static constexpr UINT_PTR RetryTimerId = 0x5E17;

    SightNotifications() = default;
    ~SightNotifications() { Stop(); }
    SightNotifications(const SightNotifications&) = delete;
    SightNotifications& operator=(const SightNotifications&) = delete;

    // Asks for both notifications for window. Either may be refused (a
    // system without the call): the clock then ticks on in that case, as it
    // always did. A session registration refused because the session
    // services are not up yet (early in log-on) is tried again from the
    // window's timer RetryTimerId.
    void Start(HWND window) noexcept;
    // The window's RetryTimerId came: one more try. True when the session
    // is watched from now on (then ask SessionLocked: it may have locked
    // meanwhile).
    bool RetryTimer() noexcept;
    // Asks for them no more; call it while the window still exists.
    void Stop() noexcept;

    // Whether the session is locked now; nothing when the system cannot say.
    std::optional<bool> SessionLocked() const noexcept;

    bool SessionWatched() const noexcept { return sessionWindow_ != nullptr; }
    bool DisplayWatched() const noexcept { return static_cast<bool>(display_); }
    bool RetryPending() const noexcept { return retryWindow_ != nullptr; }
    // GUID_SESSION_DISPLAY_STATUS or GUID_CONSOLE_DISPLAY_STATE, whichever
    // is watched; null when neither.
    const GUID* DisplaySetting() const noexcept { return displaySetting_; }

private:
    bool RegisterSession(HWND window) noexcept;
    void EndRetries() noexcept;

    win::SystemLibrary wtsapi32_;
    Calls calls_;
    RegistrationRetry retry_;
    HWND sessionWindow_ = nullptr;
    HWND retryWindow_ = nullptr;
    win::UniquePowerNotify display_;
    const GUID* displaySetting_ = nullptr;
};

// GUID_SESSION_DISPLAY_STATUS and GUID_CONSOLE_DISPLAY_STATE, spelt out: the
// headers define them only where INITGUID is set.
extern const GUID SessionDisplayStatus;
extern const GUID ConsoleDisplayState;

// WM_WTSSESSION_CHANGE's wParam: true for a lock, false for an unlock,
// nothing for the other session events.
std::optional<bool> SessionLockEvent(WPARAM event) noexcept;

// WM_POWERBROADCAST: the new state of the display watched (either setting;
// both report 0 off, 1 on, 2 dimmed), or nothing when the message says
// something else.
std::optional<DisplayState> ConsoleDisplayEvent(WPARAM event, LPARAM data) noexcept;

}  // namespace vesper
