// The language packs: which language a display language and the settings
// file's lang key choose, every table well formed and complete with the
// same names and access letters as the Japanese, English free of Japanese,
// and a Japanese display language keeping today's table and font.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "texts/Language.h"
#include "texts/Texts.h"

namespace vesper {
namespace {

std::string_view Text(const TextTable& t, std::size_t i) {
    return t.utf8[i];
}

std::basic_string_view<TextUnit> Units(const TextTable& t, std::size_t i) {
    return {t.utf16 + t.utf16Starts[i],
            static_cast<std::size_t>(t.utf16Starts[i + 1] - t.utf16Starts[i] - 1)};
}

std::u32string CodePoints(std::string_view utf8) {
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    std::string in(utf8), out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    std::u32string cps;
    for (std::size_t i = 0; i + 3 < out.size(); i += 4)
        cps += static_cast<char32_t>(
            static_cast<unsigned char>(out[i]) | static_cast<unsigned char>(out[i + 1]) << 8 |
            static_cast<unsigned char>(out[i + 2]) << 16 | static_cast<unsigned char>(out[i + 3]) << 24);
    return cps;
}

bool CanShowInCp932(std::string_view utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string in(utf8), out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    return rc != static_cast<size_t>(-1) && srcLeft == 0;
}

std::size_t Cp932Bytes(std::string_view utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string in(utf8), out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    return out.size() - dstLeft;
}

// The letter after the first lone "&", lower case; 0 for none.
char AccessLetter(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = text[i + 1];
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return 0;
}

bool IsJapaneseScript(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

class EveryTable : public testing::TestWithParam<Language> {
protected:
    const TextTable& table = PackFor(GetParam()).texts();
};

TEST_P(EveryTable, EachTextIsItsUtf16FormAndShowsInCodePage932) {
    for (std::size_t i = 0; i < kTextCount; ++i) {
        SCOPED_TRACE(Text(table, i));
        EXPECT_FALSE(Text(table, i).empty());
        const std::u32string cps = CodePoints(Text(table, i));
        std::u32string fromUnits;
        const auto units = Units(table, i);
        for (std::size_t u = 0; u < units.size(); ++u) {
            const char32_t unit = units[u];
            if (unit >= 0xD800 && unit < 0xDC00 && u + 1 < units.size())
                fromUnits += 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(units[++u]) - 0xDC00);
            else
                fromUnits += unit;
        }
        EXPECT_EQ(fromUnits, cps);
        EXPECT_EQ(units.data()[units.size()], 0);
        EXPECT_TRUE(CanShowInCp932(Text(table, i)));
    }
}

TEST_P(EveryTable, NamesAndAccessLettersAreTheJapaneseOnes) {
    const TextTable& japanese = JapaneseTexts();
    for (std::size_t i = 0; i < kTextCount; ++i) {
        SCOPED_TRACE(Text(japanese, i));
        EXPECT_EQ(table.names[i], japanese.names[i]);
        if (japanese.names[i]) {
            EXPECT_EQ(Text(table, i), Text(japanese, i));
        }
        EXPECT_EQ(AccessLetter(Text(table, i)), AccessLetter(Text(japanese, i))) << Text(table, i);
    }
    // The product's and the windows' names are marked.
    for (TextId name : {TextId::ApplicationTitle, TextId::ClockWindowText, TextId::InfoCaption})
        EXPECT_TRUE(table.names[static_cast<std::size_t>(name)]);
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryTable, testing::Values(Language::Japanese, Language::English));

TEST(EnglishTexts, HoldNoJapaneseAndKeepTheDesignsAccessLetters) {
    const TextTable& english = EnglishTexts();
    for (std::size_t i = 0; i < kTextCount; ++i)
        for (char32_t c : CodePoints(Text(english, i)))
            EXPECT_FALSE(IsJapaneseScript(c))
                << Text(english, i) << " U+" << std::hex << static_cast<unsigned>(c);
    const struct {
        TextId id;
        char letter;
    } letters[] = {
        {TextId::MenuSettings, 's'},        {TextId::MenuColour, 'c'},       {TextId::MenuSize, 'z'},
        {TextId::MenuShowHide, 'h'},        {TextId::MenuVersion, 'v'},      {TextId::MenuExit, 'x'},
        {TextId::AskTimeServer, 'n'},       {TextId::AskAutomatically, 'a'}, {TextId::StartWithWindows, 'w'},
        {TextId::StayOutOfFullScreen, 'g'}, {TextId::ResetSeconds, 'b'},     {TextId::ResetMinutes, 'f'},
        {TextId::ResetHours, 'j'},
    };
    for (const auto& l : letters)
        EXPECT_EQ(AccessLetter(Text(english, static_cast<std::size_t>(l.id))), l.letter)
            << Text(english, static_cast<std::size_t>(l.id));
}

TEST(LanguageChoice, DisplayLanguageChoosesUnlessTheFileNamesOne) {
    const struct {
        std::optional<Language> named;
        std::uint16_t display;
        Language chosen;
    } cases[] = {
        {std::nullopt, 0x0411, Language::Japanese},  // ja-JP
        {std::nullopt, 0x0011, Language::Japanese},  // Japanese, no sublanguage
        {std::nullopt, 0x0409, Language::English},   // en-US
        {std::nullopt, 0x0809, Language::English},   // en-GB
        {std::nullopt, 0x0804, Language::English},   // zh-CN: no table of its own
        {std::nullopt, 0x0412, Language::English},   // ko-KR
        {std::nullopt, 0x0407, Language::English},   // de-DE
        {std::nullopt, 0x0000, Language::English},   // LANG_NEUTRAL
        {std::nullopt, 0x0C11, Language::Japanese},  // a sublanguage Windows does not define: still Japanese
        {Language::English, 0x0411, Language::English}, {Language::Japanese, 0x0409, Language::Japanese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(ChooseLanguage(c.named, c.display), c.chosen);
    }
}

TEST(LanguageChoice, TheKeyNamesJaOrEnOnly) {
    const struct {
        const char* text;
        std::optional<Language> named;
    } cases[] = {
        {"ja", Language::Japanese}, {"JA", Language::Japanese}, {" en\t", Language::English},
        {"En", Language::English},  {"en-US", std::nullopt},    {"english", std::nullopt},
        {"jp", std::nullopt},       {"", std::nullopt},         {"e", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageNamed(c.text), c.named) << c.text;
}

class ChosenPackTest : public testing::Test {
protected:
    ~ChosenPackTest() override { UseLanguage(Language::Japanese); }
};

TEST_F(ChosenPackTest, APackIsItsTextsAndItsDialogFont) {
    UseLanguage(ChooseLanguage(std::nullopt, 0x0409));
    EXPECT_EQ(&ChosenPack(), &PackFor(Language::English));
    EXPECT_EQ(Utf8Text(TextId::MenuExit), "E&xit Vesperdial");
    EXPECT_EQ(Fill(TextId::WaitSeconds, {"9"}), "wait 9 s more");
    EXPECT_TRUE(ChosenPack().dialogFont.face.empty());  // the system's message font

    // A Japanese display language: today's table itself and today's font.
    UseLanguage(ChooseLanguage(std::nullopt, 0x0411));
    EXPECT_EQ(ChosenPack().texts().utf8, JapaneseTexts().utf8);
    EXPECT_EQ(Utf8Text(TextId::MenuExit), "Vesperdialの終了(&X)");
    EXPECT_EQ(ChosenPack().dialogFont.face, u"ＭＳ Ｐゴシック");
    EXPECT_EQ(ChosenPack().dialogFont.charSet, 128);  // SHIFTJIS_CHARSET
}

TEST_F(ChosenPackTest, TheLongestTrayTipHoldsInATipsBytesInEachLanguage) {
    for (Language language : {Language::Japanese, Language::English}) {
        UseLanguage(language);
        for (TextId weekday :
             {TextId::WeekdaySunday, TextId::WeekdayMonday, TextId::WeekdayTuesday, TextId::WeekdayWednesday,
              TextId::WeekdayThursday, TextId::WeekdayFriday, TextId::WeekdaySaturday}) {
            const std::string tip =
                Fill(TextId::TrayTipNow,
                     {Fill(TextId::ClockNameTime, {"23", "59"}),
                      Fill(TextId::TrayTipDate, {"12", "31", Utf8Text(weekday)}), Utf8Text(TextId::TrayTip)});
            EXPECT_LE(Cp932Bytes(tip), 63u) << tip;  // a tray tip's 64 bytes, its NUL one of them
        }
    }
}

}  // namespace
}  // namespace vesper
