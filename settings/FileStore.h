// The settings file's store: a read of the whole file that tells a missing
// file from an unreadable one, a replacement that never leaves half a file, a
// write in place for folders that take no new file, and a lock between the
// programs that write the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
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
    // The settings file was missing and these are the contents of the
    // newest whole copy a save left beside it (ReadSettings).
    bool fromCopy = false;
};

// The whole of a file of `size` bytes (as the system reports it) through
// `read(buffer, room)`, which gives the bytes read, 0 at the end or a
// negative count on an error: Failed for a file above kMaxSettingsFileSize
// (also one that grows past it while being read) and on an error.
template <class ReadChunk>
FileRead ReadWholeFile(std::uintmax_t size, ReadChunk read) {
    FileRead r;
    r.status = FileRead::Status::Failed;
    if (size > kMaxSettingsFileSize) return r;
    r.bytes.reserve(static_cast<std::size_t>(size));
    char buf[65536];
    for (;;) {
        const long long n = read(buf, sizeof buf);
        if (n < 0 || r.bytes.size() + static_cast<std::size_t>(n) > kMaxSettingsFileSize) {
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;
        r.bytes.append(buf, static_cast<std::size_t>(n));
    }
    r.status = FileRead::Status::Ok;
    return r;
}

// The files a save leaves beside the settings file "<name>" while it works,
// and what each says about the settings:
enum class CopyKind {
    // "<name>.<16 hex>.part": being written, maybe cut off; never read.
    Writing,
    // "<name>.<16 hex>.new": written whole and flushed, about to take the
    // file's place.
    Ready,
    // "<name>.<16 hex>.bak": the file itself, moved aside by the
    // replacement on the way.
    Backup,
    // "<name>.journal": the whole new contents that a write in place is
    // putting into the file, flushed before the file's first byte changes.
    Journal,
    // "<name>.<16 hex>.tmp": what earlier versions left (their temporary
    // file or the old file moved aside), whole only if it reads whole.
    Earlier,
};

struct SavedCopy {
    FilePath path;
    CopyKind kind = CopyKind::Writing;
    // The time of its last write in the platform's units; copies of one
    // folder compare by it.
    std::int64_t modified = 0;
};

// The kind of copy `candidate` is of `file`, if any (names as above).
std::optional<CopyKind> CopyKindOf(const FilePath& file, const FilePath& candidate);
// The name of a copy of `file` (unique is ignored for the journal).
FilePath CopyPathFor(const FilePath& file, CopyKind kind, std::uint64_t unique);
// Whether the text of a copy from an earlier version is whole: not empty, no
// NUL (what a cut-off write leaves on many file systems), its last line
// ended and at least one key in a section. Such a file never held a
// save's marks, so this is the best that can be told of it.
bool ReadsWhole(std::string_view bytes);
// The copy to take when the file is missing, given each copy's read
// (reads[i] for copies[i]): the newest whole one (a journal, a ready copy,
// a backup, in that order when their times are equal); nothing when none
// is whole.
std::optional<std::size_t> NewestWholeCopy(const std::vector<SavedCopy>& copies,
                                           const std::vector<FileRead>& reads);

// What a save is doing, for a test that stops the program there.
enum class SaveStep {
    CopyWritten,     // the new contents flushed under the Writing name
    CopyReady,       // renamed to the Ready name
    OldMovedAside,   // the file under the Backup name, the new one not yet in its place
    Replaced,        // the new file under the file's name, the backup not yet removed
    JournalWritten,  // the journal in place, the file not yet touched
    InPlaceWritten,  // the new contents written over the file, not yet cut to length
    InPlaceDone,     // the file whole, the journal not yet removed
};
using SaveStepHook = void (*)(SaveStep);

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
    // Writes bytes to a new file beside the target (a Writing copy), flushes
    // it to the disk and puts it in the target's place. An existing target
    // keeps its permissions, attributes and owner. A target that SaveWayFor
    // sends to the write in place (one with other names, or a symbolic link)
    // is left alone: NoReplacement. A read-only target is refused. On any
    // result but Done the target is untouched and the new file gone, save
    // where the system stopped half-way with the target moved aside: then
    // the copies stay, for ReadSettings to find.
    virtual WriteResult Replace(const FilePath& file, std::string_view bytes) = 0;
    // Writes bytes over the existing file itself (through a link): the whole
    // new contents, flushed, then cut to their length. Before the first byte
    // changes, the new contents go whole and flushed into the journal beside
    // the file, removed once the file is whole; a folder that takes no new
    // file gets the write without one.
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
    // The copies of `file` that saves left beside it (none in a store that
    // keeps no files).
    virtual std::vector<SavedCopy> Copies(const FilePath& file) const;
    // Removes a copy, unless a live writer still has it (Writing and Earlier
    // copies): false when it stays.
    virtual bool Remove(const SavedCopy& copy);

    // The settings as the next start is to see them, the writers' lock held:
    // the file; where a journal is left, the journal's contents (written
    // into the file first when they differ and `repair` is set: a write in
    // place cut off); where the file is missing, the newest whole copy
    // (fromCopy), which the next save puts under the file's name.
    FileRead ReadSettings(const FilePath& file, bool repair);
    // After a save that put the file in place, the lock held: removes every
    // copy of it that no live writer has; nothing while the file is missing.
    void SweepCopies(const FilePath& file);

    // Called at each step of a save (tests that stop the program there).
    void SetStepHook(SaveStepHook hook) { hook_ = hook; }

protected:
    void Step(SaveStep step) const {
        if (hook_) hook_(step);
    }

private:
    SaveStepHook hook_ = nullptr;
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

// A fresh value for CopyPathFor, different in every call and process.
std::uint64_t NextCopyUnique();
// The copies of `file` present now (platform's file access), as
// FileStore::Copies of the platform's store gives them.
std::vector<SavedCopy> CopiesOf(const FilePath& file);

}  // namespace vesper
