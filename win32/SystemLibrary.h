// A DLL of the system folder, loaded on demand: never looked for beside the
// exe (a planted copy there must not load), released by its one owner.
#pragma once

#include <windows.h>

#include <string>

#include "win32/Handles.h"

namespace vesper::win {

class SystemLibrary {
public:
    SystemLibrary() noexcept = default;
    // Loads `name` from System32 only; Loaded() says whether it came.
    explicit SystemLibrary(const wchar_t* name) : module_(LoadFromSystemFolder(name)) {}

    bool Loaded() const noexcept { return static_cast<bool>(module_); }
    explicit operator bool() const noexcept { return Loaded(); }
    HMODULE get() const noexcept { return module_.get(); }
    // Lets the DLL go (its entry points found before are no longer valid).
    void reset() noexcept { module_.reset(); }

    // The entry point `name` as a function pointer of type Fn, or nullptr
    // when the DLL did not load or this Windows lacks the entry.
    template <typename Fn>
    Fn Find(const char* name) const noexcept {
        return Entry<Fn>(module_.get(), name);
    }

    // The same lookup in a module the process already has (user32, kernel32):
    // for calls newer than the oldest Windows the program runs on.
    template <typename Fn>
    static Fn Entry(HMODULE module, const char* name) noexcept {
        FARPROC proc = module ? ::GetProcAddress(module, name) : nullptr;
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
    }

private:
    static HMODULE LoadFromSystemFolder(const wchar_t* name) {
        HMODULE module = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
        // A Windows 7 without update KB2533623 knows no search flags: name
        // the system folder in full instead.
        wchar_t dir[MAX_PATH];
        const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return nullptr;
        return ::LoadLibraryW((std::wstring(dir, n) + L"\\" + name).c_str());
    }

    UniqueModule module_;
};

}  // namespace vesper::win
