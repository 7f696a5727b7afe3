// Building a language's table at compile time: its texts in TextId order,
// checked complete, with their UTF-16 forms in one pool. Included by each
// language's file only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "texts/Texts.h"

namespace vesper::texts {

// A name (the product's, the maker's, a window's) is the same in every
// language: marked so, it is never translated (texts_table_test holds every
// table to it).
enum class Kind : bool { Words, Name };
inline constexpr Kind kName = Kind::Name;

struct Entry {
    TextId id;
    std::string_view utf8;
    Kind kind = Kind::Words;
};

// Every TextId once, in order, none empty. Fails to compile otherwise.
template <std::size_t N>
constexpr bool Complete(const Entry (&entries)[N]) {
    if (N != kTextCount) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (entries[i].id != static_cast<TextId>(i) || entries[i].utf8.empty()) return false;
    return true;
}

// The next code point of well-formed UTF-8 at s[i]; `i` moves past it. A
// malformed text stops the compilation (the throw is not a constant).
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    std::size_t more = 0;
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        more = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        more = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        more = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        throw "a text is not UTF-8";
    }
    for (; more > 0; --more) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) throw "a text is not UTF-8";
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw "a text is not UTF-8";
    return cp;
}

constexpr std::size_t Utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) units += DecodeUtf8(s, i) >= 0x10000 ? 2 : 1;
    return units;
}

// All texts' UTF-16 units with a NUL after each.
template <std::size_t N>
constexpr std::size_t PoolSize(const Entry (&entries)[N]) {
    std::size_t size = 0;
    for (const Entry& e : entries) size += Utf16Length(e.utf8) + 1;
    return size;
}

template <std::size_t Units>
struct Columns {
    std::array<std::string_view, kTextCount> utf8{};
    std::array<TextUnit, Units> utf16{};
    std::array<std::uint16_t, kTextCount + 1> starts{};
    std::array<bool, kTextCount> names{};
};

template <std::size_t Units, std::size_t N>
constexpr Columns<Units> MakeColumns(const Entry (&entries)[N]) {
    static_assert(Units < 0xFFFF, "the pool's offsets are 16 bits");
    Columns<Units> c;
    std::size_t at = 0;
    for (std::size_t t = 0; t < N; ++t) {
        c.utf8[t] = entries[t].utf8;
        c.names[t] = entries[t].kind == Kind::Name;
        c.starts[t] = static_cast<std::uint16_t>(at);
        const std::string_view s = entries[t].utf8;
        for (std::size_t i = 0; i < s.size();) {
            const char32_t cp = DecodeUtf8(s, i);
            if (cp >= 0x10000) {
                c.utf16[at++] = static_cast<TextUnit>(0xD800 + ((cp - 0x10000) >> 10));
                c.utf16[at++] = static_cast<TextUnit>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                c.utf16[at++] = static_cast<TextUnit>(cp);
            }
        }
        c.utf16[at++] = 0;
    }
    c.starts[N] = static_cast<std::uint16_t>(at);
    return c;
}

template <std::size_t Units>
constexpr TextTable TableOf(const Columns<Units>& c) {
    return TextTable{c.utf8.data(), c.utf16.data(), c.starts.data(), c.names.data()};
}

}  // namespace vesper::texts
