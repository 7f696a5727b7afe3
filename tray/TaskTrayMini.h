// TaskTrayMini: one notification-area icon per component, with a tip, mouse
// events and a popup menu on the right-button release. All components share
// one hidden callback window (TMyCallback) to which the shell sends
// WM_TASKTRAY with the icon's id in WParam and the mouse message in LParam;
// TrayList maps the id back to its component.
//
// This header is portable: the shell, the cursor, the foreground window and
// the message pump are reached through TrayPlatform, so the dispatch table is
// the same code natively (against a fake shell) and on Windows. The Windows
// platform and the real callback window live in tray/TaskTrayMiniWin.h.
//
// Lifetime: the TrayUnit must outlive every component registered in it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tray/PopupMenuRef.h"

namespace vesper {

// Opaque native handles (HWND, HICON on Windows).
using NativeWindow = void*;
using NativeIcon = void*;

// The icon's callback message: WM_USER + 101.
inline constexpr unsigned WM_TASKTRAY = 0x0465;
// An add that the shell refused (Explorer still starting at log-on, or busy)
// is tried again this often, this many times (a minute), before the
// component relies on "TaskbarCreated" alone.
inline constexpr unsigned kAddRetryIntervalMs = 2000;
inline constexpr int kAddRetryTries = 30;
// The tip holds at most this many bytes of code page 932 (plus a zero).
inline constexpr std::size_t kTrayTipBytes = 63;

// The mouse messages the shell passes in LParam (the values of windows.h's
// WM_LBUTTONDOWN and so on).
inline constexpr std::intptr_t kTrayMouseMove = 0x0200;
inline constexpr std::intptr_t kTrayLButtonDown = 0x0201;
inline constexpr std::intptr_t kTrayLButtonUp = 0x0202;
inline constexpr std::intptr_t kTrayRButtonUp = 0x0205;
inline constexpr std::intptr_t kTrayMButtonDown = 0x0207;
inline constexpr std::intptr_t kTrayMButtonUp = 0x0208;

// The record handed to the shell; the platform turns it into NOTIFYICONDATAW.
struct NotifyIconRecord {
    static constexpr std::uint32_t kFlagMessage = 0x1, kFlagIcon = 0x2, kFlagTip = 0x4;

    NativeWindow hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    NativeIcon hIcon = nullptr;
    std::string szTip;  // UTF-8, already cut to kTrayTipBytes of CP932
};

enum class NotifyCall : std::uint32_t { Add = 0, Modify = 1, Delete = 2 };

struct TrayPoint {
    int x = 0;
    int y = 0;
};

class TMyCallback;

// Everything the component needs from the system.
class TrayPlatform {
public:
    virtual ~TrayPlatform() = default;
    // Shell_NotifyIcon; true when the shell accepted the call.
    virtual bool NotifyIcon(NotifyCall call, const NotifyIconRecord& record) = 0;
    // Cursor position in screen coordinates.
    virtual TrayPoint CursorPos() = 0;
    virtual void SetForeground(NativeWindow window) = 0;
    // Handles the messages already waiting, then returns.
    virtual void ProcessMessages() = 0;
    // The window that forwards WM_TASKTRAY to target.WMTaskTray, made a child
    // of owner when it does not exist (yet, or any more).
    virtual NativeWindow CallbackHandle(NativeWindow owner, TMyCallback& target) = 0;
    // Calls target.RetryTimer() every intervalMs on the callback window
    // until stopped. A platform without timers never retries.
    virtual void StartRetryTimer(unsigned /*intervalMs*/) {}
    virtual void StopRetryTimer() {}
};

// Cuts a UTF-8 tip so that its code-page-932 form takes at most maxBytes:
// ASCII and half-width katakana (U+FF61-U+FF9F) count one byte, every other
// character two. The cut never splits a character.
std::string CutTipToCp932(std::string_view utf8, std::size_t maxBytes = kTrayTipBytes);
// The code-page-932 size of a UTF-8 text, counted as above.
std::size_t Cp932Length(std::string_view utf8);

class TTaskTrayMini;
class TrayUnit;

// The shared callback window's message handling. CurrentTray is the
// component the latest recognised tray message was for.
class TMyCallback {
public:
    explicit TMyCallback(TrayUnit& unit) : unit_(unit) {}
    TMyCallback(const TMyCallback&) = delete;
    TMyCallback& operator=(const TMyCallback&) = delete;

    TTaskTrayMini* CurrentTray = nullptr;

    // One WM_TASKTRAY: wParam is the icon id, lParam the mouse message.
    void WMTaskTray(std::intptr_t wParam, std::intptr_t lParam);
    // One tick of the add-retry timer: each refused icon is tried again.
    void RetryTimer();

private:
    TrayUnit& unit_;
};

// The unit-level state: the shared callback window and TrayList. One per
// program (see win::TaskTrayUnit()); tests make their own.
class TrayUnit {
public:
    struct Entry {
        std::int32_t id = 0;              // IconID: 1, 2, ...
        TTaskTrayMini* object = nullptr;  // null once that component is gone
    };

