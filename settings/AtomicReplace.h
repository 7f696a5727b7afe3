// Whole-file access for the settings file: a read that tells a missing file
// from an unreadable one, and a replacement that never leaves half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesper {

// A settings file larger than this is not ours: it is neither read whole into
// memory nor replaced.
inline constexpr std::uintmax_t kMaxSettingsFileSize = 64u * 1024 * 1024;

struct FileRead {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;
};

class FileStore {
public:
    virtual ~FileStore() = default;
    virtual FileRead Read(const std::filesystem::path& file) const = 0;
    // Writes bytes to a new temporary file in the target's folder, flushes it
    // to the disk and renames it over the target. False when any step fails;
    // the temporary file is gone then and the target untouched. Temporary
    // files left by an earlier, killed writer are removed on the way.
    virtual bool Replace(const std::filesystem::path& file, std::string_view bytes) = 0;
};

// The platform's store (POSIX in the core, Win32 in the Windows layer).
FileStore& PlatformFileStore();

// Temporary files of `file` are "<file name>.<16 hex digits>.tmp" in its
// folder, so that a later writer can find the ones a killed writer left.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& file, std::uint64_t unique);
bool IsTemporaryPathOf(const std::filesystem::path& file, const std::filesystem::path& candidate);
// A fresh value for TemporaryPathFor, different in every call and process.
std::uint64_t NextTemporaryUnique();
// The temporary files of `file` present now.
std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& file);

}  // namespace vesper
