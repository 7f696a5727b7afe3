// The program's rectangles for Win32 and back: the one place the two meet,
// so window code hands RECTs to the portable arithmetic (clockface/RectMath)
// and the placement rules without copying edges by hand.
#pragma once

#include <windows.h>

#include "clockface/Geometry.h"

namespace vesper::win {

inline Rect ToRect(const RECT& r) noexcept {
    return Rect{r.left, r.top, r.right, r.bottom};
}

inline RECT ToRECT(const Rect& r) noexcept {
    return RECT{r.left, r.top, r.right, r.bottom};
}

}  // namespace vesper::win
