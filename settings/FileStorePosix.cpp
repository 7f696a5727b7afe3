// POSIX file access for the settings file. A writer holds an exclusive
// flock on each copy it makes (the new file, the journal) from creation to
// its end, which is how a later writer tells a killed writer's leftover from
// a live writer's file. The
// writers' lock is a flock on the file's folder: it survives the renames that
// replace the file, and the system drops it when a writer dies.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <thread>

#include "settings/FileStore.h"

namespace vesper {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes a copy that no live writer holds; false when it stays.
bool RemoveUnheld(const FilePath& copy) {
    Fd fd(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return false;
    // A live writer holds the lock; only a dead one's file is free.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    struct stat opened {
    }, named{};
    // The name must still be this file (a writer may have renamed it
    // meanwhile).
    return ::fstat(fd.get(), &opened) == 0 && ::lstat(copy.c_str(), &named) == 0 && SameFile(opened, named) &&
           ::unlink(copy.c_str()) == 0;
}

// Creates and locks a new copy of `file` under a Writing name; -1 with
// errno set when it cannot.
int CreateTemporary(const FilePath& file, mode_t mode, FilePath* tmp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tmp = CopyPathFor(file, CopyKind::Writing, NextCopyUnique());
        const int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        struct stat st {};
        // A cleaner that got in between creation and lock has removed it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The file that `file` leads to: links followed, a relative link taken from
// its own folder. A link to nowhere leads to the file it names.
FilePath LinkTarget(std::filesystem::path file) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return file;
        const std::filesystem::path to = std::filesystem::read_symlink(file, ec);
        if (ec) return file;
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    return file;
}

// No write permission for anyone: the user's way of saying "keep it", as the
// read-only attribute is on Windows.
bool ReadOnly(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FileLinks LinksOf(const FilePath& file) {
    FileLinks links;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return links;
    links.exists = true;
    links.names = st.st_nlink > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_nlink);
    struct stat own {};
    links.symbolicLink = ::lstat(file.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    return links;
}

// When this process last let the writers' lock go (WaitClock's count).
std::atomic<WaitClock::rep> g_lastRelease{0};

// Between two tries at a lock held by another writer.
constexpr std::chrono::milliseconds kLockPoll{1};
// What a writer that takes the lock again right after letting it go leaves
// the others first: many polls, so that a busy machine's late wake-up still
// falls inside it.
constexpr std::chrono::milliseconds kLockYield{10};

class FolderLock : public FileLock {
public:
    explicit FolderLock(int fd) : fd_(fd) {}
    ~FolderLock() override {
        if (taken_) g_lastRelease = WaitClock::now().time_since_epoch().count();
    }
    void Taken() { taken_ = true; }

private:
    Fd fd_;  // closing it drops the lock
    bool taken_ = false;
};

void SyncFolder(const FilePath& file) {
    std::filesystem::path dir = std::filesystem::path(file).parent_path();
    if (dir.empty()) dir = ".";
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

// The whole of `bytes`, flushed, under the journal's name beside `link`: the
// descriptor that holds its lock, -1 where the folder takes no new file
// (then the write in place goes on without one).
int WriteJournal(const FilePath& link, const FilePath& journal, std::string_view bytes) {
    FilePath tmp;
    const int fd = CreateTemporary(link, 0600, &tmp);
    if (fd < 0) return -1;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0 || ::rename(tmp.c_str(), journal.c_str()) != 0) {
        ::unlink(tmp.c_str());
        ::close(fd);
        return -1;
    }
    SyncFolder(journal);
    return fd;
}

class PosixFileStore : public FileStore {
public:
    FileRead Read(const FilePath& file) const override {
        FileRead r;
        Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd) {
            r.status =
                (errno == ENOENT || errno == ENOTDIR) ? FileRead::Status::Missing : FileRead::Status::Failed;
            return r;
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            r.status = FileRead::Status::Failed;
            return r;
        }
        return ReadWholeFile(static_cast<std::uintmax_t>(st.st_size), [&](char* buf, std::size_t room) {
            for (;;) {
                const ssize_t n = ::read(fd.get(), buf, room);
                if (n >= 0 || errno != EINTR) return static_cast<long long>(n);
            }
        });
    }

    WriteResult Replace(const FilePath& link, std::string_view bytes) override {
        const FilePath file = LinkTarget(link);
        struct stat old {};
        const bool exists = ::stat(file.c_str(), &old) == 0;
        if (exists && (!S_ISREG(old.st_mode) || ReadOnly(old))) return WriteResult::Failed;
        if (SaveWayFor(LinksOf(link)) == SaveWay::InPlace) return WriteResult::NoReplacement;
        FilePath tmp;
        // Private until it has the old file's permissions, so that the
        // contents of a private file are never readable on the way.
        Fd fd(CreateTemporary(file, exists ? 0600 : 0644, &tmp));
        if (!fd)
            return (errno == EACCES || errno == EPERM) ? WriteResult::NoReplacement : WriteResult::Failed;
        if (exists) {
            // The new file takes the old one's owner and permissions, or it
            // does not take its place at all (the owner cannot be given away).
            struct stat made {};
            if (::fstat(fd.get(), &made) != 0 || ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                                                  ::fchown(fd.get(), old.st_uid, old.st_gid) != 0)) {
                ::unlink(tmp.c_str());
                return WriteResult::NoReplacement;
            }
            ::fchmod(fd.get(), old.st_mode & 07777);
        }
        // The lock on the new file stays held until the rename is done. The
        // rename replaces the file in one step: no backup on the way.
        if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
            ::unlink(tmp.c_str());
            return WriteResult::Failed;
        }
        Step(SaveStep::CopyWritten);
        if (::rename(tmp.c_str(), file.c_str()) != 0) {
            ::unlink(tmp.c_str());
            return WriteResult::Failed;
        }
        SyncFolder(file);
        Step(SaveStep::Replaced);
        return WriteResult::Done;
    }

    WriteResult Overwrite(const FilePath& link, std::string_view bytes) override {
        const FilePath file = LinkTarget(link);
        Fd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd) return WriteResult::Failed;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || ReadOnly(st)) return WriteResult::Failed;
        const auto length = static_cast<off_t>(bytes.size());
        // Room for the longer contents first, so that a full disk stops the
        // write before it has changed a byte.
        if (length > st.st_size && ::posix_fallocate(fd.get(), 0, length) != 0) {
            ::ftruncate(fd.get(), st.st_size);
            return WriteResult::Failed;
        }
        // The journal beside the name the program uses, held (locked) until
        // the file is whole.
        const FilePath journal = CopyPathFor(link, CopyKind::Journal, 0);
        Fd held(WriteJournal(link, journal, bytes));
        if (held) Step(SaveStep::JournalWritten);
        if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return WriteResult::Failed;
        Step(SaveStep::InPlaceWritten);
        if (::ftruncate(fd.get(), length) != 0 || ::fsync(fd.get()) != 0) return WriteResult::Failed;
        Step(SaveStep::InPlaceDone);
        if (held) {
            ::unlink(journal.c_str());
            SyncFolder(journal);
        }
        return WriteResult::Done;
    }

    std::vector<SavedCopy> Copies(const FilePath& file) const override { return CopiesOf(file); }
    bool Remove(const SavedCopy& copy) override { return RemoveUnheld(copy.path); }

    std::string FullPathText(const FilePath& file) const override {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(file, ec);
        return ec ? file : full.string();
    }

    std::unique_ptr<FileLock> Lock(const FilePath& file, WaitClock::time_point deadline) override {
        std::filesystem::path dir = std::filesystem::path(LinkTarget(file)).parent_path();
        if (dir.empty()) dir = ".";
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return std::make_unique<FileLock>();
        auto lock = std::make_unique<FolderLock>(fd);
        // flock neither waits with a deadline nor hands the lock to the one
        // waiting longest: a writer that takes it again at once after letting
        // it go would keep a polling one out for good. So a take right after
        // our own release first leaves the others that time.
        const auto sinceRelease =
            WaitClock::now() - WaitClock::time_point(WaitClock::duration(g_lastRelease));
        if (g_lastRelease != 0 && sinceRelease < kLockYield) WaitClock::Pause(kLockYield);
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                lock->Taken();
                return lock;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return std::make_unique<FileLock>();
            if (WaitClock::now() >= deadline) return nullptr;
            WaitClock::Pause(kLockPoll);
        }
    }
};

}  // namespace

WaitClock::time_point WaitClock::now() noexcept {
    return time_point(
        std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
}

void WaitClock::Pause(std::chrono::milliseconds pause) noexcept {
    std::this_thread::sleep_for(pause);
}

FileStore& PlatformFileStore() {
    static PosixFileStore store;
    return store;
}

std::vector<SavedCopy> CopiesOf(const FilePath& file) {
    std::vector<SavedCopy> found;
    std::filesystem::path dir = std::filesystem::path(file).parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const FilePath name = it->path();
        const std::optional<CopyKind> kind = CopyKindOf(file, name);
        struct stat st {};
        if (!kind || ::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back(
            {name, *kind, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    return found;
}

}  // namespace vesper
