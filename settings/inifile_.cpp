#include "settings/inifile_.h"

#include "settings/SettingsText.h"

namespace vesper {

namespace {

constexpr std::string_view kForm = "form";
constexpr std::string_view kMainForm = "mainform";
constexpr std::string_view kTime = "time";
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

void ReadLayer(SettingsFile& ini, ClockState& state) {
    state.Alpha = ini.ReadInteger(kForm, "tome", 255);
    state.LayerMode = ini.ReadInteger(kForm, "tome_zen", LayerColorKey);
}

void WriteLayer(SettingsFile& ini, const ClockState& state) {
    ini.WriteInteger(kForm, "tome", state.Alpha);
    ini.WriteInteger(kForm, "tome_zen", state.LayerMode);
}

void ReadHandColor(SettingsFile& ini, ClockState& state) {
    const std::string text = ini.ReadString(kForm, "Color", "clBlack");
    const std::optional<Color> color = TryStringToColor(text);
    if (!color) throw ColorConversionError(text, ini.DisplayText(text));
    state.HandColor = *color;
}

void WriteHandColor(SettingsFile& ini, const ClockState& state) {
    ini.WriteString(kForm, "Color", ColorToString(state.HandColor));
}

void ReadPosition(SettingsFile& ini, WindowPosition& window) {
    window.SetTop(ini.ReadInteger(kMainForm, "top", 0));
    window.SetLeft(ini.ReadInteger(kMainForm, "left", 0));
}

void WritePosition(SettingsFile& ini, const WindowPosition& window) {
    ini.WriteInteger(kMainForm, "top", window.Top());
    ini.WriteInteger(kMainForm, "left", window.Left());
}

void ReadFaceSize(SettingsFile& ini, ClockState& state) {
    const std::string text = ini.ReadString(kForm, "size", kAbsent);
    state.SizeKeyInFile = text != kAbsent;
    state.FaceSize =
        UsableFaceSize(state.SizeKeyInFile ? ParseInteger(text).value_or(DesignSize) : DesignSize);
}

void WriteFaceSize(SettingsFile& ini, const ClockState& state) {
    // A size not set yet (0) is the designed one, as the face draws it.
    const std::int32_t size = UsableFaceSize(state.FaceSize);
    if (size != DesignSize || state.SizeKeyInFile) ini.WriteInteger(kForm, "size", size);
}

void ReadFullScreen(SettingsFile& ini, ClockState& state) {
    const std::string text = ini.ReadString(kForm, "fullscreen", kAbsent);
    state.FullScreenKeyInFile = text != kAbsent;
    state.StayOverFullScreen = state.FullScreenKeyInFile && ParseInteger(text).value_or(1) == 0;
}

void WriteFullScreen(SettingsFile& ini, const ClockState& state) {
    if (state.StayOverFullScreen || state.FullScreenKeyInFile)
        ini.WriteInteger(kForm, "fullscreen", state.StayOverFullScreen ? 0 : 1);
}

void ReadLock(SettingsFile& ini, ClockState& state) {
    const std::string text = ini.ReadString(kForm, "lock", kAbsent);
    state.LockKeyInFile = text != kAbsent;
    state.PositionLocked = state.LockKeyInFile && ParseInteger(text).value_or(0) != 0;
}

void WriteLock(SettingsFile& ini, const ClockState& state) {
    if (state.PositionLocked || state.LockKeyInFile)
        ini.WriteInteger(kForm, "lock", state.PositionLocked ? 1 : 0);
}

void ReadTimeSync(SettingsFile& ini, ClockState& state) {
    state.TimeSync.Servers = ini.ReadString(kTime, "server", "");
    const std::string sync = ini.ReadString(kTime, "sync", kAbsent);
    state.TimeSync.SyncKeyInFile = sync != kAbsent;
    state.TimeSync.SyncAtStart = state.TimeSync.SyncKeyInFile && ParseInteger(sync).value_or(0) != 0;
}

void WriteTimeSync(SettingsFile& ini, const ClockState& state) {
    if (state.TimeSync.SyncAtStart || state.TimeSync.SyncKeyInFile)
        ini.WriteInteger(kTime, "sync", state.TimeSync.SyncAtStart ? 1 : 0);
}

std::optional<Language> ReadLanguage(SettingsFile& ini) {
    return LanguageNamed(ini.ReadString(kForm, "lang", ""));
}

void LoadSettings(SettingsFile& ini, ClockState& state, WindowPosition& window) {
    ReadLayer(ini, state);
    ReadFaceSize(ini, state);
    ReadFullScreen(ini, state);
    ReadLock(ini, state);
    ReadHandColor(ini, state);
    ReadPosition(ini, window);
    ReadTimeSync(ini, state);
}

void SaveSettings(SettingsFile& ini, const ClockState& state, const WindowPosition& window) {
    WriteLayer(ini, state);
    WriteHandColor(ini, state);
    WriteFaceSize(ini, state);
    WriteFullScreen(ini, state);
    WriteLock(ini, state);
    WritePosition(ini, window);
    WriteTimeSync(ini, state);
}

}  // namespace vesper
