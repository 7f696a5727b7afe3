// The tray component's Windows side: the shared hidden callback window, the
// shell calls and the program-wide TrayUnit.
//
// Usage from a window (hwnd is its handle):
//     TTaskTrayMini TaskTrayMini1{hwnd, win::TaskTrayUnit()};
//     TaskTrayMini1.SetPopupMenuR(&PopupMenu1);
//     TaskTrayMini1.SetIcon(0, icon, tip);
// and, because Explorer forgets every icon when it restarts, on the message
// win::TaskbarCreatedMessage() in an unowned top-level window:
// TaskTrayMini1.TaskbarCreated() (or the unit's TaskbarCreated()).
//
// The popup from a tray icon needs the owner in the foreground before
// TrackPopupMenu and a WM_NULL after it; that is the menu's Popup job (see
// tray/PopupMenuRef.h), the component only brings the owner forward first.
#pragma once

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <functional>
#include <memory>

#include "tray/TaskTrayMini.h"
#include "win32/Handles.h"
#include "win32/WindowBinding.h"

namespace vesper::win {

// The hidden 0 x 0 child window that the shell sends WM_TASKTRAY to; it
// hands each one to its TMyCallback. Destroyed with its parent; the next
// Handle() makes a new one.
class ShellTrayPlatform;

class TMyCallbackWindow final : private MessageTarget {
public:
    TMyCallbackWindow(TMyCallback& target, ShellTrayPlatform& platform)
        : target_(target), platform_(platform) {}
    TMyCallbackWindow(const TMyCallbackWindow&) = delete;
    TMyCallbackWindow& operator=(const TMyCallbackWindow&) = delete;

    // The window, created as a child of owner when there is none (a
    // message-only window when owner is null). Throws Win32Error on failure.
    HWND Handle(HWND owner);
    // The window if it exists, else null.
    HWND get() const noexcept { return window_.Handle(); }
    TMyCallback& Target() const noexcept { return target_; }

private:
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;

    TMyCallback& target_;
    ShellTrayPlatform& platform_;
    BoundWindow window_;  // gone at WM_NCDESTROY when the parent takes it down
};

// The shell's record for one call: the first (V1) layout, zero-filled,
// with the tip in UTF-16 and always terminated.
NOTIFYICONDATAW MakeNotifyIconData(const NotifyIconRecord& record);

class ShellTrayPlatform final : public TrayPlatform {
public:
    ShellTrayPlatform();
    ~ShellTrayPlatform() override;

    bool NotifyIcon(NotifyCall call, const NotifyIconRecord& record) override;
    TrayPoint CursorPos() override;
    void SetForeground(NativeWindow window) override;
    void ProcessMessages() override;
    NativeWindow CallbackHandle(NativeWindow owner, TMyCallback& target) override;
    // A timer on the callback window (it goes with the window).
    void StartRetryTimer(unsigned intervalMs) override;
    void StopRetryTimer() override;

    // The callback window if it exists, else null.
    HWND CallbackWindowHandle() const noexcept;

    // The application's own pump, when it has one (keyboard handling of
    // dialogs, its record of a requested end); empty means a plain
    // PeekMessage loop. Either way a quit message that the pump meets stops
    // it and is posted again for the loops around it.
    std::function<void()> MessagePump;
    // Called inside the catch block when a tray handler throws, so the
    // exception never crosses the window procedure; empty means a message
    // box captioned with the root owner's title.
    std::function<void()> ReportException;
    // ChangeWindowMessageFilterEx as AllowTaskbarCreated calls it; null means
    // user32's, looked up at run time.
    using MessageFilterCall = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
    MessageFilterCall MessageFilter = nullptr;

    // Lets "TaskbarCreated" reach `window` (the one that handles it) also
    // from a shell of lower integrity than this copy: run as administrator,
    // UIPI would otherwise drop it and the icon would stay lost after
    // Explorer restarts. Not fatal when it fails (a low-integrity process may
    // not change the filter; Windows before 7 lacks the call): such a copy
    // then loses its icon at an Explorer restart until it is started again,
    // while a copy at the shell's integrity gets the message anyway. True
    // when allowed.
    bool AllowTaskbarCreated(HWND window);

private:
    friend class TMyCallbackWindow;
    void ReportCurrentException() noexcept;

    std::unique_ptr<TMyCallbackWindow> window_;
};

// The program's one tray unit on the real shell, alive until the program
// ends; every component of the program registers here.
TrayUnit& TaskTrayUnit();
ShellTrayPlatform& TaskTrayPlatform();

// The registered message Explorer broadcasts to top-level windows after it
// has (re)created the taskbar. Windows promises it to unowned top-level
// windows (visible or not), not to owned ones: handle it in one of those.
UINT TaskbarCreatedMessage();

// The id of the add-retry timer on the callback window.
inline constexpr UINT_PTR kTrayRetryTimerId = 1;

}  // namespace vesper::win
