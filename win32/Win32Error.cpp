#include "win32/Win32Error.h"

#include <cstdio>

namespace vesper::win {

namespace {
std::string Describe(const char* call, DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring system = n ? std::wstring(text, n) : std::wstring();
    if (text) ::LocalFree(text);
    while (!system.empty() && (system.back() == L'\r' || system.back() == L'\n' || system.back() == L'.' ||
                               system.back() == L' ' || system.back() == L'\u3002'))
        system.pop_back();
    char head[96];
    std::snprintf(head, sizeof head, "%s failed (%lu)", call, static_cast<unsigned long>(code));
    return system.empty() ? std::string(head) : std::string(head) + ": " + Narrow(system);
}
}  // namespace

Win32Error::Win32Error(const char* call, DWORD code)
    : std::runtime_error(Describe(call, code)), call_(call), code_(code) {}

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

}  // namespace vesper::win
