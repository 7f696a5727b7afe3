// What tells the clock that the program in front may have changed, without
// polling: the system's foreground changes (SetWinEventHook,
// EVENT_SYSTEM_FOREGROUND), the moves, size changes, hiding and end of the
// foreground window and of the window that decided last time (hooks on
// those windows' threads only, so the clock is not woken by every window of
// the desktop), and the shell's notice to appbars that a full-screen program
// opens or closes (ABN_FULLSCREENAPP; the clock registers as an appbar that
// takes no room). Each of them posts one message to the clock window,
// however many come before it is handled; the window then looks down the
// z-order of its monitor (FullScreen.h).
#pragma once

#include <windows.h>
// (after windows.h)
#include <shellapi.h>

#include <span>
#include <string>

#include "watch/FullScreen.h"
#include "win32/Handles.h"
#include "win32/SystemLibrary.h"

namespace vesper {

class FullScreenWatch {
public:
    // The system calls used; tests hand in fakes to play what only Windows
    // does (a refused hook, the shell's state, cloaked windows, a z-order of
    // windows on two monitors).
    struct Calls {
        decltype(&::SetWinEventHook) setWinEventHook = nullptr;
        decltype(&::UnhookWinEvent) unhookWinEvent = nullptr;
        // shell32: SHQueryUserNotificationState and SHAppBarMessage.
        HRESULT(WINAPI* queryUserNotificationState)(int* state) = nullptr;
        UINT_PTR(WINAPI* appBarMessage)(DWORD message, APPBARDATA* data) = nullptr;
        // The top-level windows, top first, and each as the rule sees it.
        decltype(&::EnumWindows) enumWindows = nullptr;
        FrontWindow (*describe)(HWND window, std::string& className) = nullptr;
        // dwmapi's DwmGetWindowAttribute; with the system's calls it is
        // looked for when a window first has to be asked whether it is
        // cloaked.
        HRESULT(WINAPI* dwmGetWindowAttribute)
        (HWND window, DWORD attribute, void* value, DWORD size) = nullptr;
    };
    // Calls to use instead of the system's while not null (tests).
    static const Calls*& FakeCalls() noexcept;

    FullScreenWatch() = default;
    ~FullScreenWatch() { Stop(); }
    FullScreenWatch(const FullScreenWatch&) = delete;
    FullScreenWatch& operator=(const FullScreenWatch&) = delete;

    // Watches for window: each change posts `changed` to it (wParam 0); the
    // shell's notices come as `appBar` messages. A hook or registration the
    // system refuses leaves that source out: the clock then stays on top as
    // it always did.
    void Start(HWND window, UINT changed, UINT appBar) noexcept;
    // Watches no more; call it while the window still exists.
    void Stop() noexcept;
    bool Watching() const noexcept { return static_cast<bool>(foregroundHook_); }

    // The window's `changed` message came: the next change posts again.
    void Handled() noexcept { posted_ = false; }
    // The foreground window and the full-screen window on the clock's
    // monitor: their moves, hiding and end are watched from here on (either
    // may be null).
    void Follow(HWND foreground, HWND decider = nullptr) noexcept;
    bool Follows(HWND window) const noexcept {
        return window && (followed_[0].window == window || followed_[1].window == window);
    }

    // Whether a full-screen program is in front on the clock's monitor:
    // the windows above the clock's own, down from the top, judged by
    // JudgeZOrder; the clock window itself is passed over. `decider`
    // receives the full-screen window, if any, to be followed.
    bool FullScreenOn(const Rect& clockMonitor, std::span<const MonitorArea> monitors,
                      HWND* decider) noexcept;

    // Whether the shell says a full-screen program is in front
    // (SHQueryUserNotificationState); false when it cannot say.
    bool ShellSaysFullScreen() const noexcept;

    // The taskbar came back (the shell restarted): register the appbar again.
    void ShellRestarted() noexcept;

    // A window as the rule sees it; `className` receives the class name,
    // which the result points into.
    static FrontWindow Describe(HWND window, std::string& className) noexcept;
    // Whether the system keeps `window` out of sight though it is visible
    // (DWMWA_CLOAKED: a suspended app's frame, another virtual desktop's
    // window); false where it cannot say.
    bool Cloaked(HWND window) noexcept;

private:
    struct Followed {
        HWND window = nullptr;
        DWORD thread = 0;
        win::UniqueWinEventHook moves;
        win::UniqueWinEventHook end;
    };
    static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                 DWORD thread, DWORD time);
    void Post() noexcept;
    void RegisterAppBar() noexcept;
    void Unfollow(Followed& followed) noexcept;

    win::SystemLibrary shell32_;
    win::SystemLibrary dwmapi_;
    bool dwmapiAsked_ = false;
    Calls calls_;
    HWND window_ = nullptr;
    UINT changed_ = 0;
    UINT appBar_ = 0;
    bool appBarRegistered_ = false;
    bool posted_ = false;
    win::UniqueWinEventHook foregroundHook_;
    // The foreground window and the decider; one set of hooks per thread.
    Followed followed_[2];
};

}  // namespace vesper
