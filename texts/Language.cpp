#include "texts/Language.h"

namespace vesper {

namespace {
// PRIMARYLANGID(LANG_JAPANESE): the low ten bits of a LANGID, whatever the
// sublanguage.
constexpr std::uint16_t kPrimaryMask = 0x3FF;
constexpr std::uint16_t kLangJapanese = 0x11;
// SHIFTJIS_CHARSET
constexpr std::uint8_t kShiftJisCharSet = 128;

constexpr LanguagePack kPacks[] = {
    {Language::Japanese, &JapaneseTexts, {u"ＭＳ Ｐゴシック", kShiftJisCharSet}},
    {Language::English, &EnglishTexts, {}},
};

const LanguagePack* chosen = &kPacks[0];

char Lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

const LanguagePack& PackFor(Language language) noexcept {
    return language == Language::English ? kPacks[1] : kPacks[0];
}

std::optional<Language> LanguageNamed(std::string_view text) noexcept {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() != 2) return std::nullopt;
    const char a = Lower(text[0]), b = Lower(text[1]);
    if (a == 'j' && b == 'a') return Language::Japanese;
    if (a == 'e' && b == 'n') return Language::English;
    return std::nullopt;
}

Language ChooseLanguage(std::optional<Language> named, std::uint16_t displayLanguage) noexcept {
    if (named) return *named;
    return (displayLanguage & kPrimaryMask) == kLangJapanese ? Language::Japanese : Language::English;
}

void UseLanguage(Language language) noexcept {
    chosen = &PackFor(language);
    UseTexts(chosen->texts());
}

const LanguagePack& ChosenPack() noexcept {
    return *chosen;
}

}  // namespace vesper
