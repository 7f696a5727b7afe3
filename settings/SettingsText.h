// The text rules of the settings file: integers, colours and the file's path
// beside the executable. Pure functions on byte strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "clockface/Color.h"

namespace vesper {

// The integer rule: an optional "0x"/"0X" turned into "$" (texts longer than
// two characters), leading spaces, then a signed decimal number in 32-bit
// range or a "$", "x", "X", "0x", "0X" prefixed hexadecimal one taken as a
// 32-bit pattern, and nothing after the digits. nullopt when not accepted.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Decimal text, "-" for negatives, no sign, leading zeros or blanks otherwise.
std::string IntegerToString(std::int32_t value);

struct ColorName {
    std::string_view name;
    Color value;
};

// Every colour name in search order: sixteen standard colours, 25 system
// colours, clNone.
extern const std::array<ColorName, 42> kColorNames;

// A colour name (ASCII case ignored) or an integer by the rule above without
// its "0x" step; nullopt when it is neither.
std::optional<Color> TryStringToColor(std::string_view text);

// The colour's name, or "$" and eight upper-case hexadecimal digits.
std::string ColorToString(Color color);

// Equal when they differ at most in the case of the letters A to Z, as
// Windows matches profile names and colour names.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Keeps printable ASCII and well-formed UTF-8 as it is; any other byte
// becomes U+FFFD, so the result is safe in a UTF-8 message.
std::string SanitizeForMessage(std::string_view text);

}  // namespace vesper
