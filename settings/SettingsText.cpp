#include "settings/SettingsText.h"

#include <cstdio>

#include "clockface/Utf8.h"
#include "settings/inifile_.h"

namespace vesper {

namespace {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Steps 2 to 4 of the integer rule.
std::optional<std::int32_t> ParseIntegerBody(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.remove_prefix(i);
    if (s.empty()) return std::nullopt;

    std::size_t prefix = 0;
    if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') {
        prefix = 1;
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        prefix = 2;
    }
    if (prefix != 0) {
        s.remove_prefix(prefix);
        if (s.empty()) return std::nullopt;
        std::uint64_t v = 0;
        for (char c : s) {
            int h = HexValue(c);
            if (h < 0) return std::nullopt;
            v = v * 16 + static_cast<unsigned>(h);
            if (v > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }

    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
}

constexpr Color Sys(int index) {
    return static_cast<Color>(0x80000000u + static_cast<unsigned>(index));
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::string replaced = "$";
        replaced.append(text.substr(2));
        return ParseIntegerBody(replaced);
    }
    return ParseIntegerBody(text);
}

std::string IntegerToString(std::int32_t value) {
    return std::to_string(value);
}

const std::array<ColorName, 42> kColorNames = {{
    {"clBlack", 0x000000},         {"clMaroon", 0x000080},        {"clGreen", 0x008000},
    {"clOlive", 0x008080},         {"clNavy", 0x800000},          {"clPurple", 0x800080},
    {"clTeal", 0x808000},          {"clGray", 0x808080},          {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},           {"clLime", 0x00FF00},          {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},          {"clFuchsia", 0xFF00FF},       {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},         {"clScrollBar", Sys(0)},       {"clBackground", Sys(1)},
    {"clActiveCaption", Sys(2)},   {"clInactiveCaption", Sys(3)}, {"clMenu", Sys(4)},
    {"clWindow", Sys(5)},          {"clWindowFrame", Sys(6)},     {"clMenuText", Sys(7)},
    {"clWindowText", Sys(8)},      {"clCaptionText", Sys(9)},     {"clActiveBorder", Sys(10)},
    {"clInactiveBorder", Sys(11)}, {"clAppWorkSpace", Sys(12)},   {"clHighlight", Sys(13)},
    {"clHighlightText", Sys(14)},  {"clBtnFace", Sys(15)},        {"clBtnShadow", Sys(16)},
    {"clGrayText", Sys(17)},       {"clBtnText", Sys(18)},        {"clInactiveCaptionText", Sys(19)},
    {"clBtnHighlight", Sys(20)},   {"cl3DDkShadow", Sys(21)},     {"cl3DLight", Sys(22)},
    {"clInfoText", Sys(23)},       {"clInfoBk", Sys(24)},         {"clNone", 0x1FFFFFFF},
}};

std::optional<Color> TryStringToColor(std::string_view text) {
    for (const ColorName& c : kColorNames)
        if (EqualsIgnoringAsciiCase(text, c.name)) return c.value;
    return ParseIntegerBody(text);
}

std::string ColorToString(Color color) {
    for (const ColorName& c : kColorNames)
        if (c.value == color) return std::string(c.name);
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(static_cast<std::uint32_t>(color)));
    return buf;
}

std::string SanitizeForMessage(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto [len, cp] = NextUtf8Char(text, i);
        const bool wellFormed = !(len == 1 && cp == 0xFFFD);
        // No control characters (C0, DEL, C1).
        if (wellFormed && cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

std::string SettingsPathFor(std::string_view exePath) {
    const std::size_t dot = exePath.find_last_of(".\\:");
    std::string out(exePath);
    if (dot != std::string_view::npos && exePath[dot] == '.') out.resize(dot);
    out += ".ini";
    return out;
}

}  // namespace vesper
