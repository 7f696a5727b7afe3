// The name the system finally gives a file, for the one name a file has
// whatever path reaches it.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vesper::win {

// The final name of an existing file or folder as the system gives it, with
// its "\\?\" prefix, usable in file calls beyond MAX_PATH; nothing where it
// cannot be opened or named.
std::optional<std::wstring> SystemFinalName(const std::wstring& path);

// "\\?\C:\x" as "C:\x", "\\?\UNC\server\share" as "\\server\share"; any other
// name as it is.
std::wstring WithoutLongPathPrefix(std::wstring name);

// The file's path as the system names it once every link on the way is
// followed: symbolic links and junctions to their targets, SUBST and mapped
// drives to the volume or share they stand for, 8.3 names to long names,
// each name in the case it is stored in; without the "\\?\" prefix. A file
// not there yet gets its folder's final name with its own name. The path as
// given where the system names neither (a folder that is not there, a volume
// without a drive letter, some network file systems).
std::wstring FinalPathName(const std::wstring& path);

// What the file system calls a file or folder, whatever name reaches it.
struct FileIdentity {
    std::uint64_t volume = 0;  // the volume's serial number
    // The file ID: FILE_ID_INFO's 128 bits, or the 64 of
    // BY_HANDLE_FILE_INFORMATION in the first eight bytes, low byte first
    // (which is how NTFS's 128-bit IDs hold them too).
    std::array<std::uint8_t, 16> id{};
    std::uint32_t links = 0;  // the names it has (hard links)
};

// The file calls IdentifyFile makes, replaceable so that a test can refuse
// the newer one as older systems and some file systems do.
struct FileIdCalls {
    decltype(&::GetFileInformationByHandleEx) byHandleEx = &::GetFileInformationByHandleEx;
    decltype(&::GetFileInformationByHandle) byHandle = &::GetFileInformationByHandle;
};

// The identity of an existing file or folder (links followed): the serial
// number of its volume and the number of its names from
// GetFileInformationByHandle, its ID from GetFileInformationByHandleEx's
// FileIdInfo (Windows 8 and later; ReFS's IDs need all 128 bits), else from
// the former. Nothing where it cannot be opened or the system names
// neither.
std::optional<FileIdentity> IdentifyFile(const std::wstring& path, const FileIdCalls& calls = {});

}  // namespace vesper::win
