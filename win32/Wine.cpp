#include "win32/Wine.h"

#include <windows.h>

#include "win32/SystemLibrary.h"

namespace vesper::win {

bool RunningOnWine() {
    // Wine's ntdll has an entry no Windows has.
    static const bool wine =
        SystemLibrary::Entry<void (*)()>(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

bool WineNeedsActivatedStart() {
    return RunningOnWine();
}

}  // namespace vesper::win
