// What tells the clock that the program in front may have changed, with the
// system's calls played by fakes where only Windows answers (Wine raises no
// foreground events of its own, never notifies appbars and has no
// Direct3D full screen): a global foreground hook, hooks on the foreground
// window's thread only (its process where that is refused), none left
// behind, the appbar registered and again after the shell restarts, one
// message however many events come, the followed windows' own events only
// (the foreground's and the deciding window's), what the shell's state says,
// and the z-order judged through made-up windows (two monitors, cloaked
// windows).
#include <gtest/gtest.h>
#include <windows.h>
// (after windows.h)
#include <dwmapi.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/wine_test_thread.h"
#include "tests/support/wine_windows.h"
#include "watch/FullScreenWatch.h"

namespace vesper::win {
namespace {

constexpr UINT kChanged = WM_APP + 40;
constexpr UINT kAppBar = WM_APP + 41;

struct Hook {
    DWORD first, last, process, thread, flags;
    WINEVENTPROC proc;
    bool unhooked = false;
};
// What the fakes do and saw; one test at a time.
struct Script {
    std::vector<Hook> hooks;
    bool refuseThreadHooks = false;
    bool refuseAllHooks = false;
    std::vector<DWORD> appBarMessages;
    std::vector<UINT> appBarCallbacks;
    HRESULT stateResult = S_OK;
    int state = 5;  // QUNS_ACCEPTS_NOTIFICATIONS
    int stateAsked = 0;
    // A z-order of made-up windows, top first: handle, description, cloaked.
    struct Layer {
        HWND window;
        FrontWindow described;
        bool cloaked = false;
    };
    std::vector<Layer> zOrder;
    std::vector<HWND> cloakAsked;
    std::vector<DWORD> attributesAsked;
    HRESULT dwmResult = S_OK;
} script;

HWINEVENTHOOK WINAPI FakeHook(DWORD first, DWORD last, HMODULE, WINEVENTPROC proc, DWORD process,
                              DWORD thread, DWORD flags) {
    if (script.refuseAllHooks || (script.refuseThreadHooks && thread != 0)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    script.hooks.push_back({first, last, process, thread, flags, proc});
    return reinterpret_cast<HWINEVENTHOOK>(static_cast<INT_PTR>(script.hooks.size()));
}
BOOL WINAPI FakeUnhook(HWINEVENTHOOK hook) {
    const auto n = static_cast<std::size_t>(reinterpret_cast<INT_PTR>(hook));
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, script.hooks.size());
    if (n < 1 || n > script.hooks.size()) return FALSE;
    EXPECT_FALSE(script.hooks[n - 1].unhooked) << "unhooked twice";
    script.hooks[n - 1].unhooked = true;
    return TRUE;
}
HRESULT WINAPI FakeState(int* state) {
    ++script.stateAsked;
    *state = script.state;
    return script.stateResult;
}
UINT_PTR WINAPI FakeAppBar(DWORD message, APPBARDATA* data) {
    EXPECT_EQ(data->cbSize, sizeof(APPBARDATA));
    script.appBarMessages.push_back(message);
    script.appBarCallbacks.push_back(data->uCallbackMessage);
    return TRUE;
}

BOOL WINAPI FakeEnumWindows(WNDENUMPROC proc, LPARAM data) {
    for (const Script::Layer& layer : script.zOrder)
        if (!proc(layer.window, data)) break;
    return TRUE;
}
FrontWindow FakeDescribe(HWND window, std::string& className) {
    for (const Script::Layer& layer : script.zOrder)
        if (layer.window == window) {
            className = std::string(layer.described.className);
            FrontWindow w = layer.described;
            w.className = className;
            return w;
        }
    ADD_FAILURE() << "a window not in the z-order described";
    return FrontWindow{};
}
HRESULT WINAPI FakeDwmAttribute(HWND window, DWORD attribute, void* value, DWORD size) {
    script.cloakAsked.push_back(window);
    script.attributesAsked.push_back(attribute);
    EXPECT_EQ(size, sizeof(DWORD));
    if (FAILED(script.dwmResult)) return script.dwmResult;
    for (const Script::Layer& layer : script.zOrder)
        if (layer.window == window) *static_cast<DWORD*>(value) = layer.cloaked ? 2 : 0;  // DWM_CLOAKED_SHELL
    return S_OK;
}

const FullScreenWatch::Calls kFakes{&FakeHook,        &FakeUnhook,   &FakeState,       &FakeAppBar,
                                    &FakeEnumWindows, &FakeDescribe, &FakeDwmAttribute};

class FullScreenWatchTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        script = {};
        FullScreenWatch::FakeCalls() = &kFakes;
        window = ::CreateWindowExW(0, L"STATIC", L"clock", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
        other = ::CreateWindowExW(0, L"STATIC", L"in front", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    void TearDown() override {
        watch.Stop();
        FullScreenWatch::FakeCalls() = nullptr;
        ::DestroyWindow(window);
        ::DestroyWindow(other);
        ApplicationTest::TearDown();
    }
    // The changed messages waiting for the clock window.
    int Posted() {
        int n = 0;
        MSG msg;
        while (::PeekMessageW(&msg, window, kChanged, kChanged, PM_REMOVE)) ++n;
        return n;
    }
    std::size_t LiveHooks() const {
        std::size_t n = 0;
        for (const Hook& h : script.hooks) n += !h.unhooked;
        return n;
    }
    void Event(DWORD event, HWND hwnd, LONG object = OBJID_WINDOW, LONG child = CHILDID_SELF) {
        ASSERT_FALSE(script.hooks.empty());
        script.hooks[0].proc(reinterpret_cast<HWINEVENTHOOK>(INT_PTR{1}), event, hwnd, object, child, 0, 0);
    }

    FullScreenWatch watch;
    HWND window = nullptr;
    HWND other = nullptr;
};

TEST_F(FullScreenWatchTest, HooksTheForegroundForAllAndTheWindowInFrontForItsThread) {
    watch.Start(window, kChanged, kAppBar);
    ASSERT_TRUE(watch.Watching());
    ASSERT_EQ(script.hooks.size(), 1u);
    const Hook& foreground = script.hooks[0];
    EXPECT_EQ(foreground.first, static_cast<DWORD>(EVENT_SYSTEM_FOREGROUND));
    EXPECT_EQ(foreground.last, static_cast<DWORD>(EVENT_SYSTEM_FOREGROUND));
    EXPECT_EQ(foreground.process, 0u);
    EXPECT_EQ(foreground.thread, 0u);
    EXPECT_EQ(foreground.flags, static_cast<DWORD>(WINEVENT_OUTOFCONTEXT));
    EXPECT_EQ(script.appBarMessages, std::vector<DWORD>{ABM_NEW});
    EXPECT_EQ(script.appBarCallbacks, std::vector<UINT>{kAppBar});

    watch.Follow(other);
    EXPECT_TRUE(watch.Follows(other));
    ASSERT_EQ(script.hooks.size(), 3u);
    const DWORD thread = ::GetCurrentThreadId();
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(script.hooks[i].thread, thread);
        EXPECT_EQ(script.hooks[i].process, ::GetCurrentProcessId());
        EXPECT_EQ(script.hooks[i].flags, static_cast<DWORD>(WINEVENT_OUTOFCONTEXT));
    }
    EXPECT_EQ(script.hooks[1].first, static_cast<DWORD>(EVENT_OBJECT_LOCATIONCHANGE));
    EXPECT_EQ(script.hooks[1].last, static_cast<DWORD>(EVENT_OBJECT_LOCATIONCHANGE));
    EXPECT_EQ(script.hooks[2].first, static_cast<DWORD>(EVENT_OBJECT_DESTROY));
    EXPECT_EQ(script.hooks[2].last, static_cast<DWORD>(EVENT_OBJECT_HIDE));
    // Another window of the same thread: the same hooks serve.
    watch.Follow(window);
    EXPECT_EQ(script.hooks.size(), 3u);
    // No window in front: the thread's hooks go.
    watch.Follow(nullptr);
    EXPECT_EQ(LiveHooks(), 1u);

    watch.Follow(other);
    watch.Stop();
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(LiveHooks(), 0u) << "a hook left behind";
    EXPECT_EQ(script.appBarMessages, (std::vector<DWORD>{ABM_NEW, ABM_REMOVE}));
}

TEST_F(FullScreenWatchTest, AThreadHookRefusedFallsBackToTheProcessNeverTheDesktop) {
    script.refuseThreadHooks = true;
    watch.Start(window, kChanged, kAppBar);
    watch.Follow(other);
    ASSERT_EQ(script.hooks.size(), 3u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(script.hooks[i].thread, 0u);
        EXPECT_EQ(script.hooks[i].process, ::GetCurrentProcessId());
    }
}

TEST_F(FullScreenWatchTest, EveryHookRefusedLeavesTheClockAsItWas) {
    script.refuseAllHooks = true;
    watch.Start(window, kChanged, kAppBar);
    EXPECT_FALSE(watch.Watching());
    watch.Follow(other);
    EXPECT_TRUE(watch.Follows(other));
    EXPECT_TRUE(script.hooks.empty());
    watch.Stop();
}

TEST_F(FullScreenWatchTest, OneMessageForManyEventsAndOnlyTheFollowedWindowsOwn) {
    watch.Start(window, kChanged, kAppBar);
    watch.Follow(other);
    Event(EVENT_SYSTEM_FOREGROUND, window);
    Event(EVENT_SYSTEM_FOREGROUND, other);
    EXPECT_EQ(Posted(), 1) << "one message until it is handled";
    watch.Handled();

    // A caret, the cursor, a child, another window: nothing.
    Event(EVENT_OBJECT_LOCATIONCHANGE, other, OBJID_CARET);
    Event(EVENT_OBJECT_LOCATIONCHANGE, other, OBJID_CURSOR);
    Event(EVENT_OBJECT_LOCATIONCHANGE, other, OBJID_WINDOW, 3);
    Event(EVENT_OBJECT_LOCATIONCHANGE, window);
    EXPECT_EQ(Posted(), 0);
    // The followed window moves, hides or ends.
    for (DWORD event : {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_HIDE, EVENT_OBJECT_DESTROY}) {
        Event(event, other);
        EXPECT_EQ(Posted(), 1) << event;
        watch.Handled();
    }
    // After Stop, a late event (already queued by the system) does nothing.
    watch.Stop();
    script.hooks[0].proc(reinterpret_cast<HWINEVENTHOOK>(INT_PTR{1}), EVENT_SYSTEM_FOREGROUND, other, 0, 0, 0,
                         0);
    EXPECT_EQ(Posted(), 0);
}

TEST_F(FullScreenWatchTest, TheShellsStateAndItsRestart) {
    watch.Start(window, kChanged, kAppBar);
    struct Case {
        HRESULT result;
        int state;
        bool fullScreen;
    };
    for (const Case& c : {Case{S_OK, 2, true}, Case{S_OK, 3, true}, Case{S_OK, 4, true}, Case{S_OK, 5, false},
                          Case{S_OK, 1, false}, Case{E_FAIL, 3, false}}) {
        script.stateResult = c.result;
        script.state = c.state;
        EXPECT_EQ(watch.ShellSaysFullScreen(), c.fullScreen) << c.state << " " << c.result;
    }
    watch.ShellRestarted();
    EXPECT_EQ(script.appBarMessages, (std::vector<DWORD>{ABM_NEW, ABM_NEW}));
}

// Made-up handles for the z-order's windows: never dereferenced, only
// compared.
HWND Made(int n) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7000 + n));
}
FrontWindow Borderless(Rect r) {
    FrontWindow w;
    w.bounds = w.client = r;
    w.className = "Stand-in";
    return w;
}

