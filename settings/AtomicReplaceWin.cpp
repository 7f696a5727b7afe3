// Win32 file access for the settings file, on wide paths. A writer opens its
// temporary file without sharing until the data is flushed, so a later
// writer's cleanup cannot delete a file still being written.
#include <windows.h>

#include "settings/AtomicReplace.h"
#include "win32/Handles.h"

namespace vesper {

namespace {

using win::UniqueFileHandle;

bool WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : (1u << 20));
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& file) {
    // A live writer's file is open without delete sharing, so this fails
    // for it and succeeds only for what a killed writer left.
    for (const std::filesystem::path& tmp : TemporariesOf(file)) ::DeleteFileW(tmp.c_str());
}

class Win32FileStore : public FileStore {
public:
    FileRead Read(const std::filesystem::path& file) const override {
        FileRead r;
        UniqueFileHandle h(::CreateFileW(file.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) {
            const DWORD e = ::GetLastError();
            r.status = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? FileRead::Status::Missing
                                                                                : FileRead::Status::Failed;
            return r;
        }
        r.status = FileRead::Status::Failed;
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h.get(), &size) || size.QuadPart < 0 ||
            static_cast<std::uintmax_t>(size.QuadPart) > kMaxSettingsFileSize)
            return r;
        r.bytes.reserve(static_cast<std::size_t>(size.QuadPart));
        char buf[65536];
        for (;;) {
            DWORD n = 0;
            if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) {
                r.bytes.clear();
                return r;
            }
            if (n == 0) break;
            r.bytes.append(buf, n);
            if (r.bytes.size() > kMaxSettingsFileSize) {
                r.bytes.clear();
                return r;
            }
        }
        r.status = FileRead::Status::Ok;
        return r;
    }

    bool Replace(const std::filesystem::path& file, std::string_view bytes) override {
        // A read-only settings file is the user's way of saying "keep it";
        // Windows refuses to replace it and so do we, on any system.
        const DWORD attributes = ::GetFileAttributesW(file.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
        RemoveStaleTemporaries(file);
        std::filesystem::path tmp;
        HANDLE created = INVALID_HANDLE_VALUE;
        for (int attempt = 0; attempt < 16 && created == INVALID_HANDLE_VALUE; ++attempt) {
            tmp = TemporaryPathFor(file, NextTemporaryUnique());
            created = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
            if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        UniqueFileHandle h(created);
        if (!h) return false;
        const bool written = WriteAll(h.get(), bytes) && ::FlushFileBuffers(h.get());
        const bool closed = ::CloseHandle(h.release()) != 0;
        if (!closed || !written ||
            !::MoveFileExW(tmp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ::DeleteFileW(tmp.c_str());
            return false;
        }
        return true;
    }
};

}  // namespace

FileStore& PlatformFileStore() {
    static Win32FileStore store;
    return store;
}

}  // namespace vesper
