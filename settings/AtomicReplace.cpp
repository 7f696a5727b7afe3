/*
 * Names the temporary files through which the settings file is replaced, and finds those left in
 * its folder. A writer passes the number from NextTemporaryUnique to TemporaryPathFor; a later one
 * calls TemporariesOf, which puts each folder entry through IsTemporaryPathOf. Building and
 * matching must keep to one pattern, or leftovers go unfound.
 */
#include "settings/AtomicReplace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

namespace vesper {

namespace {

std::string Utf8Name(const std::filesystem::path& p) {
    const std::u8string s = p.filename().u8string();
    return std::string(s.begin(), s.end());
}

// A bare "clock.ini" has an empty parent path, which a directory iterator cannot open, so "."
// stands in for it.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

// Capitals only, because the %016llX in TemporaryPathFor prints no others.
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::unique_ptr<FileLock> FileStore::Lock(const std::filesystem::path&,
                                          std::chrono::steady_clock::time_point) {
    return std::make_unique<FileLock>();
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& file, std::uint64_t unique) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llX.tmp", static_cast<unsigned long long>(unique));
    const std::string name = Utf8Name(file) + suffix;
    return FolderOf(file) / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

bool IsTemporaryPathOf(const std::filesystem::path& file, const std::filesystem::path& candidate) {
    const std::string base = Utf8Name(file);
    const std::string name = Utf8Name(candidate);
    constexpr std::size_t kDigits = 16;
    // For "clock.ini" this is 9 + 1 + 16 + 4 = 30 bytes. Settling the size first keeps the
    // indexing below in range.
    if (name.size() != base.size() + 1 + kDigits + 4) return false;
    if (name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return false;
    if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    for (std::size_t i = base.size() + 1; i < base.size() + 1 + kDigits; ++i)
        if (!IsHex(name[i])) return false;
    return true;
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
    // The multiplier is odd, so within a process no value comes back before the 64-bit counter
    // wraps.
    return base + 0x9E3779B97F4A7C15ull * ++counter;
}

std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(FolderOf(file), ec);
    // A folder that cannot be opened or read on ends the loop without an exception; the names
    // found so far are returned.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (IsTemporaryPathOf(file, it->path())) found.push_back(it->path());
    return found;
}

}  // namespace vesper
