// When the clock steps aside for a full-screen program: each window against
// the clock's monitor (covering it or its work area only, maximised with a
// title bar drawn by the program, borderless, on the other monitor,
// minimised, hidden, overlays, the topmost band, the desktop and the
// taskbars, the clock's own windows), the z-order looked down from the top
// (presenter view on two monitors, a meter over a game, cloaked windows) and
// what the shell says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch/FullScreen.h"

namespace vesper {
namespace {

// A 1920 x 1080 monitor with a 40-pixel taskbar at the bottom, and a
// 1280 x 1024 one to its right whose taskbar hides itself.
const std::vector<MonitorArea> kMonitors = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
    {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}},
};
const Rect kLeft = kMonitors[0].monitor;
const Rect kRight = kMonitors[1].monitor;

FrontWindow Window(Rect bounds, Rect client, std::string_view className = "MediaPlayerClassicW") {
    FrontWindow w;
    w.bounds = bounds;
    w.client = client;
    w.className = className;
    return w;
}
// A borderless window: its client area is all of it.
FrontWindow Borderless(Rect bounds) {
    return Window(bounds, bounds);
}
// Maximised with its own title bar in the client area (browsers, editors,
// terminals): the frame overhangs the monitor by 8 pixels on three sides,
// the client area fills the work area.
FrontWindow MaximisedOwnTitleBar(const MonitorArea& m) {
    FrontWindow w =
        Window({m.workArea.left - 8, m.workArea.top - 8, m.workArea.right + 8, m.workArea.bottom + 8},
               m.workArea, "Chrome_WidgetWin_1");
    w.maximised = true;
    w.captioned = true;
    return w;
}
template <typename F>
FrontWindow With(FrontWindow w, F change) {
    change(w);
    return w;
}

using V = WindowVerdict;