    explicit TrayUnit(TrayPlatform& platform) : platform_(platform), CallbackWindow(*this) {}
    TrayUnit(const TrayUnit&) = delete;
    TrayUnit& operator=(const TrayUnit&) = delete;

    TrayPlatform& Platform() const noexcept { return platform_; }
    const std::vector<Entry>& TrayList() const noexcept { return trayList_; }
    // The live component whose id is wParam read as a signed 32-bit number.
    TTaskTrayMini* Find(std::intptr_t wParam) const;
    // Adds every icon again that is wanted: the shell forgets them all when
    // the taskbar is re-created ("TaskbarCreated"). True when all were taken.
    bool TaskbarCreated();
    // Removes every icon that is shown, as the session ends.
    void RemoveIcons();

private:
    friend class TTaskTrayMini;
    friend class TMyCallback;
    std::int32_t Register(TTaskTrayMini& tray);
    void Unregister(TTaskTrayMini& tray) noexcept;
    void RetryTick();

    TrayPlatform& platform_;
    std::vector<Entry> trayList_;

public:
    TMyCallback CallbackWindow;
};

class TTaskTrayMini {
public:
    enum class TMouseButton : std::uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
    using TShiftState = std::uint8_t;
    static constexpr TShiftState ssLeft = 8;
    static constexpr TShiftState ssMiddle = 32;
    using TMouseEvent =
        std::function<void(TTaskTrayMini& Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

    // owner: the window whose foreground the icon's clicks bring up and
    // under which the shared callback window is made. The getter form is for
    // owners whose window is created after the component.
    TTaskTrayMini(NativeWindow owner, TrayUnit& unit);
    TTaskTrayMini(std::function<NativeWindow()> owner, TrayUnit& unit);
    TTaskTrayMini(const TTaskTrayMini&) = delete;
    TTaskTrayMini& operator=(const TTaskTrayMini&) = delete;
    // Removes the icon if it is still added and unregisters the id, so a late
    // tray message for it is ignored.
    ~TTaskTrayMini();

    TMouseEvent OnMouseUp;     // left release
    TMouseEvent OnMouseDown;   // left press
    TMouseEvent OnMMouseUp;    // middle release
    TMouseEvent OnMMouseDown;  // middle press
    bool EnableMouseUp = true;
    bool EnableMouseDown = true;
    bool EnableMMouseUp = true;
    bool EnableMMouseDown = true;
    // The tip while the pointer rests on the icon (UTF-8, cut to the tip's
    // bytes), asked at each move over it: the shell is told only when it
    // differs from the tip it has. Empty: the tip stays as set.
    std::function<std::string()> TipAtRest;

    std::int32_t IconID() const noexcept { return iconId_; }
    PopupMenuTarget* PopupMenuR() const noexcept { return popupMenuR_.get(); }
    // Not owned; forgotten when the menu is destroyed.
    void SetPopupMenuR(PopupMenuTarget* menu) { popupMenuR_.Reset(menu); }
    const NotifyIconRecord& NotifyData() const noexcept { return notifyData_; }
    NativeWindow OwnerHandle() const { return owner_(); }

    // Kind 0 adds the icon, 1 modifies it, 2 deletes it; any other Kind only
    // refreshes the record. Returns the shell's answer (false when no call).
    bool SetIcon(std::uint8_t Kind, NativeIcon Icon, std::string_view Tip);

    // The shell forgets every icon when the taskbar is re-created; call this
    // on the registered "TaskbarCreated" message to add ours again.
    bool TaskbarCreated();
    // Deletes the icon if it is added (as SetIcon with Kind 2 would).
    bool RemoveIcon();
    // Whether the icon was asked to be added and not deleted since (whatever
    // the shell answered: a refused add is retried on the platform's timer,
    // every kAddRetryIntervalMs, kAddRetryTries times, and on TaskbarCreated).
    bool IconAdded() const noexcept { return added_; }
    // Retries of a refused add still to come (0: none pending).
    int AddRetriesLeft() const noexcept { return retriesLeft_; }

private:
    friend class TMyCallback;
    friend class TrayUnit;
    // Asks the shell to add the icon; a refusal starts the retries.
    bool Add();
    // One retry: the shell may have taken the icon after all although it
    // answered late (a modify then succeeds); else add it again.
    void RetryAdd();
    // The pointer moved over the icon: the tip at rest, when it changed.
    void PointerRests();

    TrayUnit& unit_;
    std::function<NativeWindow()> owner_;
    std::int32_t iconId_ = 0;
    PopupMenuRef popupMenuR_;
    NotifyIconRecord notifyData_;
    bool added_ = false;
    int retriesLeft_ = 0;
};

}  // namespace vesper
