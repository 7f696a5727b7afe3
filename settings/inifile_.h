// The settings that survive a restart, kept in an INI file beside the
// executable. The keys (settings/SettingsTable.h has each):
//   [form]      tome (alpha), tome_zen (layered-window mode), Color (hand
//               colour), size (face size in percent), fullscreen (0: stay
//               over full-screen programs), lang (ja, en), lock (1: the
//               position is fixed)
//   [mainform]  top, left (the main window's position)
//   [time]      server (written by hand only), sync (1: ask at every start)
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
// One key of a save.
struct KeyWrite {
    std::string_view section;
    std::string_view key;
    std::string value;
    // Written only when the file holds the key already.
    bool onlyIfPresent = false;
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
    // Writes the keys in their order; throws SettingsWriteError when it
    // cannot. Here one WriteString a key; a file that can takes them all in
    // one write (IniDocument), so that a failure writes none.
    virtual void WriteKeys(const std::vector<KeyWrite>& keys);
    // A file text made fit for a UTF-8 message.
    virtual std::string DisplayText(std::string_view raw) const;

    // The integer rule over ReadString; def when the text is not accepted.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def);
    // Decimal text through WriteString.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
};

// form/lang: "ja" or "en" chooses the language over Windows' display
// language; absent or any other text chooses nothing. Read before the
// first window (the table's row keeps the text as read and writes it back
// only where the file holds it).
std::optional<Language> ReadLanguage(SettingsFile& ini);

// Every key of the table (settings/SettingsTable.h) into the settings and
// the window, the position and the time after the hand colour: a colour
// error stops before them and passes out, the keys before it read.
void LoadSettings(SettingsFile& ini, Settings& state, WindowPosition& window);
// The keys a colour error left unread: the position and the time.
void LoadSettingsAfterColour(SettingsFile& ini, Settings& state, WindowPosition& window);
// Every key the table writes, in one WriteKeys.
void SaveSettings(SettingsFile& ini, const Settings& state, const WindowPosition& window);

// The same over the INI file at `ini`, with the platform's file access
// (one locked read, change and replacement of the whole file). On Windows
// these live in the Windows layer.
void LoadSettings(Settings& state, WindowPosition& window, const FilePath& ini);
void SaveSettings(const Settings& state, const WindowPosition& window, const FilePath& ini);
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
