#include "win32/Win32Error.h"

#include "win32/Handles.h"
#include "win32/TextConversion.h"

namespace vesper::win {

namespace {
// The system's words for `code`, without the line end and full stop.
std::string SystemWords(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const ScopeExit freeText([text] {
        if (text) ::LocalFree(text);
    });
    std::wstring system = n ? std::wstring(text, n) : std::wstring();
    while (!system.empty() && (system.back() == L'\r' || system.back() == L'\n' || system.back() == L'.' ||
                               system.back() == L' ' || system.back() == L'\u3002'))
        system.pop_back();
    return Narrow(system);
}

UserError Describe(const char* call, DWORD code) {
    std::string words = SystemWords(code);
    std::vector<std::string> fillIns{call, std::to_string(code)};
    if (words.empty()) return UserError(TextId::CallFailed, std::move(fillIns));
    fillIns.push_back(std::move(words));
    return UserError(TextId::CallFailedBecause, std::move(fillIns));
}
}  // namespace

Win32Error::Win32Error(const char* call, DWORD code)
    : UserError(Describe(call, code)), call_(call), code_(code) {}

}  // namespace vesper::win
