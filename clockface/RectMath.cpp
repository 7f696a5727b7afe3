#include "clockface/RectMath.h"

#include <algorithm>
#include <cstddef>

namespace vesper {

namespace {
// Halves rounded down, not towards zero: the same rounding on either side of
// the origin. Wide enough for the sum of two coordinates.
std::int32_t HalfDown(std::int64_t v) noexcept {
    return static_cast<std::int32_t>(v >= 0 ? v / 2 : -((-v + 1) / 2));
}
}  // namespace

Rect Offset(const Rect& r, Point by) noexcept {
    return Rect{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

Point CentreOf(const Rect& r) noexcept {
    return Point{HalfDown(std::int64_t{r.left} + r.right), HalfDown(std::int64_t{r.top} + r.bottom)};
}

std::int32_t CentredStart(std::int32_t lo, std::int32_t hi, std::int32_t length) noexcept {
    return HalfDown(std::int64_t{lo} + hi - length);
}

Rect CentredIn(const Rect& r, const Rect& area) noexcept {
    const std::int32_t left = CentredStart(area.left, area.right, r.Width());
    const std::int32_t top = CentredStart(area.top, area.bottom, r.Height());
    return Rect{left, top, left + r.Width(), top + r.Height()};
}

Rect FitInside(const Rect& window, const Rect& area) noexcept {
    const std::int32_t width = std::min(window.Width(), area.Width());
    const std::int32_t height = std::min(window.Height(), area.Height());
    const std::int32_t left = std::clamp(window.left, area.left, area.right - width);
    const std::int32_t top = std::clamp(window.top, area.top, area.bottom - height);
    return Rect{left, top, left + width, top + height};
}

std::optional<Rect> TakeChangedBounds(std::span<const std::uint32_t> now, std::span<std::uint32_t> shown,
                                      std::int32_t width) noexcept {
    if (width <= 0 || now.size() != shown.size()) return std::nullopt;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t rows = now.size() / w;
    std::int32_t top = -1, bottom = -1;
    std::size_t left = w, right = 0;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint32_t* a = now.data() + y * w;
        std::uint32_t* b = shown.data() + y * w;
        if (std::equal(a, a + w, b)) continue;
        if (top < 0) top = static_cast<std::int32_t>(y);
        bottom = static_cast<std::int32_t>(y) + 1;
        // Each row is searched only outside the columns already known to differ.
        std::size_t x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = std::min(left, x);
        std::size_t r = w;
        while (r > right && a[r - 1] == b[r - 1]) --r;
        right = std::max(right, r);
        std::copy(a, a + w, b);
    }
    if (top < 0) return std::nullopt;
    return Rect{static_cast<std::int32_t>(left), top, static_cast<std::int32_t>(right), bottom};
}

}  // namespace vesper
