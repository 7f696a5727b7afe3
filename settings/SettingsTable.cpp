#include "settings/SettingsTable.h"

#include "settings/SettingsText.h"
#include "settings/inifile_.h"

namespace vesper {

namespace {

constexpr std::string_view kForm = "form";
constexpr std::string_view kMainForm = "mainform";
constexpr std::string_view kTime = "time";

std::int32_t IntegerOr(const std::optional<std::string>& text, std::int32_t def) {
    return text ? ParseInteger(*text).value_or(def) : def;
}

// A box stored as 1 or 0: ticked when the key holds a non-zero integer.
bool Ticked(const std::optional<std::string>& text) {
    return IntegerOr(text, 0) != 0;
}

std::string Box(bool ticked) {
    return ticked ? "1" : "0";
}

bool NeverDefault(SettingsSource) {
    return false;
}

}  // namespace

const std::array<SettingRow, 11> kSettingRows = {{
    {kForm, "tome", WhenWritten::Always, false,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.Alpha = IntegerOr(text, 255);
     },
     [](SettingsSource from) { return IntegerToString(from.state.Alpha); }, NeverDefault},
    {kForm, "tome_zen", WhenWritten::Always, false,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.LayerMode = IntegerOr(text, LayerColorKey);
     },
     [](SettingsSource from) { return IntegerToString(from.state.LayerMode); }, NeverDefault},
    {kForm, "Color", WhenWritten::Always, false,
     [](const SettingsFile& ini, const std::optional<std::string>& text, SettingsTarget to) {
         const std::string name = text.value_or("clBlack");
         const std::optional<Color> color = TryStringToColor(name);
         // The colour stays as it was when the text is none.
         if (!color) throw ColorConversionError(name, ini.DisplayText(name));
         to.state.HandColor = *color;
     },
     [](SettingsSource from) { return ColorToString(from.state.HandColor); }, NeverDefault},
    // The face's size in percent, a whole number from 50 to 400 used as it
    // stands, anything else 100; an unusable size, or 0 before any was
    // read, is written as 100.
    {kForm, "size", WhenWritten::WhenSetOrInFile, false,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.FaceSize = UsableFaceSize(IntegerOr(text, DesignSize));
     },
     [](SettingsSource from) { return IntegerToString(UsableFaceSize(from.state.FaceSize)); },
     [](SettingsSource from) { return UsableFaceSize(from.state.FaceSize) == DesignSize; }},
    // 0 lets the clock stay over full-screen programs; absent or any other
    // integer steps aside.
    {kForm, "fullscreen", WhenWritten::WhenSetOrInFile, false,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.StayOverFullScreen = text && IntegerOr(text, 1) == 0;
     },
     [](SettingsSource from) { return Box(!from.state.StayOverFullScreen); },
     [](SettingsSource from) { return !from.state.StayOverFullScreen; }},
    // The language of the clock's texts: "ja", "en", or absent (Windows'
    // display language); the user's to write by hand, and its line stays as
    // it is.
    {kForm, "lang", WhenWritten::Never, false,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.LanguageName = text.value_or("");
     },
     [](SettingsSource from) { return from.state.LanguageName; },
     [](SettingsSource from) { return from.state.LanguageName.empty(); }},
    // 位置を固定: the clock cannot be dragged.
    {kForm, "lock", WhenWritten::WhenSetOrInFile, false,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.PositionLocked = Ticked(text);
     },
     [](SettingsSource from) { return Box(from.state.PositionLocked); },
     [](SettingsSource from) { return !from.state.PositionLocked; }},
    // Each assignment moves the window at once.
    {kMainForm, "top", WhenWritten::Always, true,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.window.SetTop(IntegerOr(text, 0));
     },
     [](SettingsSource from) { return IntegerToString(from.window.Top()); }, NeverDefault},
    {kMainForm, "left", WhenWritten::Always, true,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.window.SetLeft(IntegerOr(text, 0));
     },
     [](SettingsSource from) { return IntegerToString(from.window.Left()); }, NeverDefault},
    // The servers the user named (empty: the system's).
    {kTime, "server", WhenWritten::Never, true,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.TimeSync.Servers = text.value_or("");
     },
     [](SettingsSource from) { return from.state.TimeSync.Servers; }, NeverDefault},
    // Ask the time at every start.
    {kTime, "sync", WhenWritten::WhenSetOrInFile, true,
     [](const SettingsFile&, const std::optional<std::string>& text, SettingsTarget to) {
         to.state.TimeSync.SyncAtStart = Ticked(text);
     },
     [](SettingsSource from) { return Box(from.state.TimeSync.SyncAtStart); },
     [](SettingsSource from) { return !from.state.TimeSync.SyncAtStart; }},
}};

}  // namespace vesper
