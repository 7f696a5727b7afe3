// The integer, colour and path rules of the settings file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/SettingsText.h"
#include "settings/inifile_.h"

namespace vesper {
namespace {

// One text and the number it must give. nullopt stands for a refused text, which keeps "abc" apart
// from "0", a text that really reads as 0.
struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> value;
};

TEST(SettingsIntegerRule, AcceptsExactlyTheRuleTexts) {
    // Hex digits need a prefix: "0x", "x" or "$". They are read as a 32-bit pattern, so $FFFFFFFF
    // gives -1, while decimal 2147483648 is refused as out of range. Leading zeros don't count
    // towards the size, so the eleven digits of $0000000001F still give 31. A sign goes with
    // decimal only, and spaces may lead but not trail.
    const IntegerCase cases[] = {
        {"255", 255},
        {"0", 0},
        {"-0", 0},
        {"+40", 40},
        {"-40", -40},
        {"00012", 12},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$1f", 31},
        {"$1F", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"$FFFFFFFF", -1},
        {"0xFFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$0000000001F", 31},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"   12", 12},
        {" -40", -40},
        {" $1F", 31},
        {" 0x1F", 31},
        // Not accepted: the key's default applies.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"\t12", std::nullopt},
        {"12345678901", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"-$1F", std::nullopt},
        {"+$1F", std::nullopt},
        {"-0x1F", std::nullopt},
        {"+x1F", std::nullopt},
        {"$-1", std::nullopt},
        {"0x", std::nullopt},
        {"0X", std::nullopt},
        {"$", std::nullopt},
        {"x", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"0x0x1", std::nullopt},
        {"$1G", std::nullopt},
        {"1.5", std::nullopt},
        {"\xEF\xBC\x91", std::nullopt},  // a full-width digit
    };
    // The quotes in the message make leading and trailing spaces visible when a case fails.
    for (const IntegerCase& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << "text: '" << c.text << "'";
}

TEST(SettingsIntegerRule, NulByteEndsNothingEarly) {
    // The length is given because a string made from the bare literal would stop at the NUL and
    // hold "12", which is a valid text.
    EXPECT_EQ(ParseInteger(std::string("12\0", 3)), std::nullopt);
    // The literal is in two pieces because "\012" in one piece would be a single octal escape, a
    // line feed, and not a NUL followed by two digits.
    EXPECT_EQ(ParseInteger(std::string("\0"
                                       "12",
                                       3)),
              std::nullopt);
}

TEST(SettingsIntegerRule, WritesPlainDecimal) {
    EXPECT_EQ(IntegerToString(255), "255");
    EXPECT_EQ(IntegerToString(-40), "-40");
    EXPECT_EQ(IntegerToString(0), "0");
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first and
    // then writes the digits would go wrong here.
    EXPECT_EQ(IntegerToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntegerToString(INT32_MAX), "2147483647");
}

// A name and its 32-bit value, with red in the lowest byte: clRed is 0x000000FF and clBlue
// 0x00FF0000. The value is unsigned so that entries from 0x80000000 up fit in the braces without
// narrowing.
struct NamedColor {
    const char* name;
    std::uint32_t value;
};

// The names in search order, as the file format defines them.
constexpr NamedColor kExpectedNames[] = {
    {"clBlack", 0x00000000},         {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},         {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},          {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},          {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},        {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},          {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},          {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},          {"clWhite", 0x00FFFFFF},
    {"clScrollBar", 0x80000000},     {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002}, {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},          {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},   {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},  {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},  {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E}, {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},     {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},       {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},  {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},       {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},        {"clNone", 0x1FFFFFFF},
};

// Works on its own copy and moves only A to Z, by 32 ('A' is 65, 'a' is 97), so the result doesn't
// depend on the locale.
std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The reverse of AsciiLower: only a to z move, so digits as in "cl3DLight" stay as they are.
std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

TEST(SettingsColorRule, AllFortyTwoNamesBothWays) {
    ASSERT_EQ(std::size(kExpectedNames), 42u);
    // Both counts are asserted, not just expected, because the loop indexes the two tables with
    // the same i and would run past the end of a shorter one.
    ASSERT_EQ(kColorNames.size(), 42u);
    for (std::size_t i = 0; i < std::size(kExpectedNames); ++i) {
        const NamedColor& n = kExpectedNames[i];
        const Color value = static_cast<Color>(n.value);
        // Compares by position, so an entry moved within kColorNames fails even when its name and
        // value are right.
        EXPECT_EQ(kColorNames[i].name, n.name) << i;
        // Holds for the whole table only because no two names share a value; a second name for one
        // colour could never be written back.
        EXPECT_EQ(ColorToString(value), n.name);
        EXPECT_EQ(TryStringToColor(n.name), value) << n.name;
        EXPECT_EQ(TryStringToColor(AsciiLower(n.name)), value) << n.name;
        EXPECT_EQ(TryStringToColor(AsciiUpper(n.name)), value) << n.name;
    }
}

// The two readings treat spaces differently: " 255" passes because an integer may have leading
// spaces, but " clRed" fails because a name must match whole. "-1" is taken as its 32-bit pattern,
// 0xFFFFFFFF.
TEST(SettingsColorRule, ReadsNamesAndIntegers) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"clred", 0x0000FF},
        {"CLRED", 0x0000FF},
        {"255", 0x0000FF},
        {"$000000FF", 0x0000FF},
        {"$00FFFFFE", 0xFFFFFE},
        {"$FFFFFE", 0xFFFFFE},
        {"clBtnFace", 0x8000000F},
        {"0x1F", 0x1F},
        {" 255", 0x0000FF},
        {"-1", 0xFFFFFFFF},
        {"$80000018", 0x80000018},
        // Neither a name nor an integer.
        {"Black", std::nullopt},
        {"", std::nullopt},
        {"clRed ", std::nullopt},
        {" clRed", std::nullopt},
        {"cl Red", std::nullopt},
        {"12abc", std::nullopt},
        {"-$1", std::nullopt},
        {"\xE8\xB5\xA4", std::nullopt},  // "red" in Japanese
    };
    for (const auto& c : cases) {
        // A refusal stays nullopt; a number gets the same cast to Color as the name table's
        // values.
        const std::optional<Color> expected =
            c.value ? std::optional<Color>(static_cast<Color>(*c.value)) : std::nullopt;
        EXPECT_EQ(TryStringToColor(c.text), expected) << "text: '" << c.text << "'";
    }
}

