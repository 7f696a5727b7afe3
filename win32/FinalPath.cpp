#include "win32/FinalPath.h"

#include <windows.h>

#include <optional>

#include "win32/Handles.h"

namespace vesper::win {

std::wstring WithoutLongPathPrefix(std::wstring name) {
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        name.replace(0, 8, L"\\\\");
    } else if (name.rfind(L"\\\\?\\", 0) == 0) {
        name.erase(0, 4);
    }
    return name;
}

std::optional<std::wstring> SystemFinalName(const std::wstring& path) {
    // No access asked: only the name is wanted, and a folder opens too.
    UniqueFileHandle h(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h.get(), name.data(), static_cast<DWORD>(name.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        if (n < name.size()) {
            name.resize(n);
            return name;
        }
        name.resize(n);  // the size it needs, its terminating zero included
    }
}

std::wstring FinalPathName(const std::wstring& path) {
    if (path.empty()) return path;
    if (std::optional<std::wstring> name = SystemFinalName(path))
        return WithoutLongPathPrefix(std::move(*name));
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos || sep + 1 == path.size()) return path;
    std::wstring folder = path.substr(0, sep);
    if (folder.empty() || folder.back() == L':') folder += L'\\';  // a root: "C:\", "\"
    const std::optional<std::wstring> final = SystemFinalName(folder);
    if (!final) return path;
    std::wstring name = WithoutLongPathPrefix(*final);
    if (name.empty() || name.back() != L'\\') name += L'\\';
    return name + path.substr(sep + 1);
}

}  // namespace vesper::win