TEST_F(FullScreenWatchTest, JudgesTheZOrderOfTheClocksMonitorPassingOverTheClock) {
    // A laptop on the left, a projector on the right.
    const std::vector<MonitorArea> monitors = {{{0, 0, 1366, 768}, {0, 0, 1366, 728}},
                                               {{1366, 0, 2390, 768}, {1366, 0, 2390, 768}}};
    const Rect laptop = monitors[0].monitor, projector = monitors[1].monitor;
    FrontWindow presenter = Borderless({-8, -8, 1374, 736});
    presenter.client = monitors[0].workArea;
    presenter.maximised = presenter.captioned = true;
    const FrontWindow slides = Borderless(projector);
    FrontWindow clock = Borderless(projector);  // would cover, but it is the clock itself
    watch.Start(window, kChanged, kAppBar);

    struct Case {
        const char* what;
        std::vector<Script::Layer> z;
        Rect clockMonitor;
        bool fullScreen;
        HWND decider;
    };
    const Case cases[] = {
        {"presenter view: the slide show below the presenter's focused window",
         {{Made(1), presenter}, {Made(2), slides}},
         projector,
         true,
         Made(2)},
        {"the same, the clock on the laptop: nothing to follow",
         {{Made(1), presenter}, {Made(2), slides}},
         laptop,
         false,
         nullptr},
        {"the clock itself is passed over",
         {{window, clock}, {Made(2), presenter}},
         projector,
         false,
         nullptr},
        {"a cloaked slide show (another virtual desktop)",
         {{Made(1), presenter}, {Made(2), slides, true}},
         projector,
         false,
         nullptr},
        {"a cloaked window over the slide show",
         {{Made(3), Borderless({1400, 10, 1600, 200}), true}, {Made(2), slides}},
         projector,
         true,
         Made(2)},
    };
    for (const Case& c : cases) {
        script.zOrder = c.z;
        script.cloakAsked.clear();
        HWND decider = Made(99);
        EXPECT_EQ(watch.FullScreenOn(c.clockMonitor, monitors, &decider), c.fullScreen) << c.what;
        EXPECT_EQ(decider, c.decider) << c.what;
        for (HWND asked : script.cloakAsked) EXPECT_NE(asked, window) << c.what << ": the clock asked";
        if (c.decider) {
            EXPECT_EQ(script.cloakAsked.back(), c.decider)
                << c.what << ": the full-screen window was not asked";
        }
    }
    for (DWORD attribute : script.attributesAsked) EXPECT_EQ(attribute, static_cast<DWORD>(DWMWA_CLOAKED));

    // The shell's word, asked only for a window that covers the monitor
    // without being full screen by itself, and only believed for it.
    FrontWindow maximisedBorderless = slides;
    maximisedBorderless.maximised = true;
    FrontWindow small = Borderless({1400, 100, 1800, 400});
    script.state = 2;  // QUNS_BUSY
    for (const auto& [what, described, fullScreen, asked] :
         {std::tuple{"a maximised borderless window", maximisedBorderless, true, 1},
          std::tuple{"a small window", small, false, 0}}) {
        script.zOrder = {{Made(1), described}};
        script.stateAsked = 0;
        EXPECT_EQ(watch.FullScreenOn(projector, monitors, nullptr), fullScreen) << what;
        EXPECT_EQ(script.stateAsked, asked) << what;
    }
    // Where the system cannot say whether a window is cloaked, it is not.
    script.dwmResult = E_INVALIDARG;
    script.zOrder = {{Made(2), slides, true}};
    EXPECT_TRUE(watch.FullScreenOn(projector, monitors, nullptr));
}

