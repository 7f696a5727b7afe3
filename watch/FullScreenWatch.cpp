#include "watch/FullScreenWatch.h"

#include <dwmapi.h>

#include <vector>

#include "win32/TextConversion.h"

namespace vesper {

namespace {
// The one watcher of the GUI thread: out-of-context hooks call back on it.
FullScreenWatch* active = nullptr;
}  // namespace

const FullScreenWatch::Calls*& FullScreenWatch::FakeCalls() noexcept {
    static const Calls* fake = nullptr;
    return fake;
}

void FullScreenWatch::Start(HWND window, UINT changed, UINT appBar) noexcept {
    Stop();
    if (const Calls* fake = FakeCalls()) {
        calls_ = *fake;
        dwmapiAsked_ = true;
    } else {
        calls_ = {};
        calls_.setWinEventHook = &::SetWinEventHook;
        calls_.unhookWinEvent = &::UnhookWinEvent;
        calls_.enumWindows = &::EnumWindows;
        calls_.describe = &Describe;
        // Loaded already for the tray icon; held here for the entries' sake.
        shell32_ = win::SystemLibrary(L"shell32.dll");
        calls_.queryUserNotificationState =
            shell32_.Find<HRESULT(WINAPI*)(int*)>("SHQueryUserNotificationState");
        calls_.appBarMessage = shell32_.Find<UINT_PTR(WINAPI*)(DWORD, APPBARDATA*)>("SHAppBarMessage");
    }
    window_ = window;
    changed_ = changed;
    appBar_ = appBar;
    active = this;
    // Our own windows too: the clock or its dialog taking the foreground
    // ends a full-screen program's turn in front.
    if (calls_.setWinEventHook)
        foregroundHook_ =
            win::UniqueWinEventHook(calls_.setWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND,
                                                           nullptr, &OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT),
                                    calls_.unhookWinEvent);
    RegisterAppBar();
}

void FullScreenWatch::RegisterAppBar() noexcept {
    if (!calls_.appBarMessage || !window_) return;
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uCallbackMessage = appBar_;
    // No ABM_SETPOS: the clock takes no room from the work area, it only
    // hears the shell's notices.
    appBarRegistered_ = calls_.appBarMessage(ABM_NEW, &data) != 0;
}

void FullScreenWatch::ShellRestarted() noexcept {
    if (!window_) return;
    // The old registration went with the old shell.
    appBarRegistered_ = false;
    RegisterAppBar();
}

void FullScreenWatch::Stop() noexcept {
    foregroundHook_.reset();
    for (Followed& f : followed_) {
        Unfollow(f);
        f.window = nullptr;
    }
    if (appBarRegistered_ && calls_.appBarMessage) {
        APPBARDATA data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        calls_.appBarMessage(ABM_REMOVE, &data);
    }
    appBarRegistered_ = false;
    posted_ = false;
    window_ = nullptr;
    if (active == this) active = nullptr;
}

void FullScreenWatch::Unfollow(Followed& followed) noexcept {
    followed.moves.reset();
    followed.end.reset();
    followed.thread = 0;
}

void FullScreenWatch::Follow(HWND foreground, HWND decider) noexcept {
    if (decider == foreground) decider = nullptr;
    const HWND wanted[2] = {foreground, decider};
    DWORD threads[2] = {}, processes[2] = {};
    for (int i = 0; i < 2; ++i) {
        followed_[i].window = wanted[i];
        if (wanted[i]) threads[i] = ::GetWindowThreadProcessId(wanted[i], &processes[i]);
    }
    if (!calls_.setWinEventHook || !foregroundHook_) return;
    // One set of hooks per thread: the decider on the foreground's thread
    // (a presentation program's two windows) is heard through the first.
    if (threads[1] == threads[0]) threads[1] = 0;
    for (int i = 0; i < 2; ++i) {
        Followed& f = followed_[i];
        if (threads[i] == f.thread) continue;
        Unfollow(f);
        f.thread = threads[i];
        if (!f.thread) continue;
        // Only that thread's events (a video's own child windows may still
        // call, and are sorted out in OnEvent); where a hook on one thread
        // of another process is refused (Wine 8: ERROR_INVALID_PARAMETER),
        // that process's. Never the whole desktop's: every caret and cursor
        // move would wake the clock.
        const DWORD process = processes[i], thread = f.thread;
        auto hook = [&](DWORD first, DWORD last) {
            HWINEVENTHOOK h = calls_.setWinEventHook(first, last, nullptr, &OnEvent, process, thread,
                                                     WINEVENT_OUTOFCONTEXT);
            if (!h && process)
                h = calls_.setWinEventHook(first, last, nullptr, &OnEvent, process, 0, WINEVENT_OUTOFCONTEXT);
            return win::UniqueWinEventHook(h, calls_.unhookWinEvent);
        };
        f.moves = hook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE);
        f.end = hook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE);
    }
}

