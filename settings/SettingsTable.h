// Every key of the settings file, described once: its section and name, its
// default, how its text reads into the settings and is made from them, and
// when a save writes it. The loader and the saver walk this table; nothing
// else names a key.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "clockface/ClockState.h"

namespace vesper {

class SettingsFile;
class WindowPosition;

enum class WhenWritten {
    // On every save.
    Always,
    // When the settings differ from the key's default, or when the file
    // holds the key (then whatever its value): a file the clock makes keeps
    // the keys of the first version alone, and a value set by hand or
    // chosen once stays written.
    WhenSetOrInFile,
    // Never: the user's to write by hand.
    Never,
};

// Where the key's value goes and comes from: the settings, or the main
// window's position.
struct SettingsTarget {
    Settings& state;
    WindowPosition& window;
};
struct SettingsSource {
    const Settings& state;
    const WindowPosition& window;
};

struct SettingRow {
    std::string_view section;
    std::string_view key;
    WhenWritten when;
    // Read only after the hand colour, which may stop the load (the
    // position and what follows it in the file).
    bool afterColour;
    // Reads the key's text (nothing: the key or the file is absent).
    // Throws ColorConversionError for a colour that is none.
    void (*read)(const SettingsFile& ini, const std::optional<std::string>& text, SettingsTarget to);
    // The text a save writes (Never: unused).
    std::string (*text)(SettingsSource from);
    // Whether the settings hold the key's default (WhenSetOrInFile only).
    bool (*isDefault)(SettingsSource from);
};

// In the order a save writes them, which is the order a new file holds them
// in: [form] tome, tome_zen, Color, size, fullscreen, lang (read only), lock;
// [mainform] top, left; [time] server (read only), sync.
extern const std::array<SettingRow, 11> kSettingRows;

}  // namespace vesper
