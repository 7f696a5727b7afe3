// The settings file's store on Win32, made with the replacement call of a
// test's choice: some of ReplaceFileW's failures only Windows produces.
#pragma once

#include <windows.h>

#include <memory>

#include "settings/FileStore.h"

namespace vesper::win {

using ReplaceFileCall = BOOL(WINAPI*)(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                                      LPVOID exclude, LPVOID reserved);

// A store that works as PlatformFileStore() does, replacing files through
// `replace` (::ReplaceFileW in the program).
std::unique_ptr<FileStore> NewWin32FileStore(ReplaceFileCall replace);

}  // namespace vesper::win
