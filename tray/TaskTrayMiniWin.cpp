#include "tray/TaskTrayMiniWin.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "win32/ErrorReport.h"
#include "win32/Handles.h"
#include "win32/SystemLibrary.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {

static_assert(NotifyIconRecord::kFlagMessage == NIF_MESSAGE && NotifyIconRecord::kFlagIcon == NIF_ICON &&
              NotifyIconRecord::kFlagTip == NIF_TIP);
static_assert(static_cast<DWORD>(NotifyCall::Add) == NIM_ADD &&
              static_cast<DWORD>(NotifyCall::Modify) == NIM_MODIFY &&
              static_cast<DWORD>(NotifyCall::Delete) == NIM_DELETE);
static_assert(WM_TASKTRAY == WM_USER + 101);
static_assert(kTrayMouseMove == WM_MOUSEMOVE && kTrayLButtonDown == WM_LBUTTONDOWN &&
              kTrayLButtonUp == WM_LBUTTONUP && kTrayRButtonUp == WM_RBUTTONUP &&
              kTrayMButtonDown == WM_MBUTTONDOWN && kTrayMButtonUp == WM_MBUTTONUP);

namespace {

constexpr wchar_t kCallbackClass[] = L"VesperdialTrayCallback";

}  // namespace

// --- TMyCallbackWindow -------------------------------------------------------

HWND TMyCallbackWindow::Handle(HWND owner) {
    if (window_) return window_.Handle();
    // A child of the owner, as small as can be and never shown. Without an
    // owner a message-only window still receives the shell's messages.
    HWND parent = owner ? owner : HWND_MESSAGE;
    DWORD style = owner ? WS_CHILD : 0;
    WindowOptions options;
    options.style = style;
    options.parent = parent;
    return window_.Create(*this, ::GetModuleHandleW(nullptr), WindowClass{kCallbackClass}, options);
}

LRESULT TMyCallbackWindow::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const bool retry = msg == WM_TIMER && wp == kTrayRetryTimerId;
    if (msg != WM_TASKTRAY && !retry) return ::DefWindowProcW(hwnd, msg, wp, lp);
    try {
        if (retry)
            target_.RetryTimer();
        else
            target_.WMTaskTray(static_cast<std::intptr_t>(wp), static_cast<std::intptr_t>(lp));
    } catch (...) {
        platform_.ReportCurrentException();
    }
    return 0;
}

// --- the shell ---------------------------------------------------------------

NOTIFYICONDATAW MakeNotifyIconData(const NotifyIconRecord& record) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V1_SIZE;
    data.hWnd = static_cast<HWND>(record.hWnd);
    data.uID = record.uID;
    data.uFlags = record.uFlags;
    data.uCallbackMessage = record.uCallbackMessage;
    data.hIcon = static_cast<HICON>(record.hIcon);
    // The first layout holds 64 characters; the tip, cut to 63 bytes of
    // CP932, never has more than 63 UTF-16 units.
    const std::wstring tip = Widen(record.szTip);
    const std::size_t n = std::min<std::size_t>(tip.size(), 63);
    std::copy_n(tip.data(), n, data.szTip);
    data.szTip[n] = L'\0';
    return data;
}

ShellTrayPlatform::ShellTrayPlatform() = default;
ShellTrayPlatform::~ShellTrayPlatform() = default;

namespace {
// shell32 (with the DLLs it brings) is loaded when the first icon is added,
// after the clock's first frame, rather than before the program's first
// line runs; from the system folder only, and kept for the run. Null when
// it cannot be had (tried again at the next call).
using ShellNotifyIconFn = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
ShellNotifyIconFn SystemShellNotifyIcon() {
    static std::unique_ptr<SystemLibrary> shell32;
    static ShellNotifyIconFn proc = nullptr;
    if (!proc) {
        shell32 = std::make_unique<SystemLibrary>(L"shell32.dll");
        proc = shell32->Find<ShellNotifyIconFn>("Shell_NotifyIconW");
    }
    return proc;
}
}  // namespace

bool ShellTrayPlatform::NotifyIcon(NotifyCall call, const NotifyIconRecord& record) {
    NOTIFYICONDATAW data = MakeNotifyIconData(record);
    // Without the call the icon counts as refused, and is tried again.
    ShellNotifyIconFn notify = SystemShellNotifyIcon();
    return notify && notify(static_cast<DWORD>(call), &data) != FALSE;
}

TrayPoint ShellTrayPlatform::CursorPos() {
    POINT p{};
    ::GetCursorPos(&p);  // fails only without a desktop; (0, 0) then
    return {p.x, p.y};
}

void ShellTrayPlatform::SetForeground(NativeWindow window) {
    if (window) ::SetForegroundWindow(static_cast<HWND>(window));
}

void ShellTrayPlatform::ProcessMessages() {
    if (MessagePump) {
        MessagePump();
        return;
    }
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Not ours to end the program: leave it for the main loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

NativeWindow ShellTrayPlatform::CallbackHandle(NativeWindow owner, TMyCallback& target) {
    if (!window_) window_ = std::make_unique<TMyCallbackWindow>(target, *this);
    if (&window_->Target() != &target) throw std::logic_error("One tray platform serves one tray unit");
    return window_->Handle(static_cast<HWND>(owner));
}

void ShellTrayPlatform::StartRetryTimer(unsigned intervalMs) {
    // Best effort: without the timer the icon still comes with "TaskbarCreated".
    if (HWND w = CallbackWindowHandle()) ::SetTimer(w, kTrayRetryTimerId, intervalMs, nullptr);
}

void ShellTrayPlatform::StopRetryTimer() {
    if (HWND w = CallbackWindowHandle()) ::KillTimer(w, kTrayRetryTimerId);
}

bool ShellTrayPlatform::AllowTaskbarCreated(HWND window) {
    const UINT message = TaskbarCreatedMessage();
    MessageFilterCall filter = MessageFilter
                                   ? MessageFilter
                                   : SystemLibrary::Entry<MessageFilterCall>(
                                         ::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx");
    if (!window || !message || !filter) return false;
    return filter(window, message, MSGFLT_ALLOW, nullptr) != FALSE;
}

HWND ShellTrayPlatform::CallbackWindowHandle() const noexcept {
    return window_ ? window_->get() : nullptr;
}

void ShellTrayPlatform::ReportCurrentException() noexcept {
    if (ReportException) {
        try {
            ReportException();
        } catch (...) {
        }
        return;
    }
    try {
        std::string message(Utf8Text(TextId::UnexpectedError));
        try {
            throw;
        } catch (const UserError& e) {
            message = ShownText(e);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
        const std::wstring text = ErrorReportText(message);
        HWND root = nullptr;
        if (HWND w = CallbackWindowHandle()) root = ::GetAncestor(w, GA_ROOTOWNER);
        wchar_t caption[256] = L"";
        if (root) ::GetWindowTextW(root, caption, 256);
        ::MessageBoxW(root, text.c_str(), caption, MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
    } catch (...) {
    }
}

// --- the program's unit ------------------------------------------------------

namespace {
struct ProgramTray {
    ShellTrayPlatform platform;
    TrayUnit unit{platform};
};
ProgramTray& Program() {
    static ProgramTray tray;
    return tray;
}
}  // namespace

TrayUnit& TaskTrayUnit() {
    return Program().unit;
}

ShellTrayPlatform& TaskTrayPlatform() {
    return Program().platform;
}

UINT TaskbarCreatedMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

}  // namespace vesper::win
