// Where windows go. Keeping the clock findable: a stored position that leaves too little of the
// disc on every monitor to see or grab (the monitor it was on has been
// removed, or only a sliver of the keyed, mostly see-through disc is left on
// screen) moves the window onto the nearest monitor's work area. Positions
// that show more are kept as they are, negative ones included. The program's
// other windows are kept wholly on one work area, and a dialog that would
// cover the clock's disc is placed beside it.
#pragma once

#include <cstdint>
#include <span>

#include "clockface/FaceLayout.h"
#include "clockface/Geometry.h"
#include "clockface/RectMath.h"

namespace vesper {

// The visible disc in window coordinates: the layout's disc, in image
// coordinates, moved by where the client area (and so the image) starts
// inside the window's frame. The window region is this same disc:
// (5,5)-(105,105) at 96 DPI and 100 % behind the 3-pixel frame.
Rect ClockDiscBounds(const FaceLayout& layout, Point clientOffset) noexcept;

// Where a window whose disc (in window coordinates) changes from `before` to
// `after` goes so that the disc keeps its centre: the new window corner.
// A centre between pixels stays within half a pixel.
Point KeepDiscCentre(Point windowCorner, const Rect& before, const Rect& after) noexcept;

// The least part of the disc's square, in pixels each way, that a monitor
// must show for a stored position to be kept.
inline constexpr std::int32_t MinShownSide = 30;

struct MonitorArea {
    Rect monitor;   // the whole monitor, virtual-screen coordinates
    Rect workArea;  // without taskbars
};

// Whether area shows at least MinShownSide x MinShownSide pixels of square.
bool ShowsEnoughOf(const Rect& square, const Rect& area);

// The window position (left, top) to use for a window stored at `stored`
// whose disc is discInWindow (ClockDiscBounds): unchanged
// when one monitor shows enough of the disc's square; otherwise moved the
// shortest way so that the whole disc lies in the work area of the monitor
// nearest to it. With no monitors at all the position is kept.
Point KeepDiscOnScreen(Point stored, const Rect& discInWindow, std::span<const MonitorArea> monitors);

// Where the program's other windows go when they are shown (fitting and
// centring themselves, FitInside and CentredIn, are in clockface/RectMath).

// The monitor a window belongs to: the one it overlaps most; overlapping
// none, the one nearest to its centre. Null when there are no monitors.
const MonitorArea* MonitorOf(const Rect& window, std::span<const MonitorArea> monitors);

// The gap left between a window placed beside the clock and the disc.
inline constexpr std::int32_t BesideGap = 8;

// A window covering keepClear (the clock's disc) moved beside it, wholly in
// area (the work area of the clock's monitor): to the side of the four
// where it has room that is nearest to where the window stands, centred on
// keepClear along that side and kept inside area. When no side has room,
// or the window does not cover keepClear, it is returned as it is.
Rect BesideClear(const Rect& window, const Rect& keepClear, const Rect& area, std::int32_t gap = BesideGap);

// A form about to show at `window`: fitted into its monitor's work area,
// and, when it then covers keepClear, moved beside it on keepClear's
// monitor.
Rect PlaceForm(const Rect& window, const Rect* keepClear, std::span<const MonitorArea> monitors);

}  // namespace vesper
