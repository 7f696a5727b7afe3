// How a key write uses the file store: the replacement where it works, the
// write in place where the folder takes no new file, the lock between
// writers and the retries while the file is busy. First against a scripted
// store, then against the real one on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "settings/FileStore.h"
#include "settings/IniDocument.h"
#include "settings/inifile_.h"
#include "tests/support/settings_fake_busy_clock.h"
#include "tests/support/settings_fake_window.h"
#include "tests/support/settings_folder_fixture.h"

namespace fs = std::filesystem;

namespace vesper {
namespace {

// A store in memory that answers each Replace and Overwrite from a script and
// logs every call, the lock's taking and release included.
class ScriptedStore : public FileStore {
public:
    // nullopt stands for a file that does not exist, which is not the same as an empty one.
    std::optional<std::string> content;
    bool unreadable = false;
    mutable int busyReads = 0;  // so many reads find the file busy
    bool lockBusy = false;
    std::vector<WriteResult> replaceResults;    // one per call, then Done
    std::vector<WriteResult> overwriteResults;  // one per call, then Done
    // Mutable because Read and Lock are const and still have to log. Each entry ends in a space,
    // so the expected logs in the tests do too.
    mutable std::string log;

    FileRead Read(const FilePath&) const override {
        log += "read ";
        FileRead r;
        // Busy goes before unreadable, and unreadable before the content. With none of them the
        // result keeps the status it was built with, which serves as the answer for a missing
        // file.
        if (busyReads > 0) {
            --busyReads;
            r.status = FileRead::Status::Busy;
        } else if (unreadable) {
            r.status = FileRead::Status::Failed;
        } else if (content) {
            r.status = FileRead::Status::Ok;
            r.bytes = *content;
        }
        return r;
    }
    WriteResult Replace(const FilePath&, std::string_view bytes) override {
        log += "replace ";
        return Apply(replaceResults, bytes);
    }
    WriteResult Overwrite(const FilePath&, std::string_view bytes) override {
        log += "overwrite ";
        return Apply(overwriteResults, bytes);
    }
    std::string FullPathText(const FilePath& file) const override { return file; }
    std::unique_ptr<FileLock> Lock(const FilePath&, WaitClock::time_point) override {
        log += "lock ";
        // The time limit is ignored and the refusal comes at once. "lock " is already logged by
        // then, so a refused lock shows as a "lock " without its "unlock ".
        if (lockBusy) return nullptr;
        return std::make_unique<Held>(log);
    }

private:
    // Logs the release from its destructor, so "unlock " appears at the point where the document
    // really lets the lock go. It refers to the store's log and must not outlive the store.
    class Held : public FileLock {
    public:
        explicit Held(std::string& log) : log_(log) {}
        ~Held() override { log_ += "unlock "; }

    private:
        std::string& log_;
    };

