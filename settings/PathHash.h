// Short, stable names derived from a path, for things every copy of the
// program names for itself in a namespace shared with the other copies: its
// start-up value, its one-clock-per-settings-file lock.
#pragma once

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
// name). Other sessions (another user, a remote desktop) have clocks of
// their own.
std::wstring ClockInstanceName(std::wstring_view settingsPath);

}  // namespace vesper
