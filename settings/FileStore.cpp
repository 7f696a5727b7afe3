#include "settings/FileStore.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include "settings/IniDocument.h"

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

namespace {

constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::size_t kDigits = 16;

struct KindSuffix {
    CopyKind kind;
    std::string_view suffix;
};
constexpr KindSuffix kUniqueSuffixes[] = {
    {CopyKind::Writing, ".part"},
    {CopyKind::Ready, ".new"},
    {CopyKind::Backup, ".bak"},
    {CopyKind::Earlier, ".tmp"},
};

// Whether `name` from `at` holds exactly the ASCII text `ascii`.
bool HoldsAt(const FilePath& name, std::size_t at, std::string_view ascii) {
    if (name.size() - at != ascii.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i)
        if (name[at + i] != static_cast<FilePath::value_type>(ascii[i])) return false;
    return true;
}

int Rank(CopyKind kind) {
    switch (kind) {
        case CopyKind::Journal:
            return 3;
        case CopyKind::Ready:
            return 2;
        case CopyKind::Backup:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

FilePath CopyPathFor(const FilePath& file, CopyKind kind, std::uint64_t unique) {
    FilePath copy = file;
    if (kind == CopyKind::Journal) {
        copy.append(kJournalSuffix.begin(), kJournalSuffix.end());
        return copy;
    }
    char suffix[40];
    std::string_view ext;
    for (const KindSuffix& k : kUniqueSuffixes)
        if (k.kind == kind) ext = k.suffix;
    const int n =
        std::snprintf(suffix, sizeof suffix, ".%016llX%.*s", static_cast<unsigned long long>(unique),
                      static_cast<int>(ext.size()), ext.data());
    copy.append(suffix, suffix + n);  // ASCII: the same characters in either width
    return copy;
}

std::optional<CopyKind> CopyKindOf(const FilePath& file, const FilePath& candidate) {
    const std::size_t baseStart = FileNameStart(file), nameStart = FileNameStart(candidate);
    const std::size_t baseSize = file.size() - baseStart;
    if (candidate.size() - nameStart <= baseSize + 1) return std::nullopt;
    if (candidate.compare(nameStart, baseSize, file, baseStart, baseSize) != 0) return std::nullopt;
    const std::size_t dot = nameStart + baseSize;
    if (HoldsAt(candidate, dot, kJournalSuffix)) return CopyKind::Journal;
    if (candidate[dot] != '.' || candidate.size() < dot + 1 + kDigits) return std::nullopt;
    for (std::size_t i = dot + 1; i < dot + 1 + kDigits; ++i)
        if (!IsHex(candidate[i])) return std::nullopt;
    for (const KindSuffix& k : kUniqueSuffixes)
        if (HoldsAt(candidate, dot + 1 + kDigits, k.suffix)) return k.kind;
    return std::nullopt;
}

bool ReadsWhole(std::string_view bytes) {
    const std::string text = DecodeIniText(bytes).text;
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    if (text.back() != '\n' && text.back() != '\r') return false;
    bool inSection = false;
    std::size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // a byte order mark
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.empty() && line.front() == '[' && line.find(']') != std::string_view::npos)
            inSection = true;
        else if (inSection && !line.empty() && line.front() != ';' && line.front() != '#' &&
                 line.find('=') != std::string_view::npos)
            return true;
        pos = end + 1;
    }
    return false;
}

std::optional<std::size_t> NewestWholeCopy(const std::vector<SavedCopy>& copies,
                                           const std::vector<FileRead>& reads) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < copies.size() && i < reads.size(); ++i) {
        const SavedCopy& c = copies[i];
        if (c.kind == CopyKind::Writing || reads[i].status != FileRead::Status::Ok) continue;
        if (c.kind == CopyKind::Earlier && !ReadsWhole(reads[i].bytes)) continue;
        if (best) {
            const SavedCopy& b = copies[*best];
            if (c.modified < b.modified || (c.modified == b.modified && Rank(c.kind) <= Rank(b.kind)))
                continue;
        }
        best = i;
    }
    return best;
}

std::vector<SavedCopy> FileStore::Copies(const FilePath&) const {
    return {};
}

bool FileStore::Remove(const SavedCopy&) {
    return false;
}

FileRead FileStore::ReadSettings(const FilePath& file, bool repair) {
    FileRead r = Read(file);
    if (r.status == FileRead::Status::Busy || r.status == FileRead::Status::Failed) return r;
    const std::vector<SavedCopy> copies = Copies(file);
    if (copies.empty()) return r;
    if (r.status == FileRead::Status::Ok) {
        for (const SavedCopy& c : copies) {
            if (c.kind != CopyKind::Journal) continue;
            FileRead journal = Read(c.path);
            if (journal.status != FileRead::Status::Ok) break;
            if (journal.bytes == r.bytes) {
                // The write in place got to its end; only the journal's
                // removal was left.
                if (repair) Remove(c);
                return r;
            }
            // Cut off inside the write in place: the file may be torn. The
            // journal's contents go in (the write removes the journal once
            // the file is whole).
            if (repair) Overwrite(file, journal.bytes);
            return journal;
        }
        return r;
    }
    std::vector<FileRead> reads;
    reads.reserve(copies.size());
    for (const SavedCopy& c : copies)
        reads.push_back(c.kind == CopyKind::Writing ? FileRead{} : Read(c.path));
    const std::optional<std::size_t> newest = NewestWholeCopy(copies, reads);
    if (!newest) return r;
    FileRead found = std::move(reads[*newest]);
    found.fromCopy = true;
    return found;
}

void FileStore::SweepCopies(const FilePath& file) {
    const std::vector<SavedCopy> copies = Copies(file);
    if (copies.empty() || Read(file).status != FileRead::Status::Ok) return;
    for (const SavedCopy& c : copies) Remove(c);
}

std::uint64_t NextCopyUnique() {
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
