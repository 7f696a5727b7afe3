// The settings file's store: a read of the whole file that tells a missing
// file from an unreadable one, a replacement that never leaves half a file, a
// write in place for folders that take no new file, and a lock between the
// programs that write the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vesper {

// A file's name as the system's file calls take it: UTF-16 on Windows, bytes
// elsewhere. A plain string, not std::filesystem::path, whose library
// (with the locale machinery its conversions bring) would be most of the
// program's size; a std::filesystem::path converts to it implicitly.
#ifdef _WIN32
using FilePath = std::wstring;
#else
using FilePath = std::string;
#endif

// The clock of every wait for the settings file: monotonic, so that a change
// of the system time neither ends a wait early nor stretches it. (The
// Windows build's C++ library, of the win32 thread model, reads its
// steady_clock from the wall clock.)
struct WaitClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<WaitClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
    // Gives up the thread for about `pause`.
    static void Pause(std::chrono::milliseconds pause) noexcept;
};

// A settings file larger than this is not ours: it is neither read whole into
// memory nor replaced.
inline constexpr std::uintmax_t kMaxSettingsFileSize = 64u * 1024 * 1024;

struct FileRead {
    // Busy: another program has the file open in a way that stops reading
    // it for now.
    enum class Status { Ok, Missing, Busy, Failed };
    Status status = Status::Missing;
    std::string bytes;
};

enum class WriteResult {
    Done,
    // Another program has the file open in a way that stops this write for
    // now; worth another try.
    Busy,
    // The file must not or cannot be replaced by a new one: it is reached
    // through a link (SaveWayFor), its folder takes no new file, or a new
    // file could not take the old one's owner. Only from Replace.
    NoReplacement,
    // The system refused to put the new file in the old one's place: a virus
    // scanner, the search indexer or a sync client holding the file for a
    // moment, or a file that may be written but not deleted. Worth another
    // try; when the tries run out, the file may still be written in place.
    // Only from Replace.
    Denied,
    Failed,
};

// Held by one writer at a time; released when destroyed.
class FileLock {
public:
    virtual ~FileLock() = default;
};

class FileStore {
public:
    virtual ~FileStore() = default;
    virtual FileRead Read(const FilePath& file) const = 0;
    // Writes bytes to a new temporary file beside the target, flushes it to
    // the disk and puts it in the target's place. An existing target keeps
    // its permissions, attributes and owner. A target that SaveWayFor sends
    // to the write in place (one with other names, or a symbolic link) is
    // left alone: NoReplacement. A read-only target is refused. On any result but Done the temporary file is
    // gone and the target untouched, save where the system lost the target half-way through: the temporary
    // file then stays, the only copy of the contents. Temporary files left by an earlier, killed writer are
    // removed on the way.
    virtual WriteResult Replace(const FilePath& file, std::string_view bytes) = 0;
    // Writes bytes over the existing file itself (through a link): the whole
    // new contents, flushed, then cut to their length. For where Replace
    // cannot work; a failure part-way can leave part of the old contents.
    virtual WriteResult Overwrite(const FilePath& file, std::string_view bytes) = 0;
    // The lock that the writers of `file` take around reading, changing and
    // writing it; waits for another holder until `deadline`, then gives
    // nullptr. Where no lock can be had for other reasons, a lock that holds
    // nothing: the write goes on as it would without one.
    virtual std::unique_ptr<FileLock> Lock(const FilePath& file, WaitClock::time_point deadline);
    // The file's full name in UTF-8, for messages: made absolute against the
    // current folder the way the system does; the name as given where it
    // cannot.
    virtual std::string FullPathText(const FilePath& file) const = 0;
};

// What a settings file's name is, as far as the way of saving it goes.
struct FileLinks {
    bool exists = false;
    // The names the file has in its file system (hard links): 1 for a
    // plain file.
    std::uint32_t names = 1;
    // The name itself is a symbolic link (not a folder on the way to it).
    bool symbolicLink = false;
};

enum class SaveWay { Replace, InPlace };

// A file with other names, or reached through a symbolic link, is written
// in place: a new file put in its place would belong to this name alone,
// and the other names (a package manager's kept copy, a link's target
// elsewhere) would keep the old contents or lose the link. Everything else,
// and a file not there yet, is replaced whole.
SaveWay SaveWayFor(const FileLinks& links);

// The platform's store (POSIX in the core, Win32 in the Windows layer).
FileStore& PlatformFileStore();

// Where the file's own name begins in `file`: after its folder (and on
// Windows after a drive without folder, "C:clock.ini").
std::size_t FileNameStart(const FilePath& file);

// Temporary files of `file` are "<file name>.<16 hex digits>.tmp" in its
// folder, so that a later writer can find the ones a killed writer left.
FilePath TemporaryPathFor(const FilePath& file, std::uint64_t unique);
bool IsTemporaryPathOf(const FilePath& file, const FilePath& candidate);
// A fresh value for TemporaryPathFor, different in every call and process.
std::uint64_t NextTemporaryUnique();
// The temporary files of `file` present now (platform's file access).
std::vector<FilePath> TemporariesOf(const FilePath& file);

}  // namespace vesper
