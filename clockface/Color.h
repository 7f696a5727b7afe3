// Colour values as the settings file and the drawing code see them.
#pragma once

#include <cstdint>

namespace vesper {

// $00BBGGRR for an explicit colour, or $80000000 + index for a system colour.
using Color = std::int32_t;

constexpr Color clBlack = 0x000000;
constexpr Color clRed = 0x0000FF;
constexpr Color clLime = 0x00FF00;
constexpr Color clNavy = 0x800000;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clBtnFace = static_cast<Color>(0x8000000F);
constexpr Color clWindowText = static_cast<Color>(0x80000008);

// Pure white is the window's colour key; anything meant to stay visible on
// the keyed face uses this one step darker instead.
constexpr Color KeySafeWhite = 0xFFFFFE;

constexpr bool IsSystemColor(Color c) {
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0x80000000u;
}

}  // namespace vesper