    // Takes the next answer off the front of the script, or Done once the script is empty: after
    // {Busy, Busy} the third call succeeds. The content changes only on Done, so a refused write
    // leaves the old bytes for the test to compare.
    WriteResult Apply(std::vector<WriteResult>& script, std::string_view bytes) {
        WriteResult r = WriteResult::Done;
        if (!script.empty()) {
            r = script.front();
            script.erase(script.begin());
        }
        if (r == WriteResult::Done) content = std::string(bytes);
        return r;
    }
};

constexpr std::string_view kOld = "; mine\r\n[form]\r\ntome=7\r\n";
constexpr std::string_view kNew = "; mine\r\n[form]\r\ntome=255\r\n";

TEST(SettingsStoreUse, EachWriteTakesTheLockAndFallsBackToWritingInPlace) {
    using R = WriteResult;
    // Scripts are given per row and the log is compared whole, so the order of the calls and their
    // number both count.
    const struct {
        const char* name;
        std::optional<std::string> file;
        std::vector<R> replace, overwrite;
        bool written;
        const char* log;
    } cases[] = {
        {"replaced", std::string(kOld), {}, {}, true, "lock read replace unlock "},
        {"no new file beside it: written in place",
         std::string(kOld),
         {R::NoReplacement},
         {},
         true,
         "lock read replace overwrite unlock "},
        {"no new file and no file: nothing to write into",
         std::nullopt,
         {R::NoReplacement},
         {},
         false,
         "lock read replace unlock "},
        {"in place refused (read-only)",
         std::string(kOld),
         {R::NoReplacement},
         {R::Failed},
         false,
         "lock read replace overwrite unlock "},
        {"replacement refused", std::string(kOld), {R::Failed}, {}, false, "lock read replace unlock "},
        {"busy twice, then replaced",
         std::string(kOld),
         {R::Busy, R::Busy},
         {},
         true,
         "lock read replace unlock lock read replace unlock lock read replace unlock "},
        {"busy in place, then written in place",
         std::string(kOld),
         {R::NoReplacement, R::NoReplacement},
         {R::Busy},
         true,
         "lock read replace overwrite unlock lock read replace overwrite unlock "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStore store;
        store.content = c.file;
        store.replaceResults = c.replace;
        store.overwriteResults = c.overwrite;
        // The document keeps working on this store, so its answers and its log belong to this row
        // alone.
        IniDocument ini("settings.ini", store);
        bool refused = false;
        try {
            ini.WriteString("form", "tome", "255");
        } catch (const SettingsWriteError&) {
            refused = true;
        }
        EXPECT_EQ(refused, !c.written);
        // After a refusal the content must be what it was before, and a file that did not exist
        // must not have come into being.
        EXPECT_EQ(store.content, c.written ? std::optional<std::string>(std::string(kNew)) : c.file);
        // Each new try releases the lock, takes it again and reads the file again. Without the
        // second read, a change made by another writer during the pause would be overwritten with
        // stale text.
        EXPECT_EQ(store.log, c.log);
    }
}

// The document on a scripted store that holds kOld.
class SettingsStoreOldFile : public ::testing::Test {
protected:
    SettingsStoreOldFile() { store.content = std::string(kOld); }
    // Must stay above ini: members are built in the order they are declared, and ini is given this
    // store.
    ScriptedStore store;
    IniDocument ini{"settings.ini", store};
};

TEST_F(SettingsStoreOldFile, AFileBusyForAMomentIsReadAndWrittenOnceFree) {
    store.busyReads = 2;
    EXPECT_EQ(ini.ReadString("form", "tome", ""), "7");
    // A read that finds the file busy tries again under the same lock, so there are three reads
    // between one "lock " and one "unlock ".
    EXPECT_EQ(store.log, "lock read read read unlock ");
    store.log.clear();
    store.busyReads = 1;
    ini.WriteString("form", "tome", "255");
    // A write that meets a busy read gives the lock back and starts over from the lock, unlike the
    // plain read above.
    EXPECT_EQ(store.log, "lock read unlock lock read replace unlock ");
    EXPECT_EQ(store.content, std::string(kNew));
}

TEST_F(SettingsStoreOldFile, BusyBeyondTheWaitIsRefused) {
    // Enough answers to outlast the wait. If the script ran out, Apply would answer Done and the
    // write would succeed.
    store.replaceResults.assign(100000, WriteResult::Busy);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ini.WriteString("form", "tome", "255"), SettingsWriteError);
    // No clock is handed to the document here, so the wait is measured in real time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kBusyWait);
    // The log is longer than one full round and the start of the next, so the write was tried more
    // than once. The exact number of rounds depends on timing and is left open.
    EXPECT_GT(store.log.size(), std::string("lock read replace unlock lock ").size());
    EXPECT_EQ(store.content, std::string(kOld));
}

TEST_F(SettingsStoreOldFile, ALockThatDoesNotComeRefusesTheWriteButNotTheRead) {
    store.lockBusy = true;
    EXPECT_THROW(ini.WriteString("form", "tome", "255"), SettingsWriteError);
    // The write stops at the lock: without it the file is not even read, since a change based on
    // that read could undo another writer's.
    EXPECT_EQ(store.log, "lock ");
    EXPECT_EQ(store.content, std::string(kOld));
    // Reading goes on without the lock, so settings can still be loaded while another program
    // holds it.
    EXPECT_EQ(ini.ReadString("form", "tome", ""), "7");
}

TEST_F(SettingsStoreOldFile, AnUnreadableFileIsNeitherReplacedNorWrittenInPlace) {
    store.unreadable = true;
    EXPECT_THROW(ini.WriteString("form", "tome", "255"), SettingsWriteError);
    // A failed read must not be taken for a missing file, or the write would build a new text from
    // nothing and lose the user's lines. It is not retried either, as a busy one would be.
    EXPECT_EQ(store.log, "lock read unlock ");
}

// A replacement the system denies (a scanner or a sync client holding the
// file, or a file that may not be deleted) is tried again within the wait
// before the file is written in place.
TEST(SettingsStoreUse, ADeniedReplacementIsTriedAgainBeforeTheWriteInPlace) {
    using R = WriteResult;
    // More denials than there can be tries within the wait, so the second row never gets its
    // replacement.
    const std::vector<R> denied(1000, R::Denied);
    const struct {
        const char* name;
        std::vector<R> replace;
        // nullptr where the number of rounds depends on the length of the wait. Only the end of
        // the log is checked then.
        const char* log;
        bool waitedAll;
    } cases[] = {
        {"denied twice, then replaced",
         {R::Denied, R::Denied},
         "lock read replace unlock lock read replace unlock lock read replace unlock ",
         false},
        {"denied throughout: written in place once the wait is over", denied, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStore store;
        store.content = std::string(kOld);
        store.replaceResults = c.replace;
        // Adds up the pauses the document asks for, so the tests can check the length of the wait
        // as a number.
        check::FakeBusyClock clock;
        IniDocument ini("settings.ini", store, nullptr, clock);
        EXPECT_NO_THROW(ini.WriteString("form", "tome", "255"));
        EXPECT_EQ(store.content, std::string(kNew));
        if (c.log) {
            EXPECT_EQ(store.log, c.log);
        }
        const std::string tail = "replace overwrite unlock ";
        // In the last round the denied replacement and the write in place share one lock, so no
        // other writer can come between them. The row that ends in a replacement has no "overwrite
        // " and must not match.
        EXPECT_EQ(store.log.size() >= tail.size() && store.log.ends_with(tail), c.waitedAll) << store.log;
        if (c.waitedAll) {
            EXPECT_GE(clock.slept, kBusyWait);
            // The wait may overrun by part of a pause but not by a whole further series of tries.
            EXPECT_LT(clock.slept, kBusyWait + std::chrono::milliseconds(100));
        }
        // The wait is spent: the next denied key goes in place at once.
        if (c.waitedAll) {
            store.log.clear();
            // The first write used up part of the script, so it is filled again to make sure that
            // the next replacement is denied too.
            store.replaceResults = denied;
            const auto slept = clock.slept;
            EXPECT_NO_THROW(ini.WriteString("form", "tome_zen", "2"));
            // The document remembers that its wait is spent: one denied replacement, then straight
            // to the write in place, with no second round.
            EXPECT_EQ(store.log, "lock read replace overwrite unlock ");
            EXPECT_EQ(clock.slept, slept);
        }
    }
}

// A whole save whose every key meets a file busy for most of the wait still
// ends within about the wait (the close must answer a log-off in time), and
// leaves the file whole.
TEST(SettingsStoreUse, AWholeSaveWaitsForBusyFilesAboutOnce) {
    using R = WriteResult;
    for (const R answer : {R::Busy, R::Denied}) {
        SCOPED_TRACE(answer == R::Busy ? "busy" : "denied");
        ScriptedStore store;
        store.content = std::string(kOld);
        // Each key: busy for 45 tries (900 ms of pauses), then free.
        for (int key = 0; key < 5; ++key) {
            // Five keys with 45 refusals each would add up to 4500 ms of pauses if every key had a
            // wait of its own. The limit checked below holds only if they share one.
            store.replaceResults.insert(store.replaceResults.end(), 45, answer);
            store.replaceResults.push_back(R::Done);
        }
        // For a busy file the way in place is blocked as well, so the save may end in an error.
        // For a denied one it is open, so the save has to succeed.
        store.overwriteResults.assign(1000, answer == R::Busy ? R::Busy : R::Done);
        check::FakeBusyClock clock;
        IniDocument ini("settings.ini", store, nullptr, clock);
        ClockState state;
        state.Alpha = 255;
        try {
            SaveSettings(ini, state, check::FakeWindow(312, -20));
        } catch (const SettingsWriteError&) {
            // Giving up is allowed only for the busy file. The save may also end without an error,
            // which is why the throw itself is not demanded.
            EXPECT_EQ(answer, R::Busy) << "a denied replacement ends in the write in place";
        }
        EXPECT_LE(clock.slept, kBusyWait + std::chrono::milliseconds(100));
        // The first key was written whole, the rest in place or not at all.
        ASSERT_TRUE(store.content);
        std::string tome;
        // The first key gets through after its 45 refusals, before the shared wait runs out, so
        // tome must be there for both answers.
        EXPECT_TRUE(FindIniValue(*store.content, "form", "tome", &tome));
        EXPECT_EQ(tome, "255");
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with the old comment and section header.
        EXPECT_EQ(store.content->rfind("; mine\r\n[form]\r\n", 0), 0u);
    }
}

// A save is one round however many keys it writes: the lock, one read, one
// replacement with every key changed, the lock let go.
TEST(SettingsStoreUse, ASaveIsOneLockedReadAndOneReplacement) {
    ScriptedStore store;
    store.content = "; mine\r\n[form]\r\ntome=7\r\nsize=150\r\n[time]\r\nsync=1\r\n";
    ClockState state;
    state.Alpha = 200;
    state.LayerMode = 2;
    state.HandColor = 0xFF;
    state.FaceSize = 100;
    state.PositionLocked = true;
    IniDocument ini("settings.ini", store);
    SaveSettings(ini, state, check::FakeWindow(312, -20));
    EXPECT_EQ(store.log, "lock read replace unlock ");
    EXPECT_EQ(*store.content,
              "; mine\r\n[form]\r\ntome=200\r\nsize=100\r\ntome_zen=2\r\nColor=clRed\r\nlock=1\r\n"
              "[time]\r\nsync=0\r\n[mainform]\r\ntop=312\r\nleft=-20\r\n");
}

// The real store in a folder of its own.
class SettingsStoreDiskTest : public check::SettingsFolderTest {
protected:
    void TearDown() override {
        // Has to come before the base class's cleanup. A test that stopped early, by a failed
        // assertion or a skip, may have left the folder immutable, and files in it could then not
        // be removed.
        SetImmutable(dir_, false);
        SettingsFolderTest::TearDown();
    }
    // chattr +i / -i: a folder in which no file may be made, removed or
    // renamed, while its files may still be written.
    static bool SetImmutable(const fs::path& p, bool on) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            // The flags are read first and only this bit is changed, so the folder's other
            // attributes survive.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    static ClockState Values() {
        ClockState s;
        s.Alpha = 128;
        s.LayerMode = 2;
        // Saved as "$00563412", eight hex digits with a leading '$', as kSaved shows.
        s.HandColor = 0x563412;
        return s;
    }
};

// What saving Values() with FakeWindow(312, -20) makes of a file that holds only "; kept\r\n". The
// comment stays in front and the sections and keys follow in the order in which they are saved.
constexpr std::string_view kSaved =
    "; kept\r\n[form]\r\ntome=128\r\ntome_zen=2\r\nColor=$00563412\r\n[mainform]\r\ntop=312\r\nleft=-20\r\n";

TEST_F(SettingsStoreDiskTest, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace) {
    // Longer and shorter than the new contents: grown, or cut to length.
    const std::string before[] = {"; kept\r\n",
                                  "; kept\r\n[form]\r\ntome=1\r\n" + std::string(500, ';') + "\r\n"};
    for (const std::string& old : before) {
        WriteBytes(ini_, old);
        ::chmod(ini_.c_str(), 0600);
        struct stat was {};
        ::stat(ini_.c_str(), &was);
        // The file is written and its mode set before this, while the folder is still an ordinary
        // one. The flag covers the folder's entries, not the contents of the files in it.
        if (!SetImmutable(dir_, true))
            GTEST_SKIP() << "chattr +i is not available here (needs root on ext4 or alike)";
        if (old.size() < 100) {
            // The folder really refuses new files.
            EXPECT_EQ(PlatformFileStore().Replace(ini_, "x"), WriteResult::NoReplacement);
        }
        SaveSettings(Values(), check::FakeWindow(312, -20), ini_);
        SetImmutable(dir_, false);
        if (old.size() < 100) {
            EXPECT_EQ(ReadBytes(ini_), kSaved);
        } else {
            // tome is replaced where it stands. The 500 semicolons are a comment line and the last
            // non-blank line of [form], so the two new keys go after it and before the new
            // [mainform].
            EXPECT_EQ(ReadBytes(ini_),
                      "; kept\r\n[form]\r\ntome=128\r\n" + std::string(500, ';') +
                          "\r\ntome_zen=2\r\nColor=$00563412\r\n[mainform]\r\ntop=312\r\nleft=-20\r\n");
        }
        struct stat is {};
        ::stat(ini_.c_str(), &is);
        // The same inode means that the old file was written into. A replacement would have put a
        // new file under the name.
        EXPECT_EQ(is.st_ino, was.st_ino);
        EXPECT_EQ(is.st_mode & 07777, 0600u);
        // Nothing else may remain beside the settings file, neither a half-made replacement nor a
        // file for the lock.
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"Vesperdial.ini"});
    }
}