// The full-screen window is followed as the foreground is: on its own
// thread when that is another one (the slide show's end must be heard
// while the presenter's window has the focus), through the foreground's
// hooks when it is the same thread.
TEST_F(FullScreenWatchTest, FollowsTheDeciderToo) {
    HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND elsewhere = nullptr;
    DWORD elsewhereThread = 0;
    check::TestThread owner([&] {
        elsewhere = ::CreateWindowExW(0, L"STATIC", L"slides", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
        elsewhereThread = ::GetCurrentThreadId();
        ::SetEvent(made);
        ::WaitForSingleObject(done, 10000);
        ::DestroyWindow(elsewhere);
    });
    ASSERT_EQ(::WaitForSingleObject(made, 5000), WAIT_OBJECT_0);
    watch.Start(window, kChanged, kAppBar);
    watch.Follow(other, elsewhere);
    ASSERT_EQ(script.hooks.size(), 5u);
    EXPECT_EQ(script.hooks[1].thread, ::GetCurrentThreadId());
    EXPECT_EQ(script.hooks[3].thread, elsewhereThread);
    EXPECT_EQ(script.hooks[4].thread, elsewhereThread);
    EXPECT_TRUE(watch.Follows(elsewhere));
    Event(EVENT_OBJECT_DESTROY, elsewhere);
    EXPECT_EQ(Posted(), 1) << "the decider's end is heard";
    watch.Handled();

    // A decider on the foreground's thread: its hooks serve both.
    watch.Follow(other, window);
    EXPECT_EQ(LiveHooks(), 3u);
    EXPECT_TRUE(watch.Follows(window));
    Event(EVENT_OBJECT_HIDE, window);
    EXPECT_EQ(Posted(), 1);
    watch.Handled();
    // No decider any more: the old one's events are nothing.
    watch.Follow(other);
    EXPECT_FALSE(watch.Follows(window));
    Event(EVENT_OBJECT_HIDE, window);
    EXPECT_EQ(Posted(), 0);
    watch.Stop();
    EXPECT_EQ(LiveHooks(), 0u);
    ::SetEvent(done);
    owner.join();
    ::CloseHandle(made);
    ::CloseHandle(done);
}

TEST_F(FullScreenWatchTest, DescribesAWindowForTheRule) {
    ::SetWindowPos(other, nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    std::string className;
    EXPECT_FALSE(FullScreenWatch::Describe(other, className).visible) << "not shown yet";
    ::ShowWindow(other, SW_SHOWNOACTIVATE);
    FrontWindow front = FullScreenWatch::Describe(other, className);
    EXPECT_TRUE(front.visible);
    EXPECT_EQ(front.bounds, (Rect{10, 20, 310, 220}));
    EXPECT_EQ(front.client, (Rect{10, 20, 310, 220}));
    EXPECT_EQ(front.className, "Static");
    EXPECT_TRUE(front.own);
    EXPECT_FALSE(front.maximised || front.captioned || front.topmost || front.clickThrough || front.tool);

    // The styles the rule reads, each on a window of its own.
    struct Case {
        const char* what;
        DWORD style, exStyle;
        int show;
        bool FrontWindow::*flag;
    };
    const Case cases[] = {
        {"maximised", WS_OVERLAPPEDWINDOW, 0, SW_SHOWMAXIMIZED, &FrontWindow::maximised},
        {"minimised", WS_OVERLAPPEDWINDOW, 0, SW_SHOWMINNOACTIVE, &FrontWindow::minimised},
        {"a title bar", WS_OVERLAPPEDWINDOW, 0, SW_SHOWNOACTIVATE, &FrontWindow::captioned},
        {"topmost", WS_POPUP, WS_EX_TOPMOST, SW_SHOWNOACTIVATE, &FrontWindow::topmost},
        {"a tool window", WS_POPUP, WS_EX_TOOLWINDOW, SW_SHOWNOACTIVATE, &FrontWindow::tool},
        {"an overlay the mouse clicks through", WS_POPUP, WS_EX_LAYERED | WS_EX_TRANSPARENT,
         SW_SHOWNOACTIVATE, &FrontWindow::clickThrough},
    };
    for (const Case& c : cases) {
        HWND w = ::CreateWindowExW(c.exStyle, L"STATIC", L"styled", c.style, 40, 40, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_TRUE(w) << c.what;
        ::ShowWindow(w, c.show);
        EXPECT_TRUE(FullScreenWatch::Describe(w, className).*c.flag) << c.what;
        ::DestroyWindow(w);
    }
    // Only layered and transparent together let the mouse through.
    HWND layered = ::CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"layered", WS_POPUP | WS_VISIBLE, 0, 0, 10,
                                     10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(FullScreenWatch::Describe(layered, className).clickThrough);
    ::DestroyWindow(layered);
    front = FullScreenWatch::Describe(nullptr, className);
    EXPECT_FALSE(front.visible);
}

}  // namespace
}  // namespace vesper::win
