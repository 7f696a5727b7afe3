// A language is a complete pack: its texts and the font its dialogs are set
// in. It is chosen once, where the program starts and before the first
// window: Japanese where Windows' display language is Japanese, English for
// every other, unless the settings file's [form] lang names one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "texts/Texts.h"

namespace vesper {

enum class Language : std::uint8_t { Japanese, English };

// The dialogs' font: a face and its character set, or the system's message
// font (its face, character set and height: what the user set for message
// boxes, at the monitor's DPI).
struct DialogFace {
    std::u16string_view face;  // empty: the system's message font
    std::uint8_t charSet = 0;
};

struct LanguagePack {
    Language language;
    const TextTable& (*texts)();
    DialogFace dialogFont;
};

const LanguagePack& PackFor(Language language) noexcept;

// The language a [form] lang text names ("ja", "en", in any case, blanks
// around them ignored); none for any other text.
std::optional<Language> LanguageNamed(std::string_view text) noexcept;

// The language for a display language (a LANGID: GetUserDefaultUILanguage's
// answer), unless the settings file named one.
Language ChooseLanguage(std::optional<Language> named, std::uint16_t displayLanguage) noexcept;

// Makes `language` the program's: its texts for every lookup, its font for
// every dialog made from then on.
void UseLanguage(Language language) noexcept;
const LanguagePack& ChosenPack() noexcept;

}  // namespace vesper
