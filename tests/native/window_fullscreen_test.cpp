// When the clock steps aside for a full-screen program: the foreground
// window's client area against the clock's monitor and its work area, on
// another monitor, minimised or hidden, the desktop and the taskbars, the
// clock's own windows, and what the shell says.
#include <gtest/gtest.h>

#include <vector>

#include "mainwindow/FullScreen.h"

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
    return FrontWindow{bounds, client, className};
}

TEST(FullScreenRule, TheForegroundWindowAgainstTheClocksMonitor) {
    struct Case {
        const char* what;
        FrontWindow front;
        bool shellSays;
        Rect clockMonitor;
        bool aside;
    };
    FrontWindow minimised = Window({-32000, -32000, -31840, -31973}, {-32000, -32000, -31840, -31973});
    minimised.minimised = true;
    FrontWindow hidden = Window(kLeft, kLeft);
    hidden.visible = false;
    FrontWindow own = Window(kLeft, kLeft, "VesperdialForm");
    own.own = true;
    const Case cases[] = {
        {"a video player covering the whole monitor", Window(kLeft, kLeft), false, kLeft, true},
        {"a game larger than the monitor", Window({-5, -5, 1925, 1085}, {-5, -5, 1925, 1085}), false, kLeft,
         true},
        {"a window over both monitors", Window({0, 0, 3200, 1080}, {0, 0, 3200, 1080}), false, kRight, true},
        {"a window covering the work area only (the taskbar shows)",
         Window({0, 0, 1920, 1040}, {0, 0, 1920, 1040}), false, kLeft, false},
        {"a maximised window: its frame overhangs, its caption stays",
         Window({-8, -8, 1928, 1048}, {0, 23, 1920, 1040}), false, kLeft, false},
        {"a maximised window under a hidden taskbar: it overhangs the whole monitor",
         Window({1912, -8, 3208, 1032}, {1920, 23, 3200, 1024}), false, kRight, false},
        {"one pixel short of the monitor on the right", Window(kLeft, {0, 0, 1919, 1080}), false, kLeft,
         false},
        {"one pixel short at the top", Window(kLeft, {0, 1, 1920, 1080}), false, kLeft, false},
        {"full screen on the other monitor", Window(kRight, kRight), false, kLeft, false},
        {"full screen on the clock's monitor, the clock on the right one", Window(kLeft, kLeft), false,
         kRight, false},
        {"minimised", minimised, false, kLeft, false},
        {"minimised, whatever the shell says", minimised, true, kLeft, false},
        {"hidden", hidden, false, kLeft, false},
        {"the desktop", Window(kLeft, kLeft, "Progman"), false, kLeft, false},
        {"the desktop's wallpaper window", Window(kLeft, kLeft, "WorkerW"), true, kLeft, false},
        {"the taskbar", Window({0, 1040, 1920, 1080}, {0, 1040, 1920, 1080}, "Shell_TrayWnd"), true, kLeft,
         false},
        {"another monitor's taskbar", Window(kRight, kRight, "Shell_SecondaryTrayWnd"), false, kRight, false},
        {"the clock's own window", own, false, kLeft, false},
        {"the clock's own window, whatever the shell says", own, true, kLeft, false},
        {"a class name that only begins like the shell's", Window(kLeft, kLeft, "Progman2"), false, kLeft,
         true},
        // The shell knows of programs the rectangles do not show (Direct3D
        // full screen, presentation mode): on the clock's monitor only.
        {"the shell says so, for a window on the clock's monitor",
         Window({100, 100, 900, 700}, {108, 131, 892, 692}), true, kLeft, true},
        {"the shell says so, for a window on the other monitor",
         Window({2000, 100, 2900, 700}, {2008, 131, 2892, 692}), true, kLeft, false},
        {"a small window, nothing said", Window({100, 100, 900, 700}, {108, 131, 892, 692}), false, kLeft,
         false},
        {"no clock monitor known", Window(kLeft, kLeft), true, Rect{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullScreenInFront(c.front, c.shellSays, c.clockMonitor, kMonitors), c.aside) << c.what;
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
