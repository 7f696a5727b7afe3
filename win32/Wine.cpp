#include "win32/Wine.h"

#include <windows.h>

namespace vesper::win {

bool RunningOnWine() {
    static const bool wine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

bool WineNeedsActivatedStart() {
    return RunningOnWine();
}

}  // namespace vesper::win
