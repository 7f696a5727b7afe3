// What tells the clock that the program in front may have changed, with the
// system's calls played by fakes where only Windows answers (Wine raises no
// foreground events of its own, never notifies appbars and has no
// Direct3D full screen): a global foreground hook, hooks on the foreground
// window's thread only (its process where that is refused), none left
// behind, the appbar registered and again after the shell restarts, one
// message however many events come, the followed window's own events only,
// and what the shell's state says.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "mainwindow/FullScreenWatch.h"
#include "tests/support/wine_windows.h"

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
    *state = script.state;
    return script.stateResult;
}
UINT_PTR WINAPI FakeAppBar(DWORD message, APPBARDATA* data) {
    EXPECT_EQ(data->cbSize, sizeof(APPBARDATA));
    script.appBarMessages.push_back(message);
    script.appBarCallbacks.push_back(data->uCallbackMessage);
    return TRUE;
}

const FullScreenWatch::Calls kFakes{&FakeHook, &FakeUnhook, &FakeState, &FakeAppBar};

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

    EXPECT_EQ(watch.Follow(other), other);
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
    EXPECT_EQ(watch.Follow(other), other);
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

TEST_F(FullScreenWatchTest, DescribesAWindowForTheRule) {
    ::SetWindowPos(other, nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    std::string className;
    FrontWindow front = FullScreenWatch::Describe(other, className);
    EXPECT_EQ(front.bounds, (Rect{10, 20, 310, 220}));
    EXPECT_EQ(front.client, (Rect{10, 20, 310, 220}));
    EXPECT_EQ(front.className, "Static");
    EXPECT_FALSE(front.visible);
    EXPECT_TRUE(front.own);
    ::ShowWindow(other, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(FullScreenWatch::Describe(other, className).visible);
    front = FullScreenWatch::Describe(nullptr, className);
    EXPECT_FALSE(front.visible);
}

}  // namespace
}  // namespace vesper::win
