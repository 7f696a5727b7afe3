// POSIX file access for the settings file. A writer holds an exclusive
// flock on its temporary file from creation to rename, which is how a later
// writer tells a killed writer's leftover from a live writer's file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "settings/AtomicReplace.h"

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

void RemoveStaleTemporaries(const std::filesystem::path& file) {
    for (const std::filesystem::path& tmp : TemporariesOf(file)) {
        Fd fd(::open(tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!fd) continue;
        // A live writer holds the lock; only a dead one's file is free.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat opened {
        }, named{};
        // The name must still be this file (a writer may have renamed it
        // over the settings file meanwhile).
        if (::fstat(fd.get(), &opened) == 0 && ::lstat(tmp.c_str(), &named) == 0 && SameFile(opened, named))
            ::unlink(tmp.c_str());
    }
}

// Creates and locks a new temporary file for `file`.
int CreateTemporary(const std::filesystem::path& file, std::filesystem::path* tmp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tmp = TemporaryPathFor(file, NextTemporaryUnique());
        const int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        struct stat st {};
        // A cleaner that got in between creation and lock has removed it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    return -1;
}

void SyncFolder(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

class PosixFileStore : public FileStore {
public:
    FileRead Read(const std::filesystem::path& file) const override {
        FileRead r;
        Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd) {
            r.status =
                (errno == ENOENT || errno == ENOTDIR) ? FileRead::Status::Missing : FileRead::Status::Failed;
            return r;
        }
        r.status = FileRead::Status::Failed;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uintmax_t>(st.st_size) > kMaxSettingsFileSize)
            return r;
        r.bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd.get(), buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                r.bytes.clear();
                return r;
            }
            if (n == 0) break;
            r.bytes.append(buf, static_cast<std::size_t>(n));
            if (r.bytes.size() > kMaxSettingsFileSize) {
                r.bytes.clear();
                return r;
            }
        }
        r.status = FileRead::Status::Ok;
        return r;
    }

    bool Replace(const std::filesystem::path& file, std::string_view bytes) override {
        RemoveStaleTemporaries(file);
        std::filesystem::path tmp;
        Fd fd(CreateTemporary(file, &tmp));
        if (!fd) return false;
        struct stat old {};
        if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.get(), old.st_mode & 07777);
        // The lock stays held until the rename is done.
        if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
            ::rename(tmp.c_str(), file.c_str()) != 0) {
            ::unlink(tmp.c_str());
            return false;
        }
        SyncFolder(file);
        return true;
    }
};

}  // namespace

FileStore& PlatformFileStore() {
    static PosixFileStore store;
    return store;
}

}  // namespace vesper
