#include "win32/FinalPath.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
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

namespace {
// Windows 8's FILE_ID_INFO and its class, which the headers show only to
// programs that need Windows 8; this one asks and takes a refusal.
constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
struct FileIdInfo128 {
    ULONGLONG VolumeSerialNumber;
    BYTE Identifier[16];
};
static_assert(sizeof(FileIdInfo128) == 24);
}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::wstring& path, const FileIdCalls& calls) {
    // No access asked, as for the final name: a folder opens too, and so
    // does a file another program holds open for writing.
    UniqueFileHandle h(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!calls.byHandle(h.get(), &info)) return std::nullopt;
    FileIdentity identity;
    // The 32-bit serial number in both cases: FILE_ID_INFO's 64-bit one is
    // another number for the same NTFS volume, and a start on either call
    // must find the lock of a start on the other.
    identity.volume = info.dwVolumeSerialNumber;
    identity.links = info.nNumberOfLinks;
    FileIdInfo128 ex{};
    if (calls.byHandleEx && calls.byHandleEx(h.get(), kFileIdInfo, &ex, sizeof ex)) {
        std::copy(std::begin(ex.Identifier), std::end(ex.Identifier), identity.id.begin());
    } else {
        // Refused (ERROR_INVALID_PARAMETER before Windows 8, or by the file
        // system): the 64-bit index, unique on NTFS and FAT while the file
        // stays where it is.
        const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        for (int i = 0; i < 8; ++i) identity.id[i] = static_cast<std::uint8_t>(index >> (8 * i));
    }
    return identity;
}

}  // namespace vesper::win
