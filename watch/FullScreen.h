// Whether a full-screen program is in front of the clock: a video player, a
// game or a slide show whose window covers the whole of the clock's monitor.
// While one is, the clock steps out of its way (below it, out of the topmost
// band) and draws no frames. Each monitor is judged by the window on top of
// it, not by the foreground window: a slide show on the projector stays in
// front there while the presenter's window on the laptop has the focus. A
// maximised window is never full screen (browsers and editors that draw
// their own title bar fill the whole monitor when its taskbar hides), a
// window on another monitor never counts, and the shell's word that a
// full-screen program runs (also said for presentation settings, and seen
// stuck) counts only for a window that covers the clock's monitor.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clockface/Geometry.h"
#include "placement/Placement.h"

namespace vesper {

// A top-level window as the rule needs it.
struct FrontWindow {
    Rect bounds;  // the window's rectangle on the virtual screen
    Rect client;  // its client area there
    std::string_view className;
    bool visible = true;        // WS_VISIBLE (cloaking is asked apart, only when it matters)
    bool minimised = false;     // iconic
    bool maximised = false;     // zoomed (WS_MAXIMIZE)
    bool captioned = false;     // WS_CAPTION: a title bar of the system's or drawn by the program
    bool topmost = false;       // in the topmost band (WS_EX_TOPMOST)
    bool clickThrough = false;  // layered and transparent to the mouse: an overlay drawn over others
    bool tool = false;          // WS_EX_TOOLWINDOW: a palette, a toolbar, a notice
    bool own = false;           // one of this program's windows (not the clock itself)
};

// The desktop and the shell's taskbars, which cover a monitor without being
// a program in front of the clock.
bool IsShellWindowClass(std::string_view className) noexcept;

// What one window, looked at from the top of the z-order down, says of the
// clock's monitor.
enum class WindowVerdict {
    LookBelow,              // not on the monitor, or nothing the user looks at there
    InFront,                // a window the user sees over anything below it there: no full screen
    FullScreen,             // it covers the whole monitor by itself
    FullScreenIfShellSays,  // it covers the monitor only as the shell's full-screen state describes
};

// `window` against the clock's monitor `clockMonitor` (the whole monitor,
// taskbar included) of `monitors`:
// - FullScreen: not maximised, and its client area covers the whole monitor
//   (a borderless window whose rectangle covers it; a frame moved off the
//   screen). A window over several monitors covers each of them.
// - FullScreenIfShellSays: its rectangle covers the monitor while its client
//   area does not, and it is no maximised window with a title bar (a
//   maximised borderless window is as large as the monitor, taskbar included,
//   which is what the shell calls full screen).
// - InFront: any other window with some of its area on the monitor (a
//   maximised one by the monitor it is maximised on, as its frame overhangs
//   onto the next one), this program's own windows included.
// - LookBelow: hidden, minimised, empty, elsewhere, the desktop and the
//   taskbars, overlays the mouse clicks through, and windows of the topmost
//   band or tool windows that do not cover the monitor (other clocks,
//   meters and notices stay over everything; a palette goes with the
//   program beneath it).
WindowVerdict JudgeWindow(const FrontWindow& window, const Rect& clockMonitor,
                          std::span<const MonitorArea> monitors) noexcept;

// The verdict for the clock's monitor.
struct InFront {
    bool fullScreen = false;
    // The window that decided (index in the z-order), if any: its moves and
    // its end are to be watched.
    std::optional<std::size_t> decider;
};

// Looks down the z-order from the top: `describe(i, className)` gives the
// i-th window of `count` (its class name kept in className), `cloaked(i)`
// whether the system keeps it out of sight (a suspended app's frame, a
// window of another virtual desktop), asked only of a window that would
// decide; `shellSaysFullScreen()` is asked only when its word decides. The
// first window that does not say LookBelow decides.
InFront JudgeZOrder(std::size_t count, const std::function<FrontWindow(std::size_t, std::string&)>& describe,
                    const std::function<bool(std::size_t)>& cloaked,
                    const std::function<bool()>& shellSaysFullScreen, const Rect& clockMonitor,
                    std::span<const MonitorArea> monitors);

// SHQueryUserNotificationState's answer: QUNS_BUSY (2, a full-screen program
// or presentation settings), QUNS_RUNNING_D3D_FULL_SCREEN (3) and
// QUNS_PRESENTATION_MODE (4) say a full-screen program may be in front.
bool ShellStateIsFullScreen(int userNotificationState) noexcept;

}  // namespace vesper
