// A DLL of the system folder, loaded on demand: never looked for beside the
// exe (a planted copy there must not load), released by its one owner.
#pragma once

#include <windows.h>

#include "win32/Handles.h"

namespace vesper::win {

class SystemLibrary {
public:
    // Loads `name` from System32 only; Loaded() says whether it came.
    explicit SystemLibrary(const wchar_t* name) noexcept
        : module_(::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}

    bool Loaded() const noexcept { return static_cast<bool>(module_); }
    HMODULE get() const noexcept { return module_.get(); }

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
    UniqueModule module_;
};

}  // namespace vesper::win
