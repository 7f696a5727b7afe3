// The user's start-up lists in the registry (HKEY_CURRENT_USER only), for
// the rules of settings/StartupEntry.h. advapi32 is loaded from the system
// folder when the settings dialog first needs it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "settings/StartupEntry.h"

namespace vesper::win {

// Opens the registry functions; throws StartupError when advapi32 or one of
// its calls is missing.
std::unique_ptr<StartupRegistry> UserStartupRegistry();

// The plain Japanese message for a registry call that failed with `code`
// (ERROR_ACCESS_DENIED: a policy locks the key).
std::string StartupErrorText(LONG code);

// The full path of the running exe.
std::wstring RunningExePath();

}  // namespace vesper::win
