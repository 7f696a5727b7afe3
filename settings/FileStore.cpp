#include "settings/FileStore.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

namespace vesper {

namespace {

bool IsHex(FilePath::value_type c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::size_t FileNameStart(const FilePath& file) {
#ifdef _WIN32
    const std::size_t sep = file.find_last_of(L"\\/");
    if (sep != FilePath::npos) return sep + 1;
    return file.size() >= 2 && file[1] == L':' ? 2 : 0;  // "C:clock.ini"
#else
    const std::size_t sep = file.rfind('/');
    return sep == FilePath::npos ? 0 : sep + 1;
#endif
}

SaveWay SaveWayFor(const FileLinks& links) {
    if (!links.exists) return SaveWay::Replace;
    return links.symbolicLink || links.names > 1 ? SaveWay::InPlace : SaveWay::Replace;
}

std::unique_ptr<FileLock> FileStore::Lock(const FilePath&, WaitClock::time_point) {
    return std::make_unique<FileLock>();
}

FilePath TemporaryPathFor(const FilePath& file, std::uint64_t unique) {
    char suffix[32];
    const int n =
        std::snprintf(suffix, sizeof suffix, ".%016llX.tmp", static_cast<unsigned long long>(unique));
    FilePath tmp = file;
    tmp.append(suffix, suffix + n);  // ASCII: the same characters in either width
    return tmp;
}

bool IsTemporaryPathOf(const FilePath& file, const FilePath& candidate) {
    const std::size_t baseStart = FileNameStart(file), nameStart = FileNameStart(candidate);
    const std::size_t baseSize = file.size() - baseStart;
    const std::size_t nameSize = candidate.size() - nameStart;
    constexpr std::size_t kDigits = 16;
    if (nameSize != baseSize + 1 + kDigits + 4) return false;
    if (candidate.compare(nameStart, baseSize, file, baseStart, baseSize) != 0) return false;
    const std::size_t digits = nameStart + baseSize + 1;
    if (candidate[digits - 1] != '.') return false;
    for (std::size_t i = digits; i < digits + kDigits; ++i)
        if (!IsHex(candidate[i])) return false;
    const std::size_t ext = digits + kDigits;
    return candidate[ext] == '.' && candidate[ext + 1] == 't' && candidate[ext + 2] == 'm' &&
           candidate[ext + 3] == 'p';
}

std::uint64_t NextTemporaryUnique() {
    // Random per process (a pid alone repeats across killed writers), plus a
    // counter within it.
    static const std::uint64_t base = [] {
        std::random_device rd;
        std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
        v ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return v;
    }();
    static std::atomic<std::uint64_t> counter{0};
    return base + 0x9E3779B97F4A7C15ull * ++counter;
}

}  // namespace vesper
