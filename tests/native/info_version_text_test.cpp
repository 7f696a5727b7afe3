// The version memo's fixed lines, its shape, and that every character can be
// shown by a code-page-932 program.
#include <gtest/gtest.h>
#include <iconv.h>

#include <regex>
#include <string>

#include "info/VersionText.h"

namespace vesper {
namespace {

bool FitsCp932(std::string_view utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(utf8);
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    return rc != static_cast<size_t>(-1) && srcLeft == 0;
}

// The memo's 22 lines as the design has them.
constexpr std::size_t kDesignedLines = 22;

TEST(VersionText, FixedLinesAndBlankLines) {
    const auto lines = VersionMemoLines();
    ASSERT_EQ(lines.size(), kDesignedLines);
    EXPECT_EQ(lines[0], "Vesperdial V1.3");
    EXPECT_EQ(lines[16], "【変更履歴】");
    EXPECT_EQ(lines[14], AuthorLine());
    EXPECT_TRUE(lines[2].starts_with("♪"));
    EXPECT_NE(lines[4].find("Vesperdial.exe"), std::string_view::npos);
    EXPECT_NE(lines[5].find("（Vesperdial.ini）"), std::string_view::npos);
    EXPECT_TRUE(lines[13].starts_with("「Vesperdial」"));
    for (int blank : {2, 4, 7, 11, 13, 16}) EXPECT_TRUE(lines[blank - 1].empty()) << "line " << blank;
    for (int text : {1, 3, 5, 6, 8, 9, 10, 12, 14, 15, 17, 18, 19, 20, 21, 22})
        EXPECT_FALSE(lines[text - 1].empty()) << "line " << text;
}

TEST(VersionText, HistoryEntriesStartWithDateAndVersion) {
    const auto lines = VersionMemoLines();
    ASSERT_EQ(lines.size(), kDesignedLines);
    const std::pair<int, const char*> entries[] = {{18, "V1.0"}, {19, "V1.1"}, {21, "V1.2"}, {22, "V1.3"}};
    const std::regex entry(R"(^(\d{4})/(\d{2})/(\d{2}) (V1\.\d) \S.*)");
    std::string previousDate;
    for (const auto& [line, version] : entries) {
        const std::string text(lines[line - 1]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, entry)) << text;
        EXPECT_EQ(m[4], version);
        const std::string date = m[1].str() + m[2].str() + m[3].str();
        EXPECT_LT(previousDate, date) << "entries are in date order";
        previousDate = date;
    }
    EXPECT_FALSE(std::regex_match(std::string(lines[19]), entry)) << "line 20 continues the V1.1 entry";
}

TEST(VersionText, AuthorLineCreditsAnAuthorInTheYearOfTheLatestChange) {
    // The memo shows the credit after the text, as the information window does.
    EXPECT_EQ(VersionMemoLines()[14], AuthorLine());
    std::smatch credit;
    const std::string line(AuthorLine());
    ASSERT_TRUE(std::regex_match(line, credit, std::regex(R"(\(C\) (\d{4}) (\S.*))"))) << line;
    const std::string latest(VersionMemoLines().back());
    EXPECT_EQ(latest.substr(0, 4), credit[1].str()) << "the newest history entry: " << latest;
}

TEST(VersionText, EveryLineHasACp932Form) {
    for (std::string_view line : VersionMemoLines()) EXPECT_TRUE(FitsCp932(line)) << line;
}

TEST(VersionText, MemoTextJoinsTheLinesWithCrLf) {
    const std::string text = VersionMemoText();
    std::size_t lines = 1, pos = 0;
    while ((pos = text.find('\n', pos)) != std::string::npos) {
        ASSERT_GT(pos, 0u);
        EXPECT_EQ(text[pos - 1], '\r');
        ++lines;
        ++pos;
    }
    EXPECT_EQ(lines, kDesignedLines);
    EXPECT_TRUE(text.starts_with("Vesperdial V1.3\r\n\r\n♪"));
    EXPECT_TRUE(text.ends_with("切り替えを追加。"));
}

}  // namespace
}  // namespace vesper