void CALLBACK FullScreenWatch::OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                       DWORD, DWORD) {
    FullScreenWatch* watch = active;
    if (!watch || !hook) return;
    if (event != EVENT_SYSTEM_FOREGROUND) {
        // A followed window itself, not its caret, cursor or children.
        if (!watch->Follows(hwnd) || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    }
    watch->Post();
}

void FullScreenWatch::Post() noexcept {
    if (posted_ || !window_) return;
    posted_ = ::PostMessageW(window_, changed_, 0, 0) != FALSE;
}

bool FullScreenWatch::ShellSaysFullScreen() const noexcept {
    int state = 0;
    if (!calls_.queryUserNotificationState || FAILED(calls_.queryUserNotificationState(&state))) return false;
    return ShellStateIsFullScreen(state);
}

FrontWindow FullScreenWatch::Describe(HWND window, std::string& className) noexcept {
    FrontWindow front{};
    className.clear();
    // A hidden window needs no more calls: most of the desktop's are.
    if (!window || !::IsWindowVisible(window)) {
        front.visible = false;
        return front;
    }
    RECT r{};
    ::GetWindowRect(window, &r);
    front.bounds = Rect{r.left, r.top, r.right, r.bottom};
    RECT c{};
    ::GetClientRect(window, &c);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&c), 2);
    front.client = Rect{c.left, c.top, c.right, c.bottom};
    wchar_t name[256] = {};
    const int n = ::GetClassNameW(window, name, 256);
    try {
        className = win::Narrow(std::wstring_view(name, n > 0 ? static_cast<std::size_t>(n) : 0));
    } catch (...) {
        className.clear();
    }
    front.className = className;
    front.visible = ::IsWindowVisible(window) != FALSE;
    front.minimised = ::IsIconic(window) != FALSE;
    front.maximised = ::IsZoomed(window) != FALSE;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    front.captioned = (style & WS_CAPTION) == WS_CAPTION;
    front.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    front.clickThrough =
        (exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT);
    front.tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    front.own = process == ::GetCurrentProcessId();
    return front;
}

}  // namespace vesper

namespace vesper {

namespace {
BOOL CALLBACK CollectWindow(HWND window, LPARAM into) {
    try {
        reinterpret_cast<std::vector<HWND>*>(into)->push_back(window);
        return TRUE;
    } catch (...) {
        return FALSE;  // what was collected, the top of the z-order, is judged
    }
}
}  // namespace

bool FullScreenWatch::Cloaked(HWND window) noexcept {
    if (!dwmapiAsked_) {
        // Only once a window would decide: most checks find none, and a
        // clock in front of nothing never loads it.
        dwmapiAsked_ = true;
        dwmapi_ = win::SystemLibrary(L"dwmapi.dll");
        calls_.dwmGetWindowAttribute =
            dwmapi_.Find<HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD)>("DwmGetWindowAttribute");
    }
    if (!calls_.dwmGetWindowAttribute) return false;
    // Windows 7 knows no DWMWA_CLOAKED (E_INVALIDARG) and cloaks nothing.
    DWORD cloaked = 0;
    return SUCCEEDED(calls_.dwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) &&
           cloaked != 0;
}

bool FullScreenWatch::FullScreenOn(const Rect& clockMonitor, std::span<const MonitorArea> monitors,
                                   HWND* decider) noexcept {
    if (decider) *decider = nullptr;
    if (!calls_.enumWindows || !calls_.describe) return false;
    try {
        std::vector<HWND> windows;
        calls_.enumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
        std::erase(windows, window_);
        const InFront verdict = JudgeZOrder(
            windows.size(),
            [&](std::size_t i, std::string& className) { return calls_.describe(windows[i], className); },
            [&](std::size_t i) { return Cloaked(windows[i]); }, [this] { return ShellSaysFullScreen(); },
            clockMonitor, monitors);
        // Only a full-screen window is followed beside the foreground: its
        // end must be heard while another window has the focus. A window
        // merely in front is not, so that its thread's caret and cursor do
        // not wake the clock too.
        if (verdict.fullScreen && verdict.decider && decider) *decider = windows[*verdict.decider];
        return verdict.fullScreen;
    } catch (...) {
        return false;
    }
}

}  // namespace vesper