TEST_F(SettingsStoreDiskTest, ReadOnlyFilesStayRefusedWhereverTheyLie) {
    for (const bool immutable : {false, true}) {
        SCOPED_TRACE(immutable ? "folder takes no new file" : "ordinary folder");
        WriteBytes(ini_, "[form]\r\ntome=7\r\n");
        ::chmod(ini_.c_str(), 0444);
        if (immutable && !SetImmutable(dir_, true)) GTEST_SKIP() << "chattr +i is not available here";
        // When the test runs as root, the mode bits alone do not stop a write, so the refusal has
        // to come from the store looking at the mode. Falling back to the write in place must not
        // get round it either.
        EXPECT_THROW(SaveSettings(Values(), check::FakeWindow(), ini_), SettingsWriteError);
        SetImmutable(dir_, false);
        EXPECT_EQ(ReadBytes(ini_), "[form]\r\ntome=7\r\n");
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"Vesperdial.ini"});
        ::chmod(ini_.c_str(), 0644);
    }
}

TEST_F(SettingsStoreDiskTest, ReplacementKeepsModeAndOwner) {
    // A private file of another owner.
    WriteBytes(ini_, "; kept\r\n");
    ::chmod(ini_.c_str(), 0600);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(ini_.c_str(), 12345, 23456), 0);
    }
    struct stat was {};
    ASSERT_EQ(::stat(ini_.c_str(), &was), 0);
    // Held open, the old file keeps its inode number: the file system
    // cannot hand it to the new file, which a freed one may be.
    const int old = ::open(ini_.c_str(), O_RDONLY);
    ASSERT_GE(old, 0);

    SaveSettings(Values(), check::FakeWindow(312, -20), ini_);
    ::close(old);

    EXPECT_EQ(ReadBytes(ini_), kSaved);
    struct stat st {};
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, was.st_ino) << "a plain file is replaced whole";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 23456u);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"Vesperdial.ini"});
}

