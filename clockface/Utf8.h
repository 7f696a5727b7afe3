// Reading UTF-8 one character at a time, shared by the tray tip's byte count
// and the settings' message texts.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace vesper {

// Length of the UTF-8 sequence starting at s[i] and its code point. A byte
// that starts no well-formed sequence (shortest form, no surrogates, at most
// U+10FFFF) counts as one character on its own: {1, U+FFFD}.
inline std::pair<std::size_t, char32_t> NextUtf8Char(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {1, b0};
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {1, 0xFFFD};
    }
    if (i + len > s.size()) return {1, 0xFFFD};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {1, 0xFFFD};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {1, 0xFFFD};
    return {len, cp};
}

}  // namespace vesper
