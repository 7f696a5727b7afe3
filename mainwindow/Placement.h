// Keeping the clock findable: a stored position that leaves no part of the
// disc on any monitor (say, the monitor it was on has been removed) moves the
// window onto the nearest monitor's work area. Positions partly on screen
// are kept as they are.
#pragma once

#include <span>

#include "clockface/Geometry.h"

namespace vesper {

// The visible disc in window coordinates: the window region (5,5)-(105,105).
inline constexpr Rect ClockDiscBounds{5, 5, 105, 105};

struct MonitorArea {
    Rect monitor;   // the whole monitor, virtual-screen coordinates
    Rect workArea;  // without taskbars
};

// Whether any pixel of the disc inscribed in disc lies inside area.
bool DiscTouches(const Rect& disc, const Rect& area);

// The window position (left, top) to use for a window stored at `stored`:
// unchanged when some part of its disc is on a monitor; otherwise moved the
// shortest way so that the whole disc lies in the work area of the monitor
// nearest to it. With no monitors at all the position is kept.
Point KeepDiscOnScreen(Point stored, std::span<const MonitorArea> monitors);

}  // namespace vesper