// Which way a save takes, by what the settings file's name is.
TEST(SettingsSaveWay, ALinkedFileIsWrittenInPlaceAnyOtherReplaced) {
    const struct {
        const char* name;
        FileLinks links;
        SaveWay way;
    } cases[] = {
        {"no file yet", {false, 1, false}, SaveWay::Replace},
        {"a plain file", {true, 1, false}, SaveWay::Replace},
        {"a file with a second name (hard link)", {true, 2, false}, SaveWay::InPlace},
        {"a file with many names", {true, 7, false}, SaveWay::InPlace},
        {"a symbolic link to a plain file", {true, 1, true}, SaveWay::InPlace},
        {"a symbolic link to a file with two names", {true, 2, true}, SaveWay::InPlace},
        {"a symbolic link to nowhere: the file it names is made", {false, 1, true}, SaveWay::Replace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveWayFor(c.links), c.way);
    }
}

// A settings file kept elsewhere and linked beside the program (a package
// manager's kept copy, a link made by hand): a save writes through the link,
// so that every name still leads to one file, with the new contents.
TEST_F(SettingsStoreDiskTest, ALinkedFileIsWrittenThroughItsLink) {
    const fs::path kept = dir_ / "kept" / "Vesperdial.ini";
    const fs::path app = dir_ / "app";
    const fs::path name = app / "Vesperdial.ini";
    enum class Link { Hard, Symbolic, SymbolicToHard };
    for (const Link kind : {Link::Hard, Link::Symbolic, Link::SymbolicToHard}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fs::remove_all(dir_ / "kept");
        fs::remove_all(app);
        fs::create_directories(kept.parent_path());
        fs::create_directories(app);
        // Longer than what replaces it: cut to length.
        WriteBytes(kept, "; kept\r\n[form]\r\ntome=" + std::string(300, '9') + "\r\n");
        ::chmod(kept.c_str(), 0640);
        switch (kind) {
            case Link::Hard:
                fs::create_hard_link(kept, name);
                break;
            case Link::Symbolic:
                fs::create_symlink("../kept/Vesperdial.ini", name);
                break;
            case Link::SymbolicToHard:
                fs::create_hard_link(kept, dir_ / "kept" / "second.ini");
                fs::create_symlink("../kept/Vesperdial.ini", name);
                break;
        }
        struct stat was {};
        ASSERT_EQ(::stat(kept.c_str(), &was), 0);
        EXPECT_EQ(PlatformFileStore().Replace(name, "x"), WriteResult::NoReplacement);

        SaveSettings(Values(), check::FakeWindow(312, -20), name);

        EXPECT_EQ(ReadBytes(kept), kSaved);
        EXPECT_EQ(ReadBytes(name), kSaved);
        struct stat is {
        }, named{};
        ASSERT_EQ(::stat(kept.c_str(), &is), 0);
        ASSERT_EQ(::stat(name.c_str(), &named), 0);
        EXPECT_EQ(is.st_ino, was.st_ino) << "the same file, written in place";
        EXPECT_EQ(named.st_ino, is.st_ino) << "both names still lead to one file";
        EXPECT_EQ(is.st_nlink, was.st_nlink);
        EXPECT_EQ(is.st_mode & 07777, 0640u);
        if (kind != Link::Hard) {
            EXPECT_TRUE(fs::is_symlink(name));
            EXPECT_EQ(fs::read_symlink(name), "../kept/Vesperdial.ini");
        }
        EXPECT_EQ(Entries(app), std::vector<std::string>{"Vesperdial.ini"});
    }
}

