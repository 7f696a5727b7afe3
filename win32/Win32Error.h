// One way to check Win32 results that matter: a failed call throws an error
// that names the call and carries GetLastError.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace vesper::win {

class Win32Error : public std::runtime_error {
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
