// Whether a full-screen program is in front of the clock: a video player, a
// game or a slide show whose window covers the whole of the clock's monitor,
// or one the shell says is full screen. While one is, the clock steps out of
// its way (below it, out of the topmost band) and draws nothing; an ordinary
// window in front never counts, nor does one on another monitor.
#pragma once

#include <span>
#include <string_view>

#include "clockface/Geometry.h"
#include "mainwindow/Placement.h"

namespace vesper {

// The foreground window as the rule needs it.
struct FrontWindow {
    Rect bounds;  // the window's rectangle on the virtual screen
    Rect client;  // its client area there
    std::string_view className;
    bool visible = true;     // shown and not cloaked
    bool minimised = false;  // iconic
    bool own = false;        // one of this program's windows
};

// The desktop and the shell's taskbars, which cover a monitor without being
// a program in front of the clock.
bool IsShellWindowClass(std::string_view className) noexcept;

// True when `front` is a full-screen program in front of the clock on the
// monitor `clockMonitor` (the whole monitor, taskbar included) of `monitors`:
// its client area covers that whole monitor (not just the work area: a
// maximised window's frame overhangs the monitor, its caption does not
// cover it); or the shell says a full-screen program is in front
// (`shellSaysFullScreen`) and `front` lies on the clock's monitor. Never for
// a hidden, minimised or own window, nor for the desktop or a taskbar.
bool FullScreenInFront(const FrontWindow& front, bool shellSaysFullScreen, const Rect& clockMonitor,
                       std::span<const MonitorArea> monitors) noexcept;

// SHQueryUserNotificationState's answer: QUNS_BUSY (2, a full-screen program
// or presentation settings), QUNS_RUNNING_D3D_FULL_SCREEN (3) and
// QUNS_PRESENTATION_MODE (4) say a full-screen program is in front.
bool ShellStateIsFullScreen(int userNotificationState) noexcept;

}  // namespace vesper
