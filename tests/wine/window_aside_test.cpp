// The clock window stepping aside, in-process under Wine, with the z-order
// played by made-up windows (Wine neither notifies appbars nor switches
// display modes): a display change (a game switching the resolution, its
// window unmoved but now as large as the monitor) and the shell's notice to
// appbars that a full-screen program opens each make the clock look again;
// aside it leaves the topmost band and its frame timer stops; a window that
// covers nothing, whatever the shell says, leaves it on top and ticking.
#include <gtest/gtest.h>
#include <windows.h>
// (after windows.h)
#include <shellapi.h>

#include <string>
#include <vector>

#include "mainwindow/formmein.h"
#include "tests/support/wine_program_forms.h"
#include "watch/FullScreenWatch.h"

namespace vesper::win {
namespace {

class StillClock final : public WallClock {
public:
    LocalDateTime Now() override { return {2026, 12, 5, 10, 15, 30, 0}; }
};

// The one made-up window in front, and what the shell is told and says.
struct Scene {
    FrontWindow front;
    int shellState = 5;  // QUNS_ACCEPTS_NOTIFICATIONS
    UINT appBarCallback = 0;
} scene;

HWND MadeUp() {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7100));
}
HWINEVENTHOOK WINAPI Hook(DWORD, DWORD, HMODULE, WINEVENTPROC, DWORD, DWORD, DWORD) {
    return reinterpret_cast<HWINEVENTHOOK>(static_cast<INT_PTR>(1));
}
BOOL WINAPI Unhook(HWINEVENTHOOK) {
    return TRUE;
}
HRESULT WINAPI State(int* state) {
    *state = scene.shellState;
    return S_OK;
}
UINT_PTR WINAPI AppBar(DWORD message, APPBARDATA* data) {
    if (message == ABM_NEW) scene.appBarCallback = data->uCallbackMessage;
    return TRUE;
}
BOOL WINAPI Windows(WNDENUMPROC proc, LPARAM data) {
    proc(MadeUp(), data);
    return TRUE;
}
FrontWindow Describe(HWND window, std::string& className) {
    EXPECT_EQ(window, MadeUp());
    className = "Game";
    FrontWindow w = scene.front;
    w.className = className;
    return w;
}
HRESULT WINAPI NotCloaked(HWND, DWORD, void* value, DWORD) {
    *static_cast<DWORD*>(value) = 0;
    return S_OK;
}
const FullScreenWatch::Calls kCalls{&Hook, &Unhook, &State, &AppBar, &Windows, &Describe, &NotCloaked};

class AsideTest : public ProgramFormsTest {
protected:
    void SetUp() override {
        scene = {};
        // A 640 x 480 window at the corner of the clock's monitor: nothing
        // to step aside for.
        scene.front.bounds = scene.front.client = Rect{0, 0, 640, 480};
        FullScreenWatch::FakeCalls() = &kCalls;
        StartProgram(L"vesper_window_aside", clock, Forms::ClockOnly);
        DispatchQueued();  // the rest of the start, which starts the watch
        main->Show();
        ASSERT_NE(scene.appBarCallback, 0u) << "the clock registered no appbar";
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(main->Handle(), MONITOR_DEFAULTTONEAREST), &info));
        monitor = Rect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
        scene.front.bounds = scene.front.client =
            Rect{monitor.left, monitor.top, monitor.left + 640, monitor.top + 480};
        ASSERT_FALSE(main->SteppedAside());
    }
    void TearDown() override {
        ProgramFormsTest::TearDown();
        FullScreenWatch::FakeCalls() = nullptr;
    }
    bool Topmost() const { return (::GetWindowLongPtrW(main->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    // The display's mode changed to that of the monitor as it is now.
    void DisplayChanged() {
        ::SendMessageW(main->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(monitor.Width(), monitor.Height()));
    }
    void AppBarNotice(WPARAM notice, LPARAM opening) {
        ::SendMessageW(main->Handle(), scene.appBarCallback, notice, opening);
    }

    StillClock clock;
    Rect monitor;
};

TEST_F(AsideTest, ADisplayChangeLooksAgain) {
    DisplayChanged();
    EXPECT_FALSE(main->SteppedAside()) << "a 640 x 480 window covers nothing";
    // The game switched the display to its window's size: the window did
    // not move, so no event of its own says anything.
    scene.front.bounds = scene.front.client = monitor;
    DisplayChanged();
    EXPECT_TRUE(main->SteppedAside());
    EXPECT_FALSE(Topmost()) << "aside, out of the topmost band";
    EXPECT_FALSE(main->tmrjikan.Enabled()) << "no frames behind the game";
    // Back to the desktop's mode: the window covers nothing again.
    scene.front.bounds = scene.front.client =
        Rect{monitor.left, monitor.top, monitor.left + 640, monitor.top + 480};
    DisplayChanged();
    EXPECT_FALSE(main->SteppedAside());
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(main->tmrjikan.Enabled());
}

TEST_F(AsideTest, TheShellsFullScreenNoticeLooksAgain) {
    scene.front.bounds = scene.front.client = monitor;
    AppBarNotice(ABN_FULLSCREENAPP, TRUE);
    EXPECT_TRUE(main->SteppedAside()) << "a full-screen program opened";
    EXPECT_FALSE(main->tmrjikan.Enabled());
    scene.front.visible = false;
    AppBarNotice(ABN_FULLSCREENAPP, FALSE);
    EXPECT_FALSE(main->SteppedAside()) << "and closed";
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(main->tmrjikan.Enabled());
}

// The shell's busy state (presentation settings, or seen stuck) with a
// small window in front: the clock stays on top and keeps drawing; with a
// maximised borderless window as large as the monitor it steps aside.
TEST_F(AsideTest, TheShellsBusyStateCountsOnlyForAWindowCoveringTheMonitor) {
    scene.shellState = 2;  // QUNS_BUSY
    AppBarNotice(ABN_FULLSCREENAPP, TRUE);
    EXPECT_FALSE(main->SteppedAside());
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(main->tmrjikan.Enabled()) << "a clock in sight is never frozen";
    scene.front.bounds = scene.front.client = monitor;
    scene.front.maximised = true;
    AppBarNotice(ABN_FULLSCREENAPP, TRUE);
    EXPECT_TRUE(main->SteppedAside());
    scene.shellState = 5;
    AppBarNotice(ABN_FULLSCREENAPP, FALSE);
    EXPECT_FALSE(main->SteppedAside()) << "maximised, without the shell's word, is no full screen";
}

}  // namespace
}  // namespace vesper::win
