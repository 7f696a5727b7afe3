#include "texts/Texts.h"

namespace vesper {

namespace {
const TextTable* chosen = nullptr;

const TextTable& Chosen() noexcept {
    return chosen ? *chosen : JapaneseTexts();
}

std::string FillIn(std::string_view pattern, const std::string_view* fillIns, std::size_t count) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[++i] - '1');
            if (n < count) out += fillIns[n];
            continue;
        }
        out += c;
    }
    return out;
}
}  // namespace

void UseTexts(const TextTable& table) noexcept {
    chosen = &table;
}

std::string_view Utf8Text(TextId id) noexcept {
    return Chosen().utf8[static_cast<std::size_t>(id)];
}

std::basic_string_view<TextUnit> Utf16Text(TextId id) noexcept {
    const TextTable& t = Chosen();
    const auto i = static_cast<std::size_t>(id);
    // The NUL after each text is not part of it.
    return {t.utf16 + t.utf16Starts[i], static_cast<std::size_t>(t.utf16Starts[i + 1] - t.utf16Starts[i] - 1)};
}

std::string Fill(TextId pattern, std::initializer_list<std::string_view> fillIns) {
    return FillIn(Utf8Text(pattern), fillIns.begin(), fillIns.size());
}

std::string Fill(TextId pattern, const std::vector<std::string>& fillIns) {
    std::vector<std::string_view> views(fillIns.begin(), fillIns.end());
    return FillIn(Utf8Text(pattern), views.data(), views.size());
}

namespace {
std::string DebugText(TextId kind, const std::vector<std::string>& fillIns) {
    std::string text = "text " + std::to_string(static_cast<int>(kind));
    for (const std::string& f : fillIns) text += " | " + f;
    return text;
}
}  // namespace

UserError::UserError(TextId kind, std::vector<std::string> fillIns)
    : std::runtime_error(DebugText(kind, fillIns)), kind_(kind), fillIns_(std::move(fillIns)) {}

std::string ShownText(const UserError& error) {
    return Fill(error.Kind(), error.FillIns());
}

}  // namespace vesper
