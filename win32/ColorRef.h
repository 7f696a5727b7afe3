// The program's colours for GDI.
#pragma once

#include <windows.h>

#include <cstdint>

#include "clockface/Color.h"

namespace vesper::win {

// A colour as RGB: system colours ($80000000 + index) give their current value.
inline COLORREF ColorToRGB(Color color) noexcept {
    if (IsSystemColor(color))
        return ::GetSysColor(static_cast<int>(static_cast<std::uint32_t>(color) & 0xFF));
    return static_cast<COLORREF>(color) & 0x00FFFFFF;
}

}  // namespace vesper::win
