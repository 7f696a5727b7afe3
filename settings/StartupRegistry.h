// The user's start-up lists in the registry (HKEY_CURRENT_USER only), for
// the rules of settings/StartupEntry.h. The registry calls are advapi32's,
// which the exe imports anyway (the stack protector takes its guard from it).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "settings/StartupEntry.h"

namespace vesper::win {

// The current user's lists; each call throws StartupError when the registry
// refuses it.
std::unique_ptr<StartupRegistry> UserStartupRegistry();

// The full path of the running exe.
std::wstring RunningExePath();

}  // namespace vesper::win
