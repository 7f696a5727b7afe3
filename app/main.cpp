#include <windows.h>

#include "app/Program.h"
#include "win32/SystemLibrary.h"

namespace {

// A downloaded exe often runs from the Downloads folder, where a planted DLL
// may wait under a system DLL's name. From here on every DLL loaded at run
// time, by this program or by a system DLL on its behalf, comes from the
// system folder only. Looked up by name: Windows 7 has the call only with
// update KB2533623, and there the program runs on without it.
void LoadDllsFromSystemFolderOnly() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    if (auto set = vesper::win::SystemLibrary::Entry<SetDefaultDllDirectoriesFn>(
            ::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))
        set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    LoadDllsFromSystemFolderOnly();
    return vesper::RunProgram(instance);
}
