#include "mainwindow/FullScreenWatch.h"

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
    } else {
        calls_ = {};
        calls_.setWinEventHook = &::SetWinEventHook;
        calls_.unhookWinEvent = &::UnhookWinEvent;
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
        foregroundHook_ = calls_.setWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                                 &OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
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
    auto unhook = [this](HWINEVENTHOOK& hook) {
        if (hook && calls_.unhookWinEvent) calls_.unhookWinEvent(hook);
        hook = nullptr;
    };
    unhook(foregroundHook_);
    unhook(windowHook_);
    unhook(windowEndHook_);
    if (appBarRegistered_ && calls_.appBarMessage) {
        APPBARDATA data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        calls_.appBarMessage(ABM_REMOVE, &data);
    }
    appBarRegistered_ = false;
    followed_ = nullptr;
    followedThread_ = 0;
    posted_ = false;
    window_ = nullptr;
    if (active == this) active = nullptr;
}

HWND FullScreenWatch::Follow(HWND foreground) noexcept {
    if (foreground == followed_ || !calls_.setWinEventHook || !foregroundHook_) {
        followed_ = foreground;
        return foreground;
    }
    followed_ = foreground;
    DWORD process = 0;
    const DWORD thread = foreground ? ::GetWindowThreadProcessId(foreground, &process) : 0;
    if (thread == followedThread_) return foreground;
    if (windowHook_) calls_.unhookWinEvent(windowHook_);
    if (windowEndHook_) calls_.unhookWinEvent(windowEndHook_);
    windowHook_ = windowEndHook_ = nullptr;
    followedThread_ = thread;
    if (!thread) return foreground;
    // Only that thread's events (a video's own child windows may still
    // call, and are sorted out in OnEvent); where a hook on one thread of
    // another process is refused (Wine 8: ERROR_INVALID_PARAMETER), that
    // process's. Never the whole desktop's: every caret and cursor move
    // would wake the clock.
    auto hook = [&](DWORD first, DWORD last) {
        HWINEVENTHOOK h =
            calls_.setWinEventHook(first, last, nullptr, &OnEvent, process, thread, WINEVENT_OUTOFCONTEXT);
        if (!h && process)
            h = calls_.setWinEventHook(first, last, nullptr, &OnEvent, process, 0, WINEVENT_OUTOFCONTEXT);
        return h;
    };
    windowHook_ = hook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE);
    windowEndHook_ = hook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE);
    return foreground;
}

void CALLBACK FullScreenWatch::OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                       DWORD, DWORD) {
    FullScreenWatch* watch = active;
    if (!watch || !hook) return;
    if (event != EVENT_SYSTEM_FOREGROUND) {
        // The followed window itself, not its caret, cursor or children.
        if (hwnd != watch->followed_ || object != OBJID_WINDOW || child != CHILDID_SELF) return;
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
    if (!window || !::IsWindow(window)) {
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
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    front.own = process == ::GetCurrentProcessId();
    return front;
}

}  // namespace vesper
