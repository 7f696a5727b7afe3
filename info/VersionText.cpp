#include "info/VersionText.h"

#include "texts/Texts.h"
#include "vesper_version.h"

namespace vesper {

namespace {
// Each line of `text` (apart by "\n") at the end of `lines`.
void AddLines(std::string_view text, std::vector<std::string_view>& lines) {
    for (;;) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}
}  // namespace

std::vector<std::string_view> VersionMemoLines() {
    // The title line has a fill-in: made once, it lives as long as the table.
    static const std::string title = Fill(TextId::VersionTitle, {VESPER_VERSION});
    std::vector<std::string_view> lines{title};
    for (TextId part : {TextId::VersionAbout, TextId::Author, TextId::VersionHistory})
        AddLines(Utf8Text(part), lines);
    return lines;
}

std::string_view AuthorLine() {
    return Utf8Text(TextId::Author);
}

std::string VersionMemoText() {
    std::string text;
    const std::vector<std::string_view> lines = VersionMemoLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

}  // namespace vesper
