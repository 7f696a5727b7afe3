/*
 * Builds the text of a failed Win32 call's exception from the call's name, the error code and the
 * system's own message.
 */
#include "win32/Win32Error.h"

#include <cstdio>

#include "win32/TextConversion.h"

namespace vesper::win {

namespace {
std::string Describe(const char* call, DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring system = n ? std::wstring(text, n) : std::wstring();
    // FormatMessageW allocated this buffer itself, so it is freed here once the text has been
    // copied.
    if (text) ::LocalFree(text);
    // System messages end in a full stop and a line break, which would look odd inside a longer
    // report.
    while (!system.empty() && (system.back() == L'\r' || system.back() == L'\n' || system.back() == L'.' ||
                               system.back() == L' ' || system.back() == L'\u3002'))
        system.pop_back();
    char head[96];
    std::snprintf(head, sizeof head, "%s failed (%lu)", call, static_cast<unsigned long>(code));
    // A code the system has no text for still gives the call and the number, as in "SetTimer
    // failed (5)".
    return system.empty() ? std::string(head) : std::string(head) + ": " + Narrow(system);
}
}  // namespace

Win32Error::Win32Error(const char* call, DWORD code)
    : std::runtime_error(Describe(call, code)), call_(call), code_(code) {}

}  // namespace vesper::win
