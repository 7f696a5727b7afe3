// What tells the clock that the program in front may have changed, without
// polling: the system's foreground changes (SetWinEventHook,
// EVENT_SYSTEM_FOREGROUND), the foreground window's moves, size changes,
// hiding and end (a second hook, on that window's thread only, so the
// clock is not woken by every window of the desktop), and the shell's
// notice to appbars that a full-screen program opens or closes
// (ABN_FULLSCREENAPP; the clock registers as an appbar that takes no room).
// Each of them posts one message to the clock window, however many come
// before it is handled; the window then looks at the foreground window.
#pragma once

#include <windows.h>
// (after windows.h)
#include <shellapi.h>

#include <string>

#include "mainwindow/FullScreen.h"
#include "win32/SystemLibrary.h"

namespace vesper {

class FullScreenWatch {
public:
    // The system calls used; tests hand in fakes to play what only Windows
    // does (a refused hook, the shell's state).
    struct Calls {
        decltype(&::SetWinEventHook) setWinEventHook = nullptr;
        decltype(&::UnhookWinEvent) unhookWinEvent = nullptr;
        // shell32: SHQueryUserNotificationState and SHAppBarMessage.
        HRESULT(WINAPI* queryUserNotificationState)(int* state) = nullptr;
        UINT_PTR(WINAPI* appBarMessage)(DWORD message, APPBARDATA* data) = nullptr;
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
    bool Watching() const noexcept { return foregroundHook_ != nullptr; }

    // The window's `changed` message came: the next change posts again.
    void Handled() noexcept { posted_ = false; }
    // The window in front now, and its moves watched from here on.
    HWND Follow(HWND foreground) noexcept;
    HWND Followed() const noexcept { return followed_; }

    // Whether the shell says a full-screen program is in front
    // (SHQueryUserNotificationState); false when it cannot say.
    bool ShellSaysFullScreen() const noexcept;

    // The taskbar came back (the shell restarted): register the appbar again.
    void ShellRestarted() noexcept;

    // A window as the rule sees it; `className` receives the class name,
    // which the result points into.
    static FrontWindow Describe(HWND window, std::string& className) noexcept;

private:
    static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                 DWORD thread, DWORD time);
    void Post() noexcept;
    void RegisterAppBar() noexcept;

    win::SystemLibrary shell32_;
    Calls calls_;
    HWND window_ = nullptr;
    UINT changed_ = 0;
    UINT appBar_ = 0;
    bool appBarRegistered_ = false;
    bool posted_ = false;
    HWINEVENTHOOK foregroundHook_ = nullptr;
    HWINEVENTHOOK windowHook_ = nullptr;
    HWINEVENTHOOK windowEndHook_ = nullptr;
    HWND followed_ = nullptr;
    DWORD followedThread_ = 0;
};

}  // namespace vesper
