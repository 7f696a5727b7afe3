#include "settings/inifile_.h"

#include <exception>
#include <optional>

#include "settings/SettingsTable.h"
#include "settings/SettingsText.h"

namespace vesper {

namespace {

// Stands for an absent key: no file text holds a NUL.
constexpr std::string_view kAbsent{"\0", 1};

}  // namespace

ColorConversionError::ColorConversionError(std::string rawText, const std::string& displayText)
    : UserError(TextId::ColourNotInteger, {displayText}), raw_(std::move(rawText)) {}

SettingsWriteError::SettingsWriteError(FilePath file, const std::string& fullPathText)
    : UserError(TextId::SettingsNotWritable, {fullPathText}), path_(std::move(file)) {}

std::string SettingsFile::DisplayText(std::string_view raw) const {
    return SanitizeForMessage(raw);
}

std::int32_t SettingsFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) {
    return ParseInteger(ReadString(section, key, "")).value_or(def);
}

void SettingsFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, IntegerToString(value));
}

void SettingsFile::WriteKeys(const std::vector<KeyWrite>& keys) {
    for (const KeyWrite& k : keys) {
        if (k.onlyIfPresent && ReadString(k.section, k.key, kAbsent) == kAbsent) continue;
        WriteString(k.section, k.key, k.value);
    }
}

namespace {

void Read(SettingsFile& ini, const SettingRow& row, Settings& state, WindowPosition& window) {
    const std::string text = ini.ReadString(row.section, row.key, kAbsent);
    row.read(ini, text == kAbsent ? std::nullopt : std::optional<std::string>(text), {state, window});
}

}  // namespace

std::optional<Language> ReadLanguage(SettingsFile& ini) {
    return LanguageNamed(ini.ReadString("form", "lang", ""));
}

void LoadSettings(SettingsFile& ini, Settings& state, WindowPosition& window) {
    std::exception_ptr colourError;
    for (const SettingRow& row : kSettingRows) {
        if (row.afterColour) continue;
        try {
            Read(ini, row, state, window);
        } catch (const ColorConversionError&) {
            colourError = std::current_exception();
        }
    }
    if (colourError) std::rethrow_exception(colourError);
    LoadSettingsAfterColour(ini, state, window);
}

void LoadSettingsAfterColour(SettingsFile& ini, Settings& state, WindowPosition& window) {
    for (const SettingRow& row : kSettingRows)
        if (row.afterColour) Read(ini, row, state, window);
}

void SaveSettings(SettingsFile& ini, const Settings& state, const WindowPosition& window) {
    const SettingsSource from{state, window};
    std::vector<KeyWrite> keys;
    for (const SettingRow& row : kSettingRows) {
        if (row.when == WhenWritten::Never) continue;
        keys.push_back({row.section, row.key, row.text(from),
                        row.when == WhenWritten::WhenSetOrInFile && row.isDefault(from)});
    }
    ini.WriteKeys(keys);
}

}  // namespace vesper