// A value without a name is written as "$" and eight upper-case digits, padded with zeros.
// 0x80000019 is one past clInfoBk, the last of the 0x800000xx names, so it comes out as hex.
TEST(SettingsColorRule, WritesNameOrEightHexDigits) {
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0x0000FF, "clRed"},       {0xFFFFFE, "$00FFFFFE"},   {0xFFFFFF, "clWhite"},
        {0x563412, "$00563412"},  // red 18, green 52, blue 86
        {0x000001, "$00000001"},   {0x8000000F, "clBtnFace"}, {0x80000019, "$80000019"},
        {0xFFFFFFFF, "$FFFFFFFF"}, {0x1FFFFFFF, "clNone"},    {0x02000000, "$02000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToString(static_cast<Color>(c.value)), c.text);
        // Each written form must also read back to the same value, or saving and loading would
        // change a colour.
        EXPECT_EQ(TryStringToColor(c.text), static_cast<Color>(c.value)) << c.text;
    }
}

// The first text may change form, but what is written must then stay put. "0x80" is 128 and is
// written as "clMaroon", " 16711680" as "clBlue" and "x1" as "$00000001"; a second pass gives the
// same text again.
TEST(SettingsColorRule, TextThroughColorAndBackIsStable) {
    for (const char* text : {"clred", "255", "$00FFFFFE", "clBtnFace", "0x80", "x1", " 16711680"}) {
        const std::optional<Color> first = TryStringToColor(text);
        // Stops the test here on a refusal, since the next line dereferences the optional.
        ASSERT_TRUE(first) << text;
        const std::string written = ColorToString(*first);
        EXPECT_EQ(TryStringToColor(written), first) << text;
        EXPECT_EQ(ColorToString(*TryStringToColor(written)), written) << text;
    }
}

// Only a dot after the last backslash or colon starts an extension. In "D:x.y:z" the dot comes
// before the last colon, so ".ini" is appended; in "clock." the lone dot is replaced, so no second
// one appears.
TEST(SettingsPathRule, ReplacesTheLastExtension) {
    const struct {
        const char* exe;
        const char* ini;
    } cases[] = {
        {"C:\\Program Files\\clock.exe", "C:\\Program Files\\clock.ini"},
        {"C:\\tools\\clock.tar.exe", "C:\\tools\\clock.tar.ini"},
        {"C:\\my.tools\\clock", "C:\\my.tools\\clock.ini"},
        {"C:clock", "C:clock.ini"},
        {"D:x.y:z", "D:x.y:z.ini"},
        {"C:\\tools\\clock.", "C:\\tools\\clock.ini"},
        {"C:\\tools\\.exe", "C:\\tools\\.ini"},
        {"clock.exe", "clock.ini"},
        {"clock", "clock.ini"},
        {"", ".ini"},
        {"\\\\?\\C:\\a\\clock.EXE", "\\\\?\\C:\\a\\clock.ini"},
        {"\\\\server\\share.d\\clock", "\\\\server\\share.d\\clock.ini"},
        // Japanese folder and file names: "表" is 0x95 0x5C in code page 932,
        // whose second byte looks like "\" there but not in UTF-8.
        {"C:\\表.d\\時計", "C:\\表.d\\時計.ini"},
        {"C:\\ツール\\とけい.exe", "C:\\ツール\\とけい.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsPathFor(c.exe), c.ini) << c.exe;
}

// Every byte that isn't part of valid UTF-8 becomes its own U+FFFD (EF BF BD), so two stray bytes
// give two marks. A NUL byte is replaced as well, although it is valid UTF-8.
TEST(SettingsMessageText, KeepsUtf8AndReplacesOtherBytes) {
    EXPECT_EQ(SanitizeForMessage("Black"), "Black");
    EXPECT_EQ(SanitizeForMessage("黒"), "黒");
    EXPECT_EQ(SanitizeForMessage("\x8D\x95"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // "黒" in code page 932
    // The expected text is split before "b" because a hex escape takes every hex digit that
    // follows, and "\xBDb" would be read as one number.
    EXPECT_EQ(SanitizeForMessage(std::string("a\0b", 3)),
              "a\xEF\xBF\xBD"
              "b");
    // ED A0 80 has the shape of a three-byte character but encodes U+D800, which UTF-8 doesn't
    // allow, so all three bytes are replaced singly.
    EXPECT_EQ(SanitizeForMessage("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
    EXPECT_EQ(SanitizeForMessage("\xE3\x81"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // cut short
}

}  // namespace
}  // namespace vesper
