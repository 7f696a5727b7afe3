// The clock's settings as files, for the tests of loading and saving them on
// the host and under Wine: the defaults and the file they save as, file bytes
// as Notepad saves "Unicode", a folder's entries and a load's colour error.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/inifile_.h"
#include "tests/support/settings_fake_window.h"

namespace vesper::check {

inline ClockState DefaultState() {
    ClockState s;
    s.Alpha = 255;
    s.LayerMode = 1;
    s.HandColor = clBlack;
    return s;
}

// What saving the defaults at (0, 0) writes into a new file.
inline constexpr std::string_view kDefaultFile =
    "[form]\r\ntome=255\r\ntome_zen=1\r\nColor=clBlack\r\n[mainform]\r\ntop=0\r\nleft=0\r\n";

// File bytes of a UTF-16LE text with its byte order mark.
inline std::string Utf16Le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The names in a folder, sorted, in the system's own characters.
inline std::vector<std::filesystem::path::string_type> FolderEntries(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path::string_type> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// The colour error that loading the file reports; nothing when it loads.
inline std::optional<ColorConversionError> ColourErrorOf(const FilePath& file) {
    ClockState state;
    FakeWindow window;
    try {
        LoadSettings(state, window, file);
    } catch (const ColorConversionError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace vesper::check
