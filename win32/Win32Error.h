// One way to check Win32 results that matter: a failed call throws an error
// that names the call and carries GetLastError (and the system's words for
// it, to show).
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "texts/Texts.h"

namespace vesper::win {

class Win32Error : public UserError {
public:
    Win32Error(const char* call, DWORD code);
    DWORD code() const noexcept { return code_; }
    const char* call() const noexcept { return call_; }

private:
    const char* call_;
    DWORD code_;
};

// Throws Win32Error(call, GetLastError()) when ok is false; returns value.
template <typename T>
T Check(T value, const char* call) {
    if (!value) throw Win32Error(call, ::GetLastError());
    return value;
}

}  // namespace vesper::win
