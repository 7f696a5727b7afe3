// Arithmetic on pixel rectangles that holds for any window: moving, centring,
// fitting into an area, the bounds of what changed in a picture. Beside Rect
// in the portable core, so the Win32 layer can use it as well as the rules
// of where the clock's windows go (placement/Placement).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "clockface/Geometry.h"

namespace vesper {

// r moved by `by`.
Rect Offset(const Rect& r, Point by) noexcept;

// The middle of r, (left + right) / 2 and (top + bottom) / 2 rounded down.
Point CentreOf(const Rect& r) noexcept;

// Where a span of `length` centred on [lo, hi) starts. When the two middles
// cannot meet (an odd difference) the span stands half a pixel before,
// whichever of the two is longer, and rounds alike wherever it stands: a
// layout moved onto a monitor at negative coordinates moves as a whole.
std::int32_t CentredStart(std::int32_t lo, std::int32_t hi, std::int32_t length) noexcept;

// r, its size kept, centred on area both ways (CentredStart).
Rect CentredIn(const Rect& r, const Rect& area) noexcept;

// The window wholly inside area: no wider and no taller than it, then moved
// the shortest way in. A window inside already is returned as it is.
Rect FitInside(const Rect& window, const Rect& area) noexcept;

// The smallest rectangle holding every pixel where `now` differs from
// `shown`, two pictures of the same size, `width` pixels a row; the rows that
// differ are copied into `shown` on the way. Nothing when no pixel differs.
std::optional<Rect> TakeChangedBounds(std::span<const std::uint32_t> now, std::span<std::uint32_t> shown,
                                      std::int32_t width) noexcept;

}  // namespace vesper
