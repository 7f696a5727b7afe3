// Short, stable names derived from a path, for things every copy of the
// program names for itself in a namespace shared with the other copies: its
// start-up value, its one-clock-per-settings-file lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesper {

// FNV-1a (32 bit) over the path's UTF-16 code units, low byte first, with the
// ASCII letters folded to lower case (Windows does not tell a path's case
// apart). The same on every build and every version: names made from it are
// found again after an update.
std::uint32_t FoldedPathHash(std::wstring_view path);

// Eight upper-case hexadecimal digits.
std::wstring Hex8(std::uint32_t value);

// The name of the lock that one clock per settings file holds, in the
// session's namespace: "Local\Vesperdial-" and the hash of the settings
// file's path (its final path, so that every path to one file gives one
// name), where the file system names neither the file nor its folder by an
// ID. Other sessions (another user, a remote desktop) have clocks of their
// own.
std::wstring ClockInstanceName(std::wstring_view settingsPath);

// What a settings file is to the file system, whatever path reaches it.
struct SettingsFileKey {
    std::uint64_t volume = 0;           // the volume's serial number
    std::array<std::uint8_t, 16> id{};  // the file's ID, or its folder's
    // Empty: `id` is the file's own (a file of several names, which is
    // written in place and so keeps its ID). Else the file's name in the
    // folder `id` names (a file of one name, which each save replaces by a
    // new file of a new ID, or one not there yet).
    std::wstring name;
};

// The lock's name for a key: "Local\Vesperdial-", the volume's serial
// number (16 hexadecimal digits), the ID (32) and, for a folder's ID, the
// folded hash of the name. One file, one name: every hard link to it, and
// before and after its replacement.
std::wstring ClockInstanceName(const SettingsFileKey& key);

}  // namespace vesper
