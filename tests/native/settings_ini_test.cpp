// The INI reader and writer on texts: what reads as which value, and what a
// write changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/IniDocument.h"
#include "tests/support/settings_files.h"
#include "tests/support/settings_ini_round_trip.h"

namespace vesper {
namespace {

std::optional<std::string> Find(std::string_view text, std::string_view section, std::string_view key) {
    std::string v;
    if (!FindIniValue(text, section, key, &v)) return std::nullopt;
    return v;
}

TEST(SettingsIniRead, FindsValuesByTheFileRules) {
    const struct {
        const char* text;
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"[form]\r\ntome=255\r\n", "form", "tome", "255"},
        {"[form]\ntome=255\n", "form", "tome", "255"},
        {"[form]\ntome=255", "form", "tome", "255"},
        {"[FORM]\nTOME=7\n", "form", "tome", "7"},
        {"[form]\nColor=clRed\n", "form", "color", "clRed"},
        {"  [ form ]  \n  tome  =  12  \n", "form", "tome", "12"},
        {"[form]\ntome=\t12\t\n", "form", "tome", "12"},
        {"[form]\ntome=\n", "form", "tome", ""},
        {"[form]\ntome=\"12\"\n", "form", "tome", "12"},
        {"[form]\ntome='12'\n", "form", "tome", "12"},
        {"[form]\ntome=\"12'\n", "form", "tome", "\"12'"},
        {"[form]\ntome=a=b\n", "form", "tome", "a=b"},
        {"[form]\ntome=1\ntome=2\n", "form", "tome", "1"},
        {"[form]\n[mainform]\ntome=1\n", "form", "tome", std::nullopt},
        {"[form]\n[form]\ntome=1\n", "form", "tome", std::nullopt},  // only the first section counts
        {"tome=1\n[form]\n", "form", "tome", std::nullopt},          // before any section
        {"[form]\n;tome=1\n#tome=2\n", "form", "tome", std::nullopt},
        {"[form]\n  ; tome=1\n", "form", "tome", std::nullopt},
        {"[form\ntome=1\n", "form", "tome", std::nullopt},
        {"[form] trailing\ntome=1\n", "form", "tome", "1"},
        {"[form]\ntome 1\n", "form", "tome", std::nullopt},
        {"[form]\ntomes=1\n", "form", "tome", std::nullopt},
        {"\xEF\xBB\xBF[form]\r\ntome=5\r\n", "form", "tome", "5"},
        {"[form]\rtome=5\r", "form", "tome", "5"},  // a lone CR ends a line
        {"", "form", "tome", std::nullopt},
        {"[mainform]\r\ntop=-40\r\n[form]\r\ntome=1\r\n", "mainform", "top", "-40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(c.text, c.section, c.key), c.value) << "text: " << ::testing::PrintToString(c.text);
}

// The system's profile functions end a line at CR LF, at LF and at a lone
// CR, a CR inside a CR LF line included (their conformance tests read one
// file with CR LF and with CR alone and get the same values).
TEST(SettingsIniRead, LinesEndWhereTheProfileFunctionsEndThem) {
    const struct {
        const char* what;
        const char* text;
    } files[] = {
        {"CR LF",
         "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\nname5=b\r\n"},
        {"CR", "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\r[section2]\rname5=b\r"},
        {"LF", "[section1]\nname1=val1\nname2=\"val2\"\nname3\nname4=a\n[section2]\nname5=b\n"},
        {"CR, no last line end",
         "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\r[section2]\rname5=b"},
        {"mixed", "[section1]\nname1=val1\rname2=\"val2\"\r\nname3\n\rname4=a\r\r\n[section2]\n\nname5=b"},
        {"CR inside CR LF lines",
         "[section1]\r\nname1=val1\rname2=\"val2\"\r\nname3\rname4=a\r\n[section2]\rname5=b\r\n"},
    };
    const struct {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } reads[] = {
        {"section1", "name1", "val1"},       {"section1", "name2", "val2"},
        {"section1", "name3", std::nullopt}, {"section1", "name4", "a"},
        {"section1", "name5", std::nullopt}, {"section2", "name5", "b"},
        {"section2", "name1", std::nullopt},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        for (const auto& r : reads)
            EXPECT_EQ(Find(f.text, r.section, r.key), r.value) << r.section << "/" << r.key;
    }
    // A CR in what was read as one value ends it: the rest is a line of its own.
    EXPECT_EQ(Find("[form]\r\nColor=clBlack\rjunk=1\r\n", "form", "Color"), "clBlack");
    EXPECT_EQ(Find("[form]\r\nColor=clBlack\rjunk=1\r\n", "form", "junk"), "1");
    EXPECT_EQ(Find("[form]\r\ntome=12\r3\r\n", "form", "tome"), "12");
}

TEST(SettingsIniRead, ValueIsCutAt2047Characters) {
    const std::string longValue(100000, '7');
    const auto v = Find("[form]\nColor=" + longValue + "\n", "form", "Color");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, std::string(kMaxValueLength, '7'));
    EXPECT_EQ(kMaxValueLength, 2047u);
}

TEST(SettingsIniRead, NulBytesAreOrdinaryCharacters) {
    static constexpr char kText[] = "[form]\r\ntome=1\0002\r\nColor=\0\r\n";
    const std::string text(kText, sizeof kText - 1);
    EXPECT_EQ(Find(text, "form", "tome"), std::string("1\0002", 3));
    EXPECT_EQ(Find(text, "form", "Color"), std::string("\0", 1));
}

TEST(SettingsIniWrite, ChangesOrAddsExactlyOneLine) {
    const struct {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        // A new file is CR LF.
        {"", "form", "tome", "255", "[form]\r\ntome=255\r\n"},
        {"[form]\r\ntome=255\r\n", "form", "tome_zen", "1", "[form]\r\ntome=255\r\ntome_zen=1\r\n"},
        {"[form]\r\ntome=255\r\n", "mainform", "top", "0", "[form]\r\ntome=255\r\n[mainform]\r\ntop=0\r\n"},
        // Added lines end in CR LF whatever the file's own line ends; a last
        // line without one gets CR LF when a line follows it.
        {"[form]\ntome=255\n", "form", "Color", "clRed", "[form]\ntome=255\nColor=clRed\r\n"},
        {"[form]\ntome=255", "form", "Color", "clRed", "[form]\ntome=255\r\nColor=clRed\r\n"},
        {"[form]\r\ntome=255", "mainform", "top", "0", "[form]\r\ntome=255\r\n[mainform]\r\ntop=0\r\n"},
        {"[form]\ntome=12", "form", "tome", "255", "[form]\ntome=255"},
        {"[form]\rtome=255\r", "form", "Color", "clRed", "[form]\rtome=255\rColor=clRed\r\n"},
        {"[form]\rtome=255\r", "mainform", "top", "0", "[form]\rtome=255\r[mainform]\r\ntop=0\r\n"},
        {"[form]\rtome=255", "mainform", "top", "0", "[form]\rtome=255\r\n[mainform]\r\ntop=0\r\n"},
        // Replaced in place, its line end kept, key spelled as the program does.
        {"[form]\r\n TOME = 12 \r\nx=1\n", "form", "tome", "255", "[form]\r\ntome=255\r\nx=1\n"},
        {"[form]\ntome=\"12\"\n", "form", "tome", "255", "[form]\ntome=255\n"},
        {"[form]\rtome=12\rx=1\r", "form", "tome", "255", "[form]\rtome=255\rx=1\r"},
        // A CR inside a CR LF line ends the key's line: what follows it stays.
        {"[form]\r\nColor=clBlack\rjunk=1\r\n", "form", "Color", "clRed",
         "[form]\r\nColor=clRed\rjunk=1\r\n"},
        {"[form]\r\nColor=clBlack\rjunk=1\r\n", "form", "tome", "1",
         "[form]\r\nColor=clBlack\rjunk=1\r\ntome=1\r\n"},
        {"[form]\r\ntome=12\r3\r\n", "form", "tome", "255", "[form]\r\ntome=255\r3\r\n"},
        // A new key goes after the section's last non-blank line.
        {"[form]\ntome=1\n\n; mainform next\n\n[mainform]\ntop=0\n", "form", "Color", "clBlack",
         "[form]\ntome=1\n\n; mainform next\nColor=clBlack\r\n\n[mainform]\ntop=0\n"},
        {"[form]\n\n\n[mainform]\n", "form", "tome", "1", "[form]\ntome=1\r\n\n\n[mainform]\n"},
        {"[form]\rtome=1\r\r\r[mainform]\r", "form", "Color", "clBlack",
         "[form]\rtome=1\rColor=clBlack\r\n\r\r[mainform]\r"},
        // Only the first section of the name is touched.
        {"[form]\na=1\n[form]\ntome=5\n", "form", "tome", "6", "[form]\na=1\ntome=6\r\n[form]\ntome=5\n"},
        // Comments and unknown keys stay.
        {"; settings\n[other]\nk=v\n", "form", "tome", "1", "; settings\n[other]\nk=v\n[form]\r\ntome=1\r\n"},
        {"\xEF\xBB\xBF[form]\r\ntome=1\r\n", "form", "tome", "2", "\xEF\xBB\xBF[form]\r\ntome=2\r\n"},
    };
    for (const auto& c : cases) {
        const std::string after = SetIniValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << "before: " << ::testing::PrintToString(c.before);
        EXPECT_EQ(check::CheckIniWrite(c.before, after, c.section, c.key, c.value), "")
            << "before: " << ::testing::PrintToString(c.before);
    }
}

TEST(SettingsIniWrite, RefusesTextsThatWouldMakeOtherLines) {
    EXPECT_THROW(SetIniValue("", "form", "tome", "1\r\n[x]"), std::invalid_argument);
    EXPECT_THROW(SetIniValue("", "form", "to\nme", "1"), std::invalid_argument);
    EXPECT_THROW(SetIniValue("", "fo]rm", "tome", "1"), std::invalid_argument);
    EXPECT_THROW(SetIniValue("", "form", "to=me", "1"), std::invalid_argument);
}

using check::Utf16Le;

TEST(SettingsIniEncoding, Utf16FilesReadAsTextAndComeBackByteForByte) {
    const struct {
        const char* name;
        std::string bytes;
        IniEncoding encoding;
        std::string text;
    } cases[] = {
        {"ANSI", "[form]\r\n\x8D\x95=1\r\n", IniEncoding::Bytes, "[form]\r\n\x8D\x95=1\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[form]\n", IniEncoding::Bytes, "\xEF\xBB\xBF[form]\n"},
        {"a mark alone", "\xFF", IniEncoding::Bytes, "\xFF"},
        {"empty UTF-16", Utf16Le(u""), IniEncoding::Utf16Le, "\xEF\xBB\xBF"},
        {"UTF-16", Utf16Le(u"[form]\r\ntome=1\r\n"), IniEncoding::Utf16Le,
         "\xEF\xBB\xBF[form]\r\ntome=1\r\n"},
        {"Japanese comment", Utf16Le(u"; 時計\r\n"), IniEncoding::Utf16Le, "\xEF\xBB\xBF; 時計\r\n"},
        {"surrogate pair", Utf16Le(u"\U0001F570=\u00e9"), IniEncoding::Utf16Le,
         "\xEF\xBB\xBF\xF0\x9F\x95\xB0=\xC3\xA9"},
        {"unpaired surrogates", Utf16Le(std::u16string{u'\xDC00', u'x', u'\xD800'}), IniEncoding::Utf16Le,
         "\xEF\xBB\xBF\xED\xB0\x80x\xED\xA0\x80"},
        {"NUL and an odd last byte", Utf16Le(std::u16string{u'a', u'\0'}) + "\x41", IniEncoding::Utf16Le,
         std::string("\xEF\xBB\xBF"
                     "a\0",
                     5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IniText t = DecodeIniText(c.bytes);
        EXPECT_EQ(t.encoding, c.encoding);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(EncodeIniText(t), c.bytes);
    }
}

TEST(SettingsIniEncoding, WritesIntoAUtf16FileStayUtf16) {
    IniText t = DecodeIniText(Utf16Le(u"; 時計の設定\r\n[form]\r\ntome=128\r\n"));
    EXPECT_EQ(Find(t.text, "form", "tome"), "128");
    t.text = SetIniValue(t.text, "form", "tome", "255");
    t.text = SetIniValue(t.text, "mainform", "top", "-40");
    EXPECT_EQ(EncodeIniText(t), Utf16Le(u"; 時計の設定\r\n[form]\r\ntome=255\r\n[mainform]\r\ntop=-40\r\n"));
}

TEST(SettingsIniCheck, CatchesBrokenWrites) {
    // The round-trip check must fail for writes that lose or alter lines.
    const std::string before = "[form]\r\ntome=1\r\n; note\r\n";
    EXPECT_NE(check::CheckIniWrite(before, "[form]\r\ntome=2\r\n", "form", "tome", "2"), "");
    EXPECT_NE(check::CheckIniWrite(before, "[form]\r\ntome=2\r\n; Note\r\n", "form", "tome", "2"), "");
    EXPECT_NE(check::CheckIniWrite(before, "[form]\r\ntome=2\n; note\r\n", "form", "tome", "2"), "");
    EXPECT_NE(check::CheckIniWrite(before, "[form]\r\ntome=1\r\n; note\r\n", "form", "tome", "2"), "");
    EXPECT_NE(check::CheckIniWrite(before, "[form]\r\ntome=2\r\n; note\r\nx=1\r\n", "form", "tome", "2"), "");
    EXPECT_EQ(check::CheckIniWrite(before, "[form]\r\ntome=2\r\n; note\r\n", "form", "tome", "2"), "");
    // Lines that end in a lone CR count as lines; the program's own end in CR LF.
    const std::string cr = "[form]\rtome=1\rx=1\r";
    EXPECT_NE(check::CheckIniWrite(cr, "[form]\rtome=2\r", "form", "tome", "2"), "");
    EXPECT_NE(check::CheckIniWrite(cr, "[form]\rtome=2\r\nx=1\r", "form", "tome", "2"), "");
    EXPECT_NE(check::CheckIniWrite(cr, "[form]\rtome=1\rx=1\rColor=clRed\n", "form", "Color", "clRed"), "");
    EXPECT_NE(check::CheckIniWrite(cr, "[form]\rtome=1\rColor=clRed\rx=1\r", "form", "Color", "clRed"), "");
    EXPECT_EQ(check::CheckIniWrite(cr, "[form]\rtome=1\rx=1\rColor=clRed\r\n", "form", "Color", "clRed"), "");
    EXPECT_EQ(check::CheckIniWrite(cr, "[form]\rtome=2\rx=1\r", "form", "tome", "2"), "");
}

}  // namespace
}  // namespace vesper
