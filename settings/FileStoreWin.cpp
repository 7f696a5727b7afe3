// Win32 file access for the settings file, on wide paths. A writer opens its
// new file without sharing until the data is flushed, so a later writer's
// sweep cannot delete a file still being written; from there to the
// replacement the writers' lock keeps other writers of ours away. The
// lock is a named mutex per file: it needs no file of its own (the folder
// may take none) and the system hands it on when its holder dies.
#include "settings/FileStoreWin.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <utility>

#include "settings/FileStore.h"
#include "win32/FinalPath.h"
#include "win32/Handles.h"
#include "win32/TextConversion.h"

namespace vesper {

namespace {

using win::UniqueFileHandle;
using win::UniqueFind;
using win::UniqueKernelHandle;

bool IsBusy(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// The file that `file` leads to, links and junctions followed, as the system
// names it; the path itself when the file does not exist or has no such
// name (some network drives).
FilePath LinkTarget(const FilePath& file) {
    return win::SystemFinalName(file).value_or(file);
}

// How many names the file that `file` leads to has, and whether `file`
// itself is a symbolic link or a mount point (a name surrogate; other
// reparse points, such as a cloud file's placeholder, are files in their
// own right).
FileLinks LinksOf(const FilePath& file) {
    FileLinks links;
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    UniqueFileHandle target(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target || !::GetFileInformationByHandle(target.get(), &info)) return links;
    links.exists = true;
    links.names = info.nNumberOfLinks;
    UniqueFileHandle own(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (own && ::GetFileInformationByHandleEx(own.get(), FileAttributeTagInfo, &tag, sizeof tag))
        links.symbolicLink =
            (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag);
    return links;
}

bool Exists(const FilePath& file) {
    return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReadOnly(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The file's full name as the system makes it from the current folder; the
// name as given where it cannot.
std::wstring FullPath(const FilePath& file) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return file;
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

// The mutex name for a file: one per file whatever the case of its name.
std::wstring LockName(const FilePath& file) {
    // The same file named with and without the "\\?\" prefix that the
    // system's final names carry (before and after the file exists).
    std::wstring full = win::WithoutLongPathPrefix(FullPath(file));
    if (!full.empty()) ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a over the UTF-16 units
    for (wchar_t c : full) {
        hash = (hash ^ static_cast<std::uint16_t>(c)) * 0x100000001B3ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\Vesperdial.settings.%016llX", static_cast<unsigned long long>(hash));
    return name;
}

class MutexLock : public FileLock {
public:
    explicit MutexLock(UniqueKernelHandle mutex) : mutex_(std::move(mutex)) {}
    ~MutexLock() override { ::ReleaseMutex(mutex_.get()); }

private:
    UniqueKernelHandle mutex_;
};

bool WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : (1u << 20));
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Writes `bytes` to a new copy of `file` under a Writing name and flushes
// it: its name, or nothing with the reason in *refused (NoReplacement where
// the folder takes no new file).
std::optional<FilePath> WriteCopy(const FilePath& file, std::string_view bytes, WriteResult* refused) {
    FilePath tmp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && created == INVALID_HANDLE_VALUE; ++attempt) {
        tmp = CopyPathFor(file, CopyKind::Writing, NextCopyUnique());
        created =
            ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            *refused = e == ERROR_ACCESS_DENIED ? WriteResult::NoReplacement : WriteResult::Failed;
            if (e != ERROR_FILE_EXISTS) return std::nullopt;
        }
    }
    *refused = WriteResult::Failed;
    UniqueFileHandle h(created);
    if (!h) return std::nullopt;
    const bool written = WriteAll(h.get(), bytes) && ::FlushFileBuffers(h.get());
    const bool closed = ::CloseHandle(h.release()) != 0;
    if (!closed || !written) {
        ::DeleteFileW(tmp.c_str());
        return std::nullopt;
    }
    return tmp;
}

bool Rename(const FilePath& from, const FilePath& to, DWORD flags = 0) {
    return ::MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != FALSE;
}

class Win32FileStore : public FileStore {
public:
    explicit Win32FileStore(win::ReplaceFileCall replace) : replace_(replace) {}

    FileRead Read(const FilePath& file) const override {
        FileRead r;
        UniqueFileHandle h(::CreateFileW(file.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) {
            const DWORD e = ::GetLastError();
            r.status = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? FileRead::Status::Missing
                       : IsBusy(e)                                              ? FileRead::Status::Busy
                                                                                : FileRead::Status::Failed;
            return r;
        }
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h.get(), &size) || size.QuadPart < 0) {
            r.status = FileRead::Status::Failed;
            return r;
        }
        return ReadWholeFile(static_cast<std::uintmax_t>(size.QuadPart), [&](char* buf, std::size_t room) {
            DWORD n = 0;
            if (!::ReadFile(h.get(), buf, static_cast<DWORD>(room), &n, nullptr)) return -1LL;
            return static_cast<long long>(n);
        });
    }

    WriteResult Replace(const FilePath& link, std::string_view bytes) override {
        const FilePath file = LinkTarget(link);
        // A read-only settings file is the user's way of saying "keep it";
        // Windows refuses to replace it and so do we, on any system.
        const DWORD attributes = ::GetFileAttributesW(file.c_str());
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
        if (exists && (ReadOnly(attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY)))
            return WriteResult::Failed;
        if (SaveWayFor(LinksOf(link)) == SaveWay::InPlace) return WriteResult::NoReplacement;
        WriteResult refused = WriteResult::Failed;
        const std::optional<FilePath> written = WriteCopy(file, bytes, &refused);
        if (!written) return refused;
        Step(SaveStep::CopyWritten);
        if (!exists) {
            // Nothing to move aside: one rename puts it in place.
            if (Rename(*written, file)) {
                Step(SaveStep::Replaced);
                return WriteResult::Done;
            }
            const DWORD e = ::GetLastError();
            ::DeleteFileW(written->c_str());
            // Made meanwhile by a writer that is not ours: the next try replaces it.
            return (e == ERROR_ALREADY_EXISTS || IsBusy(e)) ? WriteResult::Busy : WriteResult::Failed;
        }
        // Whole and flushed: from here on the copy is one that a start may
        // take should the file go missing (ReplaceFileW renames in steps, and
        // its write-through flag "is not supported").
        const FilePath ready = CopyPathFor(file, CopyKind::Ready, NextCopyUnique());
        if (!Rename(*written, ready)) {
            ::DeleteFileW(written->c_str());
            return IsBusy(::GetLastError()) ? WriteResult::Busy : WriteResult::Failed;
        }
        Step(SaveStep::CopyReady);
        // ReplaceFileW gives the new file the old one's ACL, streams, creation
        // time and identity, which a rename would lose; its attributes are not
        // among what it promises to keep, so they go onto the new file first.
        ::SetFileAttributesW(ready.c_str(),
                             attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                           FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
        // The old file goes to a name of ours on the way, one that a start
        // finds when the steps stop half-way, rather than to one the system
        // would choose and nobody find.
        const FilePath backup = CopyPathFor(file, CopyKind::Backup, NextCopyUnique());
        const bool replaced = replace_(file.c_str(), ready.c_str(), backup.c_str(),
                                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                       nullptr, nullptr) != FALSE;
        const DWORD e = replaced ? ERROR_SUCCESS : ::GetLastError();
        if (replaced) {
            Step(SaveStep::Replaced);
            ::DeleteFileW(backup.c_str());
            return WriteResult::Done;
        }
        if (e == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && !Exists(file)) {
            // The old file went to the backup name and the new one still has
            // its own: finish the move. Should that fail, the old file goes
            // back; should that fail too, both stay, for the next start.
            Step(SaveStep::OldMovedAside);
            if (Rename(ready, file)) {
                Step(SaveStep::Replaced);
                ::DeleteFileW(backup.c_str());
                return WriteResult::Done;
            }
            if (Rename(backup, file)) ::DeleteFileW(ready.c_str());
            return WriteResult::Failed;
        }
        // Every other failure leaves both files under their own names (1175,
        // 1176 with a backup name given, and the rest): a backup made all the
        // same is a copy of the old file, which is still in place. Neither
        // goes while the file is missing.
        if (Exists(file)) {
            ::DeleteFileW(ready.c_str());
            ::DeleteFileW(backup.c_str());
        }
        switch (e) {
            // A scanner, the indexer or a sync client holding the old file for
            // a moment; or an old file that may be written but not deleted
            // (its own ACL), which only the write in place can change.
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
            case ERROR_UNABLE_TO_REMOVE_REPLACED:
            case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
                return WriteResult::Denied;
            default:
                return IsBusy(e) ? WriteResult::Busy : WriteResult::Failed;
        }
    }

    WriteResult Overwrite(const FilePath& link, std::string_view bytes) override {
        const FilePath file = LinkTarget(link);
        if (ReadOnly(::GetFileAttributesW(file.c_str()))) return WriteResult::Failed;
        UniqueFileHandle h(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) return IsBusy(::GetLastError()) ? WriteResult::Busy : WriteResult::Failed;
        LARGE_INTEGER old{}, length{}, start{};
        length.QuadPart = static_cast<LONGLONG>(bytes.size());
        if (!::GetFileSizeEx(h.get(), &old)) return WriteResult::Failed;
        // Room for the longer contents first, so that a full disk stops the
        // write before it has changed a byte.
        if (length.QuadPart > old.QuadPart &&
            (!::SetFilePointerEx(h.get(), length, nullptr, FILE_BEGIN) || !::SetEndOfFile(h.get()))) {
            ::SetFilePointerEx(h.get(), old, nullptr, FILE_BEGIN);
            ::SetEndOfFile(h.get());
            return WriteResult::Failed;
        }
        // The journal, beside the name the program uses: the whole new
        // contents, flushed, before the file's first byte changes. Where the
        // folder takes no new file, the write goes on without one.
        const FilePath journal = CopyPathFor(link, CopyKind::Journal, 0);
        WriteResult refused = WriteResult::Failed;
        const std::optional<FilePath> copy = WriteCopy(link, bytes, &refused);
        const bool journaled = copy && Rename(*copy, journal, MOVEFILE_REPLACE_EXISTING);
        if (copy && !journaled) ::DeleteFileW(copy->c_str());
        if (journaled) Step(SaveStep::JournalWritten);
        if (!::SetFilePointerEx(h.get(), start, nullptr, FILE_BEGIN) || !WriteAll(h.get(), bytes) ||
            !::FlushFileBuffers(h.get()))
            return WriteResult::Failed;
        Step(SaveStep::InPlaceWritten);
        if (!::SetFilePointerEx(h.get(), length, nullptr, FILE_BEGIN) || !::SetEndOfFile(h.get()) ||
            !::FlushFileBuffers(h.get()))
            return WriteResult::Failed;
        Step(SaveStep::InPlaceDone);
        if (journaled) ::DeleteFileW(journal.c_str());
        return WriteResult::Done;
    }

    std::vector<SavedCopy> Copies(const FilePath& file) const override { return CopiesOf(file); }
    // A live writer's Writing copy is open without delete sharing, so this
    // fails for it and succeeds only for what a killed writer left.
    bool Remove(const SavedCopy& copy) override { return ::DeleteFileW(copy.path.c_str()) != FALSE; }

    std::string FullPathText(const FilePath& file) const override { return win::Narrow(FullPath(file)); }

    std::unique_ptr<FileLock> Lock(const FilePath& file, WaitClock::time_point deadline) override {
        UniqueKernelHandle mutex(::CreateMutexW(nullptr, FALSE, LockName(LinkTarget(file)).c_str()));
        if (!mutex) return std::make_unique<FileLock>();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now());
        switch (::WaitForSingleObject(mutex.get(), left.count() > 0 ? static_cast<DWORD>(left.count()) : 0)) {
            case WAIT_OBJECT_0:
            case WAIT_ABANDONED:  // its holder died; what it left is the file as it is
                return std::make_unique<MutexLock>(std::move(mutex));
            case WAIT_TIMEOUT:
                return nullptr;
            default:
                return std::make_unique<FileLock>();
        }
    }

private:
    win::ReplaceFileCall replace_;
};

}  // namespace

WaitClock::time_point WaitClock::now() noexcept {
    // Milliseconds since the system started, never set back.
    return time_point(std::chrono::milliseconds(::GetTickCount64()));
}

void WaitClock::Pause(std::chrono::milliseconds pause) noexcept {
    ::Sleep(static_cast<DWORD>(pause.count()));
}

FileStore& PlatformFileStore() {
    static Win32FileStore store(&::ReplaceFileW);
    return store;
}

std::unique_ptr<FileStore> win::NewWin32FileStore(ReplaceFileCall replace) {
    return std::make_unique<Win32FileStore>(replace);
}

std::vector<SavedCopy> CopiesOf(const FilePath& file) {
    std::vector<SavedCopy> found;
    // Names only (no short 8.3 names), each checked in full below.
    WIN32_FIND_DATAW data;
    const UniqueFind find(::FindFirstFileExW((file + L".*").c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr, 0));
    if (!find) return found;
    do {
        FilePath candidate = file.substr(0, FileNameStart(file)) + data.cFileName;
        const std::optional<CopyKind> kind = CopyKindOf(file, candidate);
        if (!kind || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::int64_t modified = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                      data.ftLastWriteTime.dwLowDateTime;
        found.push_back({std::move(candidate), *kind, modified});
    } while (::FindNextFileW(find.get(), &data));
    return found;
}

}  // namespace vesper
