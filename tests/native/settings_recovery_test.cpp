// What a start makes of the copies that a save cut off at any step leaves
// beside the settings file: the newest whole copy stands in for a missing
// file, a journal finishes a write in place, nothing is swept while the file
// is missing, and a copy cut off while being written is never taken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "settings/FileStore.h"
#include "settings/IniDocument.h"
#include "settings/inifile_.h"
#include "tests/support/settings_fake_window.h"
#include "tests/support/settings_files.h"
#include "tests/support/settings_folder_fixture.h"

namespace fs = std::filesystem;

namespace vesper {
namespace {

TEST(SettingsCopyNames, EachKindHasItsOwnNameAndLookAlikesAreNone) {
    const FilePath ini = "/clock/Vesperdial.ini";
    const struct {
        const char* name;
        std::optional<CopyKind> kind;
    } cases[] = {
        {"/clock/Vesperdial.ini.0123456789ABCDEF.part", CopyKind::Writing},
        {"/clock/Vesperdial.ini.0123456789ABCDEF.new", CopyKind::Ready},
        {"/clock/Vesperdial.ini.0123456789ABCDEF.bak", CopyKind::Backup},
        {"/clock/Vesperdial.ini.0123456789ABCDEF.tmp", CopyKind::Earlier},
        {"/clock/Vesperdial.ini.journal", CopyKind::Journal},
        {"/clock/Vesperdial.ini", std::nullopt},
        {"/clock/Vesperdial.ini.bak", std::nullopt},
        {"/clock/Vesperdial.ini.0123456789abcdef.tmp", std::nullopt},  // not the digits we write
        {"/clock/Vesperdial.ini.0123456789ABCDE.tmp", std::nullopt},
        {"/clock/Vesperdial.ini.0123456789ABCDEF.tmp.old", std::nullopt},
        {"/clock/Vesperdial.ini.journal.old", std::nullopt},
        {"/clock/Other.ini.0123456789ABCDEF.tmp", std::nullopt},
        {"/clock/Vesperdial.ini.0123456789ABCDEF.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CopyKindOf(ini, c.name), c.kind);
    }
    for (CopyKind kind :
         {CopyKind::Writing, CopyKind::Ready, CopyKind::Backup, CopyKind::Journal, CopyKind::Earlier})
        EXPECT_EQ(CopyKindOf(ini, CopyPathFor(ini, kind, 0xFEDCBA9876543210ull)), kind);
}

TEST(SettingsCopyNames, AnEarlierCopyIsWholeWhenItReadsWhole) {
    const struct {
        const char* name;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"a saved file", std::string(check::kDefaultFile), true},
        {"one key", "[form]\r\ntome=1\r\n", true},
        {"LF line ends", "[form]\ntome=1\n", true},
        {"in UTF-16", check::Utf16Le(u"[form]\r\ntome=1\r\n"), true},
        {"empty: created, never written", "", false},
        {"its last line cut", "[form]\r\ntome=1", false},
        {"NULs where the data never came", std::string("[form]\r\ntome=1\r\n\0\0\0\0", 20), false},
        {"no key", "[form]\r\n", false},
        {"a key outside any section", "tome=1\r\n", false},
        {"only a comment", "[form]\r\n;tome=1\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadsWhole(c.bytes), c.whole);
    }
}

FileRead Whole(std::string bytes) {
    FileRead r;
    r.status = FileRead::Status::Ok;
    r.bytes = std::move(bytes);
    return r;
}

TEST(SettingsCopyChoice, TheNewestWholeCopyStandsInForAMissingFile) {
    using K = CopyKind;
    const std::string ok = "[form]\r\ntome=1\r\n", torn = "[form]\r\nto";
    const FileRead unreadable{FileRead::Status::Failed, "", false};
    const struct {
        const char* name;
        std::vector<SavedCopy> copies;
        std::vector<FileRead> reads;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {"none", {}, {}, std::nullopt},
        {"cut off between the replacement's steps: the new one",
         {{"a", K::Backup, 10}, {"b", K::Ready, 20}},
         {Whole(ok), Whole(ok)},
         1},
        {"the same time (a coarse clock): ready before backup",
         {{"a", K::Ready, 20}, {"b", K::Backup, 20}},
         {Whole(ok), Whole(ok)},
         0},
        {"a journal before all at the same time",
         {{"a", K::Ready, 20}, {"b", K::Journal, 20}, {"c", K::Backup, 20}},
         {Whole(ok), Whole(ok), Whole(ok)},
         1},
        {"a copy being written is never taken, however new",
         {{"a", K::Backup, 10}, {"b", K::Writing, 30}},
         {Whole(ok), Whole(ok)},
         0},
        {"earlier versions' copies: the newest that reads whole",
         {{"a", K::Earlier, 10}, {"b", K::Earlier, 20}, {"c", K::Earlier, 30}},
         {Whole(ok), Whole(ok), Whole(torn)},
         1},
        {"an empty backup is the file as it was", {{"a", K::Backup, 10}}, {Whole("")}, 0},
        {"only copies that cannot be read or are cut off",
         {{"a", K::Ready, 10}, {"b", K::Earlier, 20}, {"c", K::Writing, 30}},
         {unreadable, Whole(torn), Whole(ok)},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NewestWholeCopy(c.copies, c.reads), c.chosen);
    }
}

// A store in memory with copies beside the file.
class CopiesStore : public FileStore {
public:
    std::map<FilePath, std::string> files;
    std::vector<SavedCopy> copies;
    std::string log;

    FileRead Read(const FilePath& file) const override {
        const auto it = files.find(file);
        if (it == files.end()) return {};
        return Whole(it->second);
    }
    WriteResult Replace(const FilePath& file, std::string_view bytes) override {
        log += "replace ";
        files[file] = std::string(bytes);
        return WriteResult::Done;
    }
    WriteResult Overwrite(const FilePath& file, std::string_view bytes) override {
        log += "overwrite ";
        if (!files.count(file)) return WriteResult::Failed;
        files[file] = std::string(bytes);
        return WriteResult::Done;
    }
    std::string FullPathText(const FilePath& file) const override { return file; }
    std::vector<SavedCopy> Copies(const FilePath&) const override { return copies; }
    bool Remove(const SavedCopy& copy) override {
        log += "remove " + copy.path + " ";
        files.erase(copy.path);
        std::erase_if(copies, [&](const SavedCopy& c) { return c.path == copy.path; });
        return true;
    }
    void Add(const FilePath& path, CopyKind kind, std::int64_t modified, std::string bytes) {
        copies.push_back({path, kind, modified});
        files[path] = std::move(bytes);
    }
};

constexpr const char* kIni = "Vesperdial.ini";
constexpr std::string_view kOldFile =
    "[form]\r\ntome=100\r\ntome_zen=2\r\nColor=clRed\r\n[mainform]\r\ntop=10\r\nleft=20\r\n";
constexpr std::string_view kNewFile =
    "[form]\r\ntome=200\r\ntome_zen=3\r\nColor=clBlue\r\n[mainform]\r\ntop=30\r\nleft=40\r\n";

struct Loaded {
    std::int32_t alpha, top;
};

Loaded Load(CopiesStore& store) {
    IniDocument doc(kIni, store);
    ClockState state;
    check::FakeWindow window;
    LoadSettings(doc, state, window);
    return {state.Alpha, window.Top()};
}

TEST(SettingsCopyChoice, AStartAfterACutOffSaveReadsTheLastOrTheNewSettings) {
    const std::string torn(kNewFile.substr(0, 30));
    const struct {
        const char* name;
        std::optional<std::string> file;
        std::vector<std::tuple<const char*, CopyKind, std::int64_t, std::string>> copies;
        Loaded loaded;
        std::string fileAfter;  // "" when still missing
        const char* log;
    } cases[] = {
        {"the old file moved aside, the new one not yet in place",
         std::nullopt,
         {{"b", CopyKind::Backup, 10, std::string(kOldFile)},
          {"n", CopyKind::Ready, 20, std::string(kNewFile)}},
         {200, 30},
         "",
         ""},
        {"only the old file moved aside (the new one was lost)",
         std::nullopt,
         {{"b", CopyKind::Backup, 10, std::string(kOldFile)}},
         {100, 10},
         "",
         ""},
        {"earlier versions' two copies",
         std::nullopt,
         {{"t1", CopyKind::Earlier, 10, std::string(kOldFile)},
          {"t2", CopyKind::Earlier, 20, std::string(kNewFile)}},
         {200, 30},
         "",
         ""},
        {"a journal and a torn file: the journal goes in",
         torn,
         {{"j", CopyKind::Journal, 10, std::string(kNewFile)}},
         {200, 30},
         std::string(kNewFile),
         "overwrite remove j "},
        {"a journal equal to the file: only removed",
         std::string(kNewFile),
         {{"j", CopyKind::Journal, 10, std::string(kNewFile)}},
         {200, 30},
         std::string(kNewFile),
         "remove j "},
        {"a whole file and copies beside it: the file, copies kept until a save",
         std::string(kOldFile),
         {{"n", CopyKind::Ready, 20, std::string(kNewFile)}},
         {100, 10},
         std::string(kOldFile),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopiesStore store;
        if (c.file) store.files[kIni] = *c.file;
        for (const auto& [path, kind, modified, bytes] : c.copies) store.Add(path, kind, modified, bytes);
        const Loaded loaded = Load(store);
        EXPECT_EQ(loaded.alpha, c.loaded.alpha);
        EXPECT_EQ(loaded.top, c.loaded.top);
        EXPECT_EQ(store.log, c.log);
        const auto it = store.files.find(kIni);
        EXPECT_EQ(it == store.files.end() ? std::string() : it->second, c.fileAfter);
    }
}

TEST(SettingsCopyChoice, TheNextSavePutsTheCopyUnderTheFilesNameAndOnlyThenSweeps) {
    CopiesStore store;
    store.Add("b", CopyKind::Backup, 10, std::string(kOldFile) + "[other]\r\nkept=1\r\n");
    store.Add("n", CopyKind::Ready, 20, std::string(kNewFile) + "[other]\r\nkept=2\r\n");
    IniDocument doc(kIni, store);
    doc.WriteString("form", "tome", "222");
    std::string expected = std::string(kNewFile) + "[other]\r\nkept=2\r\n";
    expected.replace(expected.find("200"), 3, "222");
    EXPECT_EQ(store.files[kIni], expected);
    EXPECT_EQ(store.log, "replace remove b remove n ");
    EXPECT_TRUE(store.copies.empty());
}

TEST(SettingsCopyChoice, NoSweepWhileTheFileIsMissing) {
    CopiesStore store;
    store.Add("n", CopyKind::Ready, 20, std::string(kNewFile));
    store.SweepCopies(kIni);
    EXPECT_EQ(store.copies.size(), 1u);
    EXPECT_EQ(store.log, "");
}

// The same on the disk, with the platform's store.
class SettingsRecoveryDiskTest : public check::SettingsFolderTest {
protected:
    // Sets the file's time of last write, seconds into the past.
    static void Age(const fs::path& p, int seconds) {
        struct timeval now {};
        ::gettimeofday(&now, nullptr);
        const struct timeval times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
        ASSERT_EQ(::utimes(p.c_str(), times), 0);
    }
};

TEST_F(SettingsRecoveryDiskTest, EarlierVersionsLeftoversAloneComeBack) {
    // Cut off between the replacement's steps by an earlier version: the old
    // file and the new one under its temporary names, and one cut off.
    const fs::path old = CopyPathFor(ini_, CopyKind::Earlier, 1);
    const fs::path fresh = CopyPathFor(ini_, CopyKind::Earlier, 2);
    const fs::path cut = CopyPathFor(ini_, CopyKind::Earlier, 3);
    WriteBytes(old, kOldFile);
    WriteBytes(fresh, kNewFile);
    WriteBytes(cut, kNewFile.substr(0, 20));
    Age(old, 30);
    Age(fresh, 20);
    ClockState state;
    check::FakeWindow window;
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 200);
    EXPECT_EQ(state.HandColor, 0xFF0000u);
    EXPECT_EQ(window.Left(), 40);
    EXPECT_FALSE(fs::exists(ini_)) << "a start only reads";
    EXPECT_EQ(Entries().size(), 3u);

    SaveSettings(state, window, ini_);
    EXPECT_EQ(ReadBytes(ini_), kNewFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Vesperdial.ini"});
}

TEST_F(SettingsRecoveryDiskTest, AWriteInPlaceKeepsAJournalUntilTheFileIsWhole) {
    const fs::path kept = dir_ / "kept.ini";
    WriteBytes(kept, kOldFile);
    fs::create_hard_link(kept, ini_);
    const fs::path journal = CopyPathFor(ini_, CopyKind::Journal, 0);
    static fs::path s_journal;
    static std::vector<std::string> s_seen;
    s_journal = journal;
    s_seen.clear();
    PlatformFileStore().SetStepHook([](SaveStep step) {
        if (step == SaveStep::InPlaceWritten || step == SaveStep::JournalWritten)
            s_seen.push_back(fs::exists(s_journal) ? ReadBytes(s_journal) : "no journal");
    });
    const WriteResult result = PlatformFileStore().Overwrite(ini_, kNewFile);
    PlatformFileStore().SetStepHook(nullptr);
    EXPECT_EQ(result, WriteResult::Done);
    EXPECT_EQ(s_seen, (std::vector<std::string>{std::string(kNewFile), std::string(kNewFile)}));
    EXPECT_EQ(ReadBytes(kept), kNewFile);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Vesperdial.ini", "kept.ini"}));
}

TEST_F(SettingsRecoveryDiskTest, ATornFileWithAJournalIsMadeWholeAtStart) {
    const fs::path kept = dir_ / "kept.ini";
    // Lengthened for the new contents and cut off inside the write.
    std::string torn(kNewFile.substr(0, 25));
    torn.resize(kNewFile.size(), '\0');
    WriteBytes(kept, torn);
    fs::create_hard_link(kept, ini_);
    struct stat was {};
    ASSERT_EQ(::stat(kept.c_str(), &was), 0);
    WriteBytes(CopyPathFor(ini_, CopyKind::Journal, 0), kNewFile);
    ClockState state;
    check::FakeWindow window;
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 200);
    EXPECT_EQ(window.Top(), 30);
    EXPECT_EQ(ReadBytes(kept), kNewFile);
    struct stat is {};
    ASSERT_EQ(::stat(ini_.c_str(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino) << "made whole in place: both names still one file";
    EXPECT_EQ(is.st_nlink, 2u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Vesperdial.ini", "kept.ini"}));
}

}  // namespace
}  // namespace vesper