TEST_F(SettingsStoreDiskTest, WritingInPlaceGoesThroughTheLinkAndKeepsTheFile) {
    const fs::path real = dir_ / "real.ini";
    WriteBytes(real, "; kept\r\n[form]\r\ntome=1\r\n; a long tail that the new contents do not cover\r\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink("real.ini", ini_);
    struct stat was {};
    ::stat(real.c_str(), &was);
    // Called directly, because in an ordinary folder a save would succeed with Replace and never
    // come this way.
    ASSERT_EQ(PlatformFileStore().Overwrite(ini_, "; kept\r\n[form]\r\ntome=2\r\n"), WriteResult::Done);
    EXPECT_TRUE(fs::is_symlink(ini_));
    // The old text is longer than the new one. Had the file not been cut to length, the end of the
    // tail would still follow.
    EXPECT_EQ(ReadBytes(real), "; kept\r\n[form]\r\ntome=2\r\n");
    struct stat is {};
    ::stat(real.c_str(), &is);
    EXPECT_EQ(is.st_ino, was.st_ino);
    EXPECT_EQ(is.st_mode & 07777, 0640u);
}

// Two writers at once, each with its own keys: every key of both must be
// there at the end, as each wrote it.
void SaveKeys(const fs::path& file, const std::string& section, int keys) {
    IniDocument ini(file, PlatformFileStore());
    for (int k = 0; k < keys; ++k)
        ini.WriteString(section, "key" + std::to_string(k), section + std::to_string(k));
}

TEST_F(SettingsStoreDiskTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kKeys = 60;
    WriteBytes(ini_, "; shared\r\n");
    std::vector<pid_t> children;
    for (const char* section : {"first", "second"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit in every case. Returning from here would run the rest of
        // the test a second time and the fixture's cleanup with it, while the other writer still
        // needs the folder.
        if (pid == 0) {
            int status = 0;
            try {
                SaveKeys(ini_, section, kKeys);
            } catch (const std::exception&) {
                // The exit status is the child's only report: a failed expectation inside it would
                // not reach the parent's results.
                status = 1;  // a write refused although the file is writable
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        // Both children must have ended before the file is read, or keys still to be written would
        // count as lost.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WIFEXITED is asked first, because a child killed by a signal has no valid exit status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer was refused";
    }
    const std::string text = ReadBytes(ini_);
    EXPECT_EQ(text.rfind("; shared\r\n", 0), 0u);
    for (const char* section : {"first", "second"}) {
        for (int k = 0; k < kKeys; ++k) {
            std::string value;
            // If one writer had saved a text read before the other's last write, the other's key
            // would be missing here.
            ASSERT_TRUE(FindIniValue(text, section, "key" + std::to_string(k), &value))
                << section << " key" << k;
            EXPECT_EQ(value, section + std::to_string(k));
        }
    }
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"Vesperdial.ini"});
}

TEST_F(SettingsStoreDiskTest, AWriterWaitsForTheLockAndGivesUpAfterTheWait) {
    WriteBytes(ini_, "[form]\r\ntome=7\r\n");
    // Another writer holds the lock for a moment: the save waits for it.
    {
        std::unique_ptr<FileLock> held = PlatformFileStore().Lock(ini_, WaitClock::now());
        ASSERT_NE(held, nullptr);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            held.reset();
        });
        EXPECT_NO_THROW(SaveSettings(Values(), check::FakeWindow(312, -20), ini_));
        release.join();
    }
    EXPECT_EQ(ReadBytes(ini_),
              "[form]\r\ntome=128\r\ntome_zen=2\r\nColor=$00563412\r\n[mainform]\r\ntop=312\r\nleft=-20\r\n");
    // A holder that keeps it: the save is refused with the usual error.
    std::unique_ptr<FileLock> held = PlatformFileStore().Lock(ini_, WaitClock::now());
    ASSERT_NE(held, nullptr);
    try {
        SaveSettings(ClockState{}, check::FakeWindow(), ini_);
        ADD_FAILURE() << "no error";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(ShownText(e), ini_.string() + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(ini_),
              "[form]\r\ntome=128\r\ntome_zen=2\r\nColor=$00563412\r\n[mainform]\r\ntop=312\r\nleft=-20\r\n");
}

}  // namespace
}  // namespace vesper
