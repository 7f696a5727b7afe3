// The texts table: each text's UTF-16 form is its UTF-8 one, every text can
// be shown by a code-page-932 program, fill-ins go where the pattern puts
// them, and another language's table chosen at start is what every lookup
// and every error report then reads.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <string>

#include "texts/Texts.h"

namespace vesper {
namespace {

std::string Convert(std::string_view utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(no iconv)";
    std::string in(utf8), out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || srcLeft != 0) return "(no form)";
    out.resize(out.size() - dstLeft);
    return out;
}

TextId Nth(std::size_t i) {
    return static_cast<TextId>(i);
}

TEST(Texts, EachUtf16FormIsItsUtf8TextAndEndsInANul) {
    for (std::size_t i = 0; i < kTextCount; ++i) {
        SCOPED_TRACE(i);
        const std::string_view utf8 = Utf8Text(Nth(i));
        const auto utf16 = Utf16Text(Nth(i));
        EXPECT_FALSE(utf8.empty());
        std::string bytes;
        for (const TextUnit unit : utf16) {
            bytes += static_cast<char>(static_cast<unsigned>(unit) & 0xFF);
            bytes += static_cast<char>(static_cast<unsigned>(unit) >> 8);
        }
        EXPECT_EQ(bytes, Convert(utf8, "UTF-16LE")) << utf8;
        EXPECT_EQ(utf16.data()[utf16.size()], 0) << utf8;
    }
}

TEST(Texts, EveryTextHasACodePage932Form) {
    for (std::size_t i = 0; i < kTextCount; ++i)
        EXPECT_NE(Convert(Utf8Text(Nth(i)), "CP932"), "(no form)") << Utf8Text(Nth(i));
}

TEST(Texts, FillInsGoWhereThePatternPutsThem) {
    // Patterns of the table itself: server first, then what it said.
    EXPECT_EQ(Fill(TextId::ServerSays, {"a.example", "b"}), "a.example: b");
    EXPECT_EQ(Fill(TextId::Answered, {"s", "+1.000秒", "12", "7"}), "s から +1.000秒 (往復 12 ms, 誤差 ±7 ms)");
    // A fill-in that is missing leaves nothing; one too many is not shown;
    // a fill-in's own %1 is not read again.
    EXPECT_EQ(Fill(TextId::ServerSays, {"a"}), "a: ");
    EXPECT_EQ(Fill(TextId::ServerSays, {"a", "b", "c"}), "a: b");
    EXPECT_EQ(Fill(TextId::ServerSays, {"%2", "x"}), "%2: x");
    // Texts without fill-ins come back as they are, a % before anything but
    // a digit included.
    EXPECT_EQ(Fill(TextId::MenuSettings, {"x"}), Utf8Text(TextId::MenuSettings));
    EXPECT_EQ(Fill(TextId::ColourNotInteger, std::vector<std::string>{"黒"}), "'黒' は整数ではありません");
}

// A made-up second language: every text "T<n>", the wait pattern with its
// fill-in in another place.
struct OtherLanguage {
    std::array<std::string, kTextCount> words;
    std::array<std::string_view, kTextCount> utf8;
    std::array<std::uint16_t, kTextCount + 1> starts{};
    std::basic_string<TextUnit> units;
    OtherLanguage() {
        for (std::size_t i = 0; i < kTextCount; ++i) words[i] = "T" + std::to_string(i);
        words[static_cast<std::size_t>(TextId::WaitSeconds)] = "wait %1 s";
        words[static_cast<std::size_t>(TextId::ColourNotInteger)] = "not a colour: %1";
        for (std::size_t i = 0; i < kTextCount; ++i) {
            utf8[i] = words[i];
            starts[i] = static_cast<std::uint16_t>(units.size());
            for (char c : words[i]) units += static_cast<TextUnit>(c);
            units += TextUnit{0};
        }
        starts[kTextCount] = static_cast<std::uint16_t>(units.size());
    }
    TextTable Table() const { return TextTable{utf8.data(), units.data(), starts.data()}; }
};

class ChosenLanguage : public testing::Test {
protected:
    ~ChosenLanguage() override { UseTexts(JapaneseTexts()); }
    OtherLanguage other;
    TextTable table = other.Table();
};

TEST_F(ChosenLanguage, EveryLookupReadsTheChosenTable) {
    EXPECT_EQ(Utf8Text(TextId::MenuExit), "Vesperdialの終了(&X)");
    UseTexts(table);
    EXPECT_EQ(Utf8Text(TextId::MenuExit), "T" + std::to_string(static_cast<int>(TextId::MenuExit)));
    const auto wide = Utf16Text(TextId::WaitSeconds);
    EXPECT_EQ(std::string(wide.begin(), wide.end()), "wait %1 s");
    EXPECT_EQ(Fill(TextId::WaitSeconds, {"9"}), "wait 9 s");
    UseTexts(JapaneseTexts());
    EXPECT_EQ(Fill(TextId::WaitSeconds, {"9"}), "あと 9 秒待ってください");
}

TEST_F(ChosenLanguage, AnErrorIsWordedWhereItIsShownNotWhereItIsThrown) {
    const UserError error(TextId::ColourNotInteger, {"黒"});
    EXPECT_EQ(error.Kind(), TextId::ColourNotInteger);
    EXPECT_EQ(ShownText(error), "'黒' は整数ではありません");
    UseTexts(table);
    EXPECT_EQ(ShownText(error), "not a colour: 黒");
    // what() is for debuggers: no words of either language.
    EXPECT_EQ(std::string(error.what()).find("整数"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("黒"), std::string::npos);
}

}  // namespace
}  // namespace vesper
