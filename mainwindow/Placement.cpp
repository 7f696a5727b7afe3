#include "mainwindow/Placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

Rect Offset(const Rect& r, Point p) {
    return Rect{r.left + p.x, r.top + p.y, r.right + p.x, r.bottom + p.y};
}

std::int32_t ClampAxis(std::int32_t start, std::int32_t length, std::int32_t lo, std::int32_t hi) {
    // The disc spans [start, start + length); fit it into [lo, hi).
    if (hi - lo < length) return lo;
    return std::clamp(start, lo, hi - length);
}
}  // namespace

Rect ClockDiscBounds(int dpi, Point clientOffset) noexcept {
    return Offset(FaceLayoutAt(dpi).Disc, clientOffset);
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
    const Rect& wa = nearest->workArea;
    const std::int32_t left = ClampAxis(disc.left, disc.Width(), wa.left, wa.right) - discInWindow.left;
    const std::int32_t top = ClampAxis(disc.top, disc.Height(), wa.top, wa.bottom) - discInWindow.top;
    return Point{left, top};
}

}  // namespace vesper
