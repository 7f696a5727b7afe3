#include "placement/Placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "clockface/DialGeometry.h"

namespace vesper {

namespace {
// Doubled coordinates keep the disc's half-pixel centre exact.
std::int64_t DistanceSquared2(const Rect& disc, const Rect& area) {
    const std::int64_t cx = std::int64_t{disc.left} + disc.right;  // 2 * centre
    const std::int64_t cy = std::int64_t{disc.top} + disc.bottom;
    // Pixel (x, y) covers [x, x+1); the nearest point of the area's pixels.
    const std::int64_t nx =
        std::clamp<std::int64_t>(cx, 2 * std::int64_t{area.left} + 1, 2 * std::int64_t{area.right} - 1);
    const std::int64_t ny =
        std::clamp<std::int64_t>(cy, 2 * std::int64_t{area.top} + 1, 2 * std::int64_t{area.bottom} - 1);
    return (cx - nx) * (cx - nx) + (cy - ny) * (cy - ny);
}

}  // namespace

Rect ClockDiscBounds(const FaceLayout& layout, Point clientOffset) noexcept {
    return Offset(layout.Disc, clientOffset);
}

Point KeepDiscCentre(Point windowCorner, const Rect& before, const Rect& after) noexcept {
    // Doubled, so a disc of odd width keeps its half-pixel centre exactly
    // where the arithmetic allows; the rest rounds towards the top left.
    const std::int64_t dx2 =
        (std::int64_t{before.left} + before.right) - (std::int64_t{after.left} + after.right);
    const std::int64_t dy2 =
        (std::int64_t{before.top} + before.bottom) - (std::int64_t{after.top} + after.bottom);
    auto half = [](std::int64_t v) { return static_cast<std::int32_t>(v >= 0 ? v / 2 : -((-v + 1) / 2)); };
    return Point{windowCorner.x + half(dx2), windowCorner.y + half(dy2)};
}

bool ShowsEnoughOf(const Rect& square, const Rect& area) {
    const std::int64_t width =
        std::int64_t{std::min(square.right, area.right)} - std::max(square.left, area.left);
    const std::int64_t height =
        std::int64_t{std::min(square.bottom, area.bottom)} - std::max(square.top, area.top);
    return width >= MinShownSide && height >= MinShownSide;
}

Point KeepDiscOnScreen(Point stored, const Rect& discInWindow, std::span<const MonitorArea> monitors) {
    if (monitors.empty()) return stored;
    const Rect disc = Offset(discInWindow, stored);
    for (const MonitorArea& m : monitors)
        if (ShowsEnoughOf(disc, m.monitor)) return stored;
    const MonitorArea* nearest = &monitors.front();
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const MonitorArea& m : monitors) {
        std::int64_t d = DistanceSquared2(disc, m.monitor);
        if (d < best) {
            best = d;
            nearest = &m;
        }
    }
    // A disc larger than the work area keeps its top-left corner there, as
    // the fitted rectangle starts.
    const Rect fitted = FitInside(disc, nearest->workArea);
    return Point{fitted.left - discInWindow.left, fitted.top - discInWindow.top};
}

namespace {
std::int64_t OverlapArea(const Rect& a, const Rect& b) {
    const std::int64_t w = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const std::int64_t h = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

Rect Moved(const Rect& r, std::int32_t left, std::int32_t top) {
    return Rect{left, top, left + r.Width(), top + r.Height()};
}
}  // namespace

const MonitorArea* MonitorOf(const Rect& window, std::span<const MonitorArea> monitors) {
    const MonitorArea* best = nullptr;
    std::int64_t most = 0;
    for (const MonitorArea& m : monitors) {
        const std::int64_t overlap = OverlapArea(window, m.monitor);
        if (overlap > most) {
            most = overlap;
            best = &m;
        }
    }
    if (best) return best;
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    for (const MonitorArea& m : monitors) {
        const std::int64_t d = DistanceSquared2(window, m.monitor);
        if (d < nearest) {
            nearest = d;
            best = &m;
        }
    }
    return best;
}

Rect BesideClear(const Rect& window, const Rect& keepClear, const Rect& area, std::int32_t gap) {
    if (OverlapArea(window, keepClear) == 0) return window;
    const std::int32_t w = window.Width();
    const std::int32_t h = window.Height();
    if (w > area.Width() || h > area.Height()) return window;
    const std::int64_t g = gap;
    std::optional<Rect> best;
    std::int64_t bestMove = 0;
    auto consider = [&](bool room, std::int64_t left, std::int64_t top) {
        if (!room) return;
        const Rect r = Moved(window, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top));
        const std::int64_t dx = std::int64_t{r.left} - window.left;
        const std::int64_t dy = std::int64_t{r.top} - window.top;
        const std::int64_t move = dx * dx + dy * dy;
        if (!best || move < bestMove) {
            best = r;
            bestMove = move;
        }
    };
    // Centred on keepClear along the side it goes to, kept inside area (it is
    // no larger than area, so fitting only moves it).
    const Rect along = FitInside(CentredIn(window, keepClear), area);
    const std::int32_t alongY = along.top;
    const std::int32_t alongX = along.left;
    // Right, left, below, above: each only where the whole window fits
    // between the disc (and the gap) and the work area's edge.
    consider(std::int64_t{area.right} - keepClear.right - g >= w, keepClear.right + g, alongY);
    consider(std::int64_t{keepClear.left} - g - area.left >= w, keepClear.left - g - w, alongY);
    consider(std::int64_t{area.bottom} - keepClear.bottom - g >= h, alongX, keepClear.bottom + g);
    consider(std::int64_t{keepClear.top} - g - area.top >= h, alongX, keepClear.top - g - h);
    return best ? *best : window;
}

Rect PlaceForm(const Rect& window, const Rect* keepClear, std::span<const MonitorArea> monitors) {
    Rect placed = window;
    if (const MonitorArea* own = MonitorOf(window, monitors)) placed = FitInside(window, own->workArea);
    if (keepClear)
        if (const MonitorArea* clock = MonitorOf(*keepClear, monitors))
            placed = BesideClear(placed, *keepClear, clock->workArea);
    return placed;
}

}  // namespace vesper
