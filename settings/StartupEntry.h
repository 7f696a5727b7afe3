// Starting with Windows: this copy of the program is registered for the
// current user by a value of the user's Run key whose data is the exe's full
// path in double quotes. Task Manager keeps its own on/off switch for each
// Run value under StartupApproved\Run (a first byte that is odd means off).
//
// Several copies may live in different folders, each with its own settings
// file; each has a value name of its own ("Vesperdial-" and a hash of its
// folder), and a value counts as this copy's only when its data names this
// very exe. No value of another program or of another copy is ever changed.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "texts/Texts.h"

namespace vesper {

// The user's start-up lists as the rules below see them. Every call may throw
// StartupError.
class StartupRegistry {
public:
    virtual ~StartupRegistry() = default;

    struct Value {
        std::wstring name;
        std::wstring data;
    };
    // The string values of the Run key (none when the key does not exist).
    virtual std::vector<Value> RunValues() = 0;
    virtual void SetRunValue(const std::wstring& name, const std::wstring& data) = 0;
    virtual void DeleteRunValue(const std::wstring& name) = 0;

    // Task Manager's switch for the Run value `name`: its bytes, or nothing
    // when it has none (the entry is then on).
    virtual std::optional<std::vector<std::uint8_t>> Approval(const std::wstring& name) = 0;
    virtual void SetApproval(const std::wstring& name, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void DeleteApproval(const std::wstring& name) = 0;

    // Whether a file exists. Unknown when that cannot be told: its drive or
    // network share is not there right now, or access was refused.
    enum class PathState { Exists, Missing, Unknown };
    virtual PathState FileState(const std::wstring& path) = 0;
};

// A change or a reading the system refused, with the system's error code.
// Access denied (5) means a policy locks the key, which the user is told.
class StartupError : public UserError {
public:
    static constexpr long kAccessDenied = 5;  // ERROR_ACCESS_DENIED
    explicit StartupError(long code);
    long Code() const noexcept { return code_; }

private:
    long code_;
};

// The value name of the copy whose exe is exePath: "Vesperdial-" and eight
// hexadecimal digits of a hash of its folder (ASCII letters folded, as
// Windows does not tell a folder's case apart).
std::wstring StartupValueName(std::wstring_view exePath);

// The Run value's data for exePath: the path in double quotes.
std::wstring StartupCommand(std::wstring_view exePath);

// Whether a Run value's data starts exactly the exe at exePath (quoted or
// not, ASCII case folded, no arguments).
bool StartsThisExe(std::wstring_view data, std::wstring_view exePath);

// Whether Task Manager's switch bytes say "off".
bool TurnedOff(const std::optional<std::vector<std::uint8_t>>& approval);

// The switch bytes Task Manager writes for an entry that is on.
std::vector<std::uint8_t> ApprovedOn();

// Whether Windows will start this exe at the user's log-on: a Run value
// starts it and Task Manager has not turned that value off.
bool StartsWithWindows(StartupRegistry& registry, std::wstring_view exePath);

// Ticking: makes Windows start this exe at log-on. A value of this copy that
// Task Manager turned off is turned on; without one, the copy's own value is
// written (over a value of the same name whose file is gone), and values of
// earlier places of the program whose files are gone are removed. Without a
// value of this copy the first change is the Run value's, so a locked Run
// key leaves everything as it was.
void StartWithWindows(StartupRegistry& registry, std::wstring_view exePath);

// Unticking: removes every Run value that starts this exe, and its switch.
void StopStartingWithWindows(StartupRegistry& registry, std::wstring_view exePath);

}  // namespace vesper