TEST(FullScreenRule, EachWindowAgainstTheClocksMonitor) {
    struct Case {
        const char* what;
        FrontWindow window;
        Rect clockMonitor;
        V verdict;
    };
    const FrontWindow small = Window({100, 100, 900, 700}, {108, 131, 892, 692}, "Notepad");
    const Case cases[] = {
        {"a video player covering the whole monitor", Borderless(kLeft), kLeft, V::FullScreen},
        {"a game larger than the monitor", Borderless({-5, -5, 1925, 1085}), kLeft, V::FullScreen},
        {"a window over both monitors covers the right one", Borderless({0, 0, 3200, 1080}), kRight,
         V::FullScreen},
        {"and the left one", Borderless({0, 0, 3200, 1080}), kLeft, V::FullScreen},
        {"a frame moved off the screen, the client area covering",
         Window({-8, -31, 1928, 1088}, {0, 0, 1920, 1080}), kLeft, V::FullScreen},
        {"a topmost game", With(Borderless(kLeft), [](FrontWindow& w) { w.topmost = true; }), kLeft,
         V::FullScreen},
        {"a window covering the work area only (the taskbar shows)", Borderless({0, 0, 1920, 1040}), kLeft,
         V::InFront},
        {"a maximised window with a system title bar",
         With(Window({-8, -8, 1928, 1048}, {0, 23, 1920, 1040}),
              [](FrontWindow& w) {
                  w.maximised = true;
                  w.captioned = true;
              }),
         kLeft, V::InFront},
        {"maximised, its own title bar, the taskbar hidden: the client area is the whole monitor",
         MaximisedOwnTitleBar(kMonitors[1]), kRight, V::InFront},
        {"maximised with a title bar, its frame overhanging onto the next monitor",
         MaximisedOwnTitleBar(kMonitors[0]), kRight, V::LookBelow},
        {"maximised, borderless: as large as the monitor, taskbar included",
         With(Borderless(kLeft), [](FrontWindow& w) { w.maximised = true; }), kLeft,
         V::FullScreenIfShellSays},
        {"a window with a title bar as large as the monitor", Window(kLeft, {8, 31, 1912, 1072}), kLeft,
         V::FullScreenIfShellSays},
        {"one pixel short of the monitor on the right", Borderless({0, 0, 1919, 1080}), kLeft, V::InFront},
        {"one pixel short at the top", Borderless({0, 1, 1920, 1080}), kLeft, V::InFront},
        {"an ordinary window", small, kLeft, V::InFront},
        {"an ordinary window on the other monitor", small, kRight, V::LookBelow},
        {"its invisible resize border reaching onto the other monitor",
         Window({1000, 100, 1927, 700}, {1007, 131, 1913, 692}), kRight, V::LookBelow},
        {"a window across the monitors' edge", Window({1800, 100, 2200, 700}, {1808, 131, 2192, 692}), kRight,
         V::InFront},
        {"full screen on the other monitor", Borderless(kRight), kLeft, V::LookBelow},
        {"minimised",
         With(Window({-32000, -32000, -31840, -31973}, {-32000, -32000, -31840, -31973}),
              [](FrontWindow& w) { w.minimised = true; }),
         kLeft, V::LookBelow},
        {"minimised, its rectangles kept",
         With(Borderless(kLeft), [](FrontWindow& w) { w.minimised = true; }), kLeft, V::LookBelow},
        {"hidden", With(Borderless(kLeft), [](FrontWindow& w) { w.visible = false; }), kLeft, V::LookBelow},
        {"empty", Borderless({10, 10, 10, 10}), kLeft, V::LookBelow},
        {"an overlay the mouse clicks through, over everything",
         With(Borderless(kLeft),
              [](FrontWindow& w) {
                  w.clickThrough = true;
                  w.topmost = true;
              }),
         kLeft, V::LookBelow},
        {"a small topmost window (another clock, a meter)",
         With(small, [](FrontWindow& w) { w.topmost = true; }), kLeft, V::LookBelow},
        {"a palette", With(small, [](FrontWindow& w) { w.tool = true; }), kLeft, V::LookBelow},
        {"the desktop by its class", Window(kLeft, kLeft, "Progman"), kLeft, V::LookBelow},
        {"the desktop's wallpaper window", Window(kLeft, kLeft, "WorkerW"), kLeft, V::LookBelow},
        {"the taskbar", Window({0, 1040, 1920, 1080}, {0, 1040, 1920, 1080}, "Shell_TrayWnd"), kLeft,
         V::LookBelow},
        {"another monitor's taskbar", Window(kRight, kRight, "Shell_SecondaryTrayWnd"), kRight, V::LookBelow},
        {"a class name that only begins like the shell's", Window(kLeft, kLeft, "Progman2"), kLeft,
         V::FullScreen},
        {"the clock's own dialog, topmost",
         With(small,
              [](FrontWindow& w) {
                  w.own = true;
                  w.topmost = true;
              }),
         kLeft, V::InFront},
        {"a window of the clock's own covering the monitor",
         With(Borderless(kLeft), [](FrontWindow& w) { w.own = true; }), kLeft, V::InFront},
        {"the clock's own dialog on the other monitor", With(small, [](FrontWindow& w) { w.own = true; }),
         kRight, V::LookBelow},
        {"no clock monitor known", Borderless(kLeft), Rect{}, V::LookBelow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeWindow(c.window, c.clockMonitor, kMonitors), c.verdict) << c.what;
}

// A z-order, top first, each window with whether it is cloaked.
struct Layer {
    FrontWindow window;
    bool cloaked = false;
};

struct Judged {
    InFront verdict;
    std::vector<std::size_t> cloakAsked;
    int shellAsked = 0;
};

Judged Judge(const std::vector<Layer>& z, bool shellSays, const Rect& clockMonitor) {
    Judged j;
    j.verdict = JudgeZOrder(
        z.size(),
        [&](std::size_t i, std::string& className) {
            className = std::string(z[i].window.className);
            FrontWindow w = z[i].window;
            w.className = className;
            return w;
        },
        [&](std::size_t i) {
            j.cloakAsked.push_back(i);
            return z[i].cloaked;
        },
        [&] {
            ++j.shellAsked;
            return shellSays;
        },
        clockMonitor, kMonitors);
    return j;
}

TEST(FullScreenRule, TheWindowOnTopOfTheClocksMonitorDecides) {
    const FrontWindow slideShow = Borderless(kRight);
    const FrontWindow presenter = MaximisedOwnTitleBar(kMonitors[0]);
    const FrontWindow meter = With(Window({1700, 900, 1900, 1000}, {1700, 900, 1900, 1000}, "Meter"),
                                   [](FrontWindow& w) { w.topmost = true; });
    const FrontWindow notepad = Window({100, 100, 900, 700}, {108, 131, 892, 692}, "Notepad");
    const FrontWindow video = Borderless(kLeft);
    struct Case {
        const char* what;
        std::vector<Layer> z;
        bool shellSays;
        Rect clockMonitor;
        bool fullScreen;
        std::optional<std::size_t> decider;
    };
    const Case cases[] = {
        {"presenter view: the presenter's window in front on the left, the slide show on the right",
         {{presenter}, {slideShow}},
         false,
         kRight,
         true,
         1},
        {"presenter view, the clock on the presenter's monitor",
         {{presenter}, {slideShow}},
         false,
         kLeft,
         false,
         0},
        {"a meter of the topmost band over a game", {{meter}, {video}}, false, kLeft, true, 1},
        {"an ordinary window brought in front of the video", {{notepad}, {video}}, false, kLeft, false, 0},
        {"the video in front of an ordinary window", {{video}, {notepad}}, false, kLeft, true, 0},
        {"a cloaked window covering the monitor (another virtual desktop's) over an ordinary one",
         {{video, true}, {notepad}},
         false,
         kLeft,
         false,
         1},
        {"a cloaked frame over the video", {{notepad, true}, {video}}, false, kLeft, true, 1},
        {"only cloaked windows", {{video, true}}, true, kLeft, false, std::nullopt},
        {"nothing on the monitor", {{slideShow}}, true, kLeft, false, std::nullopt},
        {"nothing at all", {}, true, kLeft, false, std::nullopt},
        // The shell's word: for a window that covers the monitor, never for
        // a small one (presentation settings, or the state seen stuck).
        {"the shell says so, a small window in front", {{notepad}, {video}}, true, kLeft, false, 0},
        {"the shell says so, a maximised window with its title bar", {{presenter}}, true, kLeft, false, 0},
        {"the shell says so, a maximised borderless window",
         {{With(video, [](FrontWindow& w) { w.maximised = true; })}},
         true,
         kLeft,
         true,
         0},
        {"the shell says nothing, a maximised borderless window",
         {{With(video, [](FrontWindow& w) { w.maximised = true; })}},
         false,
         kLeft,
         false,
         0},
    };
    for (const Case& c : cases) {
        const Judged j = Judge(c.z, c.shellSays, c.clockMonitor);
        EXPECT_EQ(j.verdict.fullScreen, c.fullScreen) << c.what;
        EXPECT_EQ(j.verdict.decider, c.decider) << c.what;
    }
}

TEST(FullScreenRule, CloakingIsAskedOnlyOfADeciderAndTheShellOnlyWhenItsWordDecides) {
    const FrontWindow elsewhere = Borderless(kRight);
    const FrontWindow video = Borderless(kLeft);
    const FrontWindow hidden = With(video, [](FrontWindow& w) { w.visible = false; });
    Judged j = Judge({{elsewhere}, {hidden}, {video}}, true, kLeft);
    EXPECT_TRUE(j.verdict.fullScreen);
    EXPECT_EQ(j.cloakAsked, std::vector<std::size_t>{2});
    EXPECT_EQ(j.shellAsked, 0) << "covering by itself needs no word from the shell";

    const FrontWindow maximisedBorderless = With(video, [](FrontWindow& w) { w.maximised = true; });
    j = Judge({{maximisedBorderless}}, true, kLeft);
    EXPECT_EQ(j.shellAsked, 1);
    j = Judge({{With(maximisedBorderless, [](FrontWindow& w) { w.visible = false; })}}, true, kLeft);
    EXPECT_EQ(j.shellAsked, 0);
    EXPECT_TRUE(j.cloakAsked.empty());
}

TEST(FullScreenRule, WhatTheShellsStateSays) {
    struct Case {
        int state;
        bool fullScreen;
    };
    // QUNS_NOT_PRESENT, BUSY, RUNNING_D3D_FULL_SCREEN, PRESENTATION_MODE,
    // ACCEPTS_NOTIFICATIONS, QUIET_TIME, APP; and values this program does
    // not know.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true}, Case{5, false},
                          Case{6, false}, Case{7, false}, Case{0, false}, Case{-1, false}, Case{8, false}})
        EXPECT_EQ(ShellStateIsFullScreen(c.state), c.fullScreen) << c.state;
}

TEST(FullScreenRule, ShellClasses) {
    for (const char* name : {"Progman", "WorkerW", "Shell_TrayWnd", "Shell_SecondaryTrayWnd"})
        EXPECT_TRUE(IsShellWindowClass(name)) << name;
    for (const char* name : {"", "progman", "Shell_TrayWnd ", "CabinetWClass", "ApplicationFrameWindow"})
        EXPECT_FALSE(IsShellWindowClass(name)) << name;
}

}  // namespace
}  // namespace vesper
