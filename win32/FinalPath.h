// The name the system finally gives a file, for the one name a file has
// whatever path reaches it.
#pragma once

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

}  // namespace vesper::win
