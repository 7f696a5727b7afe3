// The settings that survive a restart: window position, layered-window alpha
// and mode, and the hand colour, kept in an INI file beside the executable.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clockface/ClockState.h"
#include "clockface/Color.h"
#include "settings/FileStore.h"
#include "texts/Language.h"
#include "texts/Texts.h"

namespace vesper {

// A "Color" text that is neither a colour name nor an integer: shown with
// the text made fit for a message (TextId::ColourNotInteger); text() keeps
// the text as read.
class ColorConversionError : public UserError {
public:
    ColorConversionError(std::string rawText, const std::string& displayText);
    const std::string& text() const noexcept { return raw_; }

private:
    std::string raw_;
};

// A settings write the system refused: shown with the file's full path in
// UTF-8 (FileStore::FullPathText; TextId::SettingsNotWritable).
class SettingsWriteError : public UserError {
public:
    SettingsWriteError(FilePath file, const std::string& fullPathText);
    const FilePath& path() const noexcept { return path_; }

private:
    FilePath path_;
};

// The main window as the settings see it. Setting Top or Left moves the
// window at once.
class WindowPosition {
public:
    virtual ~WindowPosition() = default;
    virtual std::int32_t Top() const = 0;
    virtual std::int32_t Left() const = 0;
    virtual void SetTop(std::int32_t top) = 0;
    virtual void SetLeft(std::int32_t left) = 0;
};

// One open settings file. Texts are the file's bytes (ANSI), or UTF-8 for a
// file in UTF-16; everything the program writes is ASCII.
class SettingsFile {
public:
    virtual ~SettingsFile() = default;
    // The value text, or def when the key, its section or the file is absent.
    virtual std::string ReadString(std::string_view section, std::string_view key, std::string_view def) = 0;
    // Replaces or adds the key; throws SettingsWriteError when it cannot.
    virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
    // A file text made fit for a UTF-8 message.
    virtual std::string DisplayText(std::string_view raw) const;

    // The integer rule over ReadString; def when the text is not accepted.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def);
    // Decimal text through WriteString.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
};

// The section routines, in the file's order: form/tome, form/tome_zen,
// form/Color, mainform/top, mainform/left.
void ReadLayer(SettingsFile& ini, ClockState& state);
void WriteLayer(SettingsFile& ini, const ClockState& state);
// Throws ColorConversionError and leaves HandColor as it was when the text
// is no colour.
void ReadHandColor(SettingsFile& ini, ClockState& state);
void WriteHandColor(SettingsFile& ini, const ClockState& state);
void ReadPosition(SettingsFile& ini, WindowPosition& window);
void WritePosition(SettingsFile& ini, const WindowPosition& window);
// form/size: the face's size in percent, a whole number from 50 to 400 used
// as it stands, anything else 100; written only when it is not 100 or when
// the file held it (an unusable size, or 0 before any was read, is written
// as 100).
void ReadFaceSize(SettingsFile& ini, ClockState& state);
void WriteFaceSize(SettingsFile& ini, const ClockState& state);
// form/fullscreen: 0 lets the clock stay over full-screen programs; absent
// or any other integer steps aside. Written only when 0 or when the file
// held it.
void ReadFullScreen(SettingsFile& ini, ClockState& state);
void WriteFullScreen(SettingsFile& ini, const ClockState& state);
// time/server and time/sync. "sync" is written only when ticked or when the
// file held it, so a file the clock creates keeps its five keys alone.
void ReadTimeSync(SettingsFile& ini, ClockState& state);
void WriteTimeSync(SettingsFile& ini, const ClockState& state);
// form/lang: "ja" or "en" chooses the language over Windows' display
// language; absent or any other text chooses nothing. Read before the
// first window, never written (only a hand-edited file has it, and the
// rewrite of the other keys keeps it).
std::optional<Language> ReadLanguage(SettingsFile& ini);

// Layer, face size and full-screen rule, hand colour, position, time
// server, in that order; a colour error stops before the position and
// passes out.
void LoadSettings(SettingsFile& ini, ClockState& state, WindowPosition& window);
// Layer, hand colour, face size and full-screen rule, position, time
// server; each key is written on its own, so a failure leaves the keys
// before it written.
void SaveSettings(SettingsFile& ini, const ClockState& state, const WindowPosition& window);

// The same over the INI file at `ini`, with the platform's file access
// (atomic replacement of the whole file for each key written). On Windows
// these live in the Windows layer.
void LoadSettings(ClockState& state, WindowPosition& window, const FilePath& ini);
void SaveSettings(const ClockState& state, const WindowPosition& window, const FilePath& ini);
// form/lang of the file at `ini`; none when the file cannot be read.
std::optional<Language> ReadLanguage(const FilePath& ini) noexcept;

// The settings file's path for an executable path (UTF-8): the text from the
// last "." after the last "\" or ":" is replaced by ".ini", or ".ini" is
// appended when there is no such ".".
std::string SettingsPathFor(std::string_view exePath);

#ifdef _WIN32
namespace win {
// The running executable's settings path, computed afresh on each call from
// its module file name (any length) as the system finally names it: beside
// the exe itself, whatever link, junction or drive letter it was started
// through.
FilePath RunningSettingsPath();
}  // namespace win
#endif

}  // namespace vesper
