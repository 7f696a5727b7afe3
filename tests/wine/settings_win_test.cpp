// The settings file through the Win32 calls: wide paths with Japanese names,
// replacement over an existing file, refused writes and the ANSI messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "settings/FileStore.h"
#include "settings/FileStoreWin.h"
#include "settings/IniDocument.h"
#include "settings/inifile_.h"
#include "tests/support/settings_fake_busy_clock.h"
#include "tests/support/settings_fake_window.h"
#include "tests/support/settings_files.h"
#include "tests/support/wine_test_thread.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace fs = std::filesystem;

namespace vesper {
namespace {

using check::DefaultState;
using check::FakeWindow;
using check::kDefaultFile;

std::string ReadAll(const fs::path& p) {
    const FileRead r = PlatformFileStore().Read(p);
    EXPECT_EQ(r.status, FileRead::Status::Ok) << p.string();
    return r.bytes;
}

void WriteAll(const fs::path& p, std::string_view bytes) {
    HANDLE h =
        ::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
}

using check::FolderEntries;

class SettingsWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH + 1];
        ASSERT_NE(::GetTempPathW(MAX_PATH + 1, tmp), 0u);
        // "設定" (settings) and a clock file name in Japanese.
        dir_ = fs::path(tmp) / (L"vesper-\u8A2D\u5B9A-" + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ini_ = dir_ / L"\u6642\u8A08.ini";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_, ini_;
};

TEST_F(SettingsWinTest, RunningSettingsPathIsBesideTheExe) {
    wchar_t exe[4096];
    const DWORD n = ::GetModuleFileNameW(nullptr, exe, 4096);
    ASSERT_GT(n, 0u);
    const fs::path expected = fs::path(std::wstring(exe, n)).replace_extension(L".ini");
    EXPECT_EQ(win::RunningSettingsPath(), expected.wstring());
}

TEST_F(SettingsWinTest, SaveAndLoadUnderAJapanesePath) {
    ClockState state = DefaultState();
    SaveSettings(state, FakeWindow(), ini_);
    EXPECT_EQ(ReadAll(ini_), kDefaultFile);
    // A second save replaces the existing file.
    state.Alpha = 128;
    state.LayerMode = 2;
    state.HandColor = 0xFFFFFE;
    SaveSettings(state, FakeWindow(312, -20), ini_);
    EXPECT_EQ(ReadAll(ini_),
              "[form]\r\ntome=128\r\ntome_zen=2\r\nColor=$00FFFFFE\r\n[mainform]\r\ntop=312\r\nleft=-20\r\n");
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});

    ClockState loaded;
    FakeWindow window(5, 5);
    LoadSettings(loaded, window, ini_);
    EXPECT_EQ(loaded.Alpha, 128);
    EXPECT_EQ(loaded.LayerMode, 2);
    EXPECT_EQ(loaded.HandColor, 0xFFFFFE);
    EXPECT_EQ(window.Top(), 312);
    EXPECT_EQ(window.Left(), -20);
}

TEST_F(SettingsWinTest, MissingFileLoadsDefaults) {
    ClockState state;
    FakeWindow window(9, 9);
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 255);
    EXPECT_EQ(state.HandColor, clBlack);
    EXPECT_EQ(window.Top(), 0);
    EXPECT_TRUE(FolderEntries(dir_).empty());
}

TEST_F(SettingsWinTest, RefusedWriteNamesThePathInUtf8) {
    const fs::path targets[] = {dir_ / L"\u7121\u3044" / L"\u6642\u8A08.ini", ini_};
    fs::create_directory(ini_);
    for (const fs::path& target : targets) {
        try {
            SaveSettings(DefaultState(), FakeWindow(), target);
            ADD_FAILURE() << "no error";
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(ShownText(e), win::Narrow(target.wstring()) + " に書き込めません");
        }
    }
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
    EXPECT_TRUE(fs::is_empty(ini_));
}

// A name relative to the current folder is reported as the full path the
// system makes of it.
TEST_F(SettingsWinTest, RefusedWriteToARelativeNameNamesTheFullPath) {
    fs::create_directory(ini_);  // refuses the write
    wchar_t here[MAX_PATH + 1];
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH + 1, here), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(dir_.c_str()));
    std::string message;
    try {
        SaveSettings(DefaultState(), FakeWindow(), FilePath(L".\\sub\\..\\\u6642\u8A08.ini"));
    } catch (const SettingsWriteError& e) {
        message = ShownText(e);
    }
    ::SetCurrentDirectoryW(here);
    EXPECT_EQ(message, win::Narrow(ini_.wstring()) + " に書き込めません");
}

TEST_F(SettingsWinTest, ReadOnlyFileIsNotReplaced) {
    WriteAll(ini_, "[form]\r\ntome=7\r\n");
    ASSERT_TRUE(::SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(SaveSettings(DefaultState(), FakeWindow(), ini_), SettingsWriteError);
    ::SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(ini_), "[form]\r\ntome=7\r\n");
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
}

TEST_F(SettingsWinTest, ColourErrorShowsTheAnsiText) {
    // "黒" (black) in code page 932.
    WriteAll(ini_, "[form]\r\nColor=\x8D\x95\r\n");
    const auto e = check::ColourErrorOf(ini_);
    ASSERT_TRUE(e) << "no error";
    EXPECT_EQ(ShownText(*e), "'\u9ED2' は整数ではありません");
    EXPECT_EQ(e->text(), "\x8D\x95");
}

TEST_F(SettingsWinTest, OnlyLeftoversOfDeadWritersAreRemoved) {
    const fs::path dead = CopyPathFor(ini_, CopyKind::Earlier, 1);
    const fs::path live = CopyPathFor(ini_, CopyKind::Earlier, 2);
    WriteAll(dead, "[form]\r\n");
    WriteAll(live, "[form]\r\n");
    // A writer still busy with its file holds it open without sharing.
    HANDLE busy =
        ::CreateFileW(live.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    SaveSettings(DefaultState(), FakeWindow(), ini_);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
    ::CloseHandle(busy);
    SaveSettings(DefaultState(), FakeWindow(), ini_);
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
    EXPECT_EQ(ReadAll(ini_), kDefaultFile);
}

TEST_F(SettingsWinTest, ReplacementTakesTheOldFilesAttributes) {
    WriteAll(ini_, "; kept\r\n");
    ASSERT_TRUE(::SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(PlatformFileStore().Replace(ini_, "; kept\r\n[form]\r\n"), WriteResult::Done);
    EXPECT_EQ(ReadAll(ini_), "; kept\r\n[form]\r\n");
    EXPECT_TRUE(::GetFileAttributesW(ini_.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
}

// A settings file kept in another folder and hard-linked beside the program,
// as Scoop keeps what it persists across updates: a save writes the one
// file both names lead to, and the two names stay one file.
TEST_F(SettingsWinTest, AFileWithTwoNamesIsWrittenThroughThem) {
    const fs::path kept = dir_ / L"persist" / L"Vesperdial.ini";
    fs::create_directories(kept.parent_path());
    WriteAll(kept, "; kept\r\n[form]\r\ntome=" + std::string(300, '9') + "\r\n");
    ASSERT_TRUE(::CreateHardLinkW(ini_.c_str(), kept.c_str(), nullptr));
    auto identity = [](const fs::path& p) {
        BY_HANDLE_FILE_INFORMATION info{};
        HANDLE h = ::CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        ::GetFileInformationByHandle(h, &info);
        ::CloseHandle(h);
        return std::tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                          info.nNumberOfLinks);
    };
    const auto before = identity(kept);
    ASSERT_EQ(std::get<3>(before), 2u);
    EXPECT_EQ(PlatformFileStore().Replace(ini_, "x"), WriteResult::NoReplacement);

    SaveSettings(DefaultState(), FakeWindow(), ini_);

    EXPECT_EQ(ReadAll(ini_), "; kept\r\n" + std::string(kDefaultFile));
    EXPECT_EQ(ReadAll(kept), "; kept\r\n" + std::string(kDefaultFile));
    EXPECT_EQ(identity(kept), before);
    EXPECT_EQ(identity(ini_), before);
    EXPECT_EQ(FolderEntries(dir_), (std::vector<std::wstring>{L"persist", L"\u6642\u8A08.ini"}));
}

TEST_F(SettingsWinTest, WritingInPlaceKeepsTheFileAndCutsItToLength) {
    const std::string tail(300, ';');
    WriteAll(ini_, "[form]\r\ntome=1\r\n" + tail + "\r\n");
    ASSERT_EQ(PlatformFileStore().Overwrite(ini_, "[form]\r\ntome=2\r\n"), WriteResult::Done);
    EXPECT_EQ(ReadAll(ini_), "[form]\r\ntome=2\r\n");
    ASSERT_EQ(PlatformFileStore().Overwrite(ini_, "[form]\r\ntome=3\r\n" + tail), WriteResult::Done);
    EXPECT_EQ(ReadAll(ini_), "[form]\r\ntome=3\r\n" + tail);
    // Read-only stays refused, and a missing file is not made.
    ASSERT_TRUE(::SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(PlatformFileStore().Overwrite(ini_, "x"), WriteResult::Failed);
    ::SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(ini_), "[form]\r\ntome=3\r\n" + tail);
    EXPECT_EQ(PlatformFileStore().Overwrite(dir_ / L"none.ini", "x"), WriteResult::Failed);
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
}

// ReplaceFileW failing as Windows documents it, for the first `failures`
// calls (then the real call): the files left as the system leaves them when
// it is given a backup name, as the store always gives one.
struct ReplaceFailure {
    DWORD error = 0;
    int failures = 0;
    int calls = 0;
    bool withoutBackup = false;  // a call that named no backup file
    // 1177 with the new file held open by another program, which the move by
    // hand then cannot rename.
    bool holdReplacement = false;
    HANDLE held = INVALID_HANDLE_VALUE;
};
ReplaceFailure g_replace;

BOOL WINAPI FailingReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved) {
    ++g_replace.calls;
    if (!backup) g_replace.withoutBackup = true;
    if (g_replace.failures == 0)
        return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
    --g_replace.failures;
    if (g_replace.error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old file under the backup name, the new one keeps its own.
        ::MoveFileExW(replaced, backup, MOVEFILE_REPLACE_EXISTING);
        if (g_replace.holdReplacement && g_replace.held == INVALID_HANDLE_VALUE)
            g_replace.held = ::CreateFileW(replacement, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // 1175, 1176 with a backup name, and the others: both files keep their names.
    ::SetLastError(g_replace.error);
    return FALSE;
}

// Every documented failure of the replacement, once and throughout a whole
// save: afterwards Vesperdial.ini holds the old or the new contents, whole,
// and neither a temporary file nor the old file under its backup name is
// left. Busy answers are tried again within the wait, and a save waits about
// once in all.
TEST_F(SettingsWinTest, EveryFailureOfTheReplacementLeavesTheFileWhole) {
    constexpr std::string_view kOld = "; kept\r\n[form]\r\ntome=7\r\n";
    const std::string kNew =
        "; kept\r\n[form]\r\ntome=255\r\ntome_zen=1\r\nColor=clBlack\r\n"
        "[mainform]\r\ntop=0\r\nleft=0\r\n";
    // A save is one replacement, whatever the number of keys.
    constexpr int kRound = 1, kAlways = 1000;
    enum class End { New, Old };
    const struct {
        const char* name;
        DWORD error;
        int failures;
        End end;
        int calls;  // calls of ReplaceFileW, 0 when not counted
        bool holdReplacement = false;
    } cases[] = {
        {"1175 once", ERROR_UNABLE_TO_REMOVE_REPLACED, 1, End::New, kRound + 1},
        {"1175 throughout: in place", ERROR_UNABLE_TO_REMOVE_REPLACED, kAlways, End::New, 0},
        {"1176 once: replaced at the next try", ERROR_UNABLE_TO_MOVE_REPLACEMENT, 1, End::New, kRound + 1},
        {"1176 throughout: in place", ERROR_UNABLE_TO_MOVE_REPLACEMENT, kAlways, End::New, 0},
        {"1177, moved into place", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 1, End::New, kRound},
        {"1177 at every call: finished by hand", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, kAlways, End::New,
         kRound},
        {"1177 and the move refused: the old file back", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, kAlways,
         End::Old, 1, true},
        {"access denied once: replaced", ERROR_ACCESS_DENIED, 1, End::New, kRound + 1},
        {"access denied throughout: in place", ERROR_ACCESS_DENIED, kAlways, End::New, 0},
        {"sharing violation twice: replaced", ERROR_SHARING_VIOLATION, 2, End::New, kRound + 2},
        {"sharing violation throughout: in place", ERROR_SHARING_VIOLATION, kAlways, End::New, 0},
        {"any other error: refused", ERROR_INVALID_PARAMETER, kAlways, End::Old, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path ini = dir_ / L"Vesperdial.ini";
        WriteAll(ini, kOld);
        g_replace = {};
        g_replace.error = c.error;
        g_replace.failures = c.failures;
        g_replace.holdReplacement = c.holdReplacement;
        const std::unique_ptr<FileStore> store = win::NewWin32FileStore(&FailingReplaceFile);
        check::FakeBusyClock clock;
        IniDocument doc(ini, *store, nullptr, clock);
        bool refused = false;
        try {
            SaveSettings(doc, DefaultState(), FakeWindow());
        } catch (const SettingsWriteError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.end == End::Old);
        EXPECT_FALSE(g_replace.withoutBackup);
        if (g_replace.held != INVALID_HANDLE_VALUE) {
            // The new contents stayed under their temporary name, held open;
            // the next writer removes them once they are free.
            ::CloseHandle(g_replace.held);
            EXPECT_EQ(FolderEntries(dir_).size(), 2u);
            for (const SavedCopy& copy : CopiesOf(ini)) ::DeleteFileW(copy.path.c_str());
        } else {
            EXPECT_FALSE(c.holdReplacement) << "the fake could not hold the new file";
        }
        if (!fs::exists(ini)) {
            ADD_FAILURE() << "no settings file left";
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            continue;
        }
        EXPECT_EQ(ReadAll(ini), c.end == End::New ? kNew : std::string(kOld));
        if (c.calls) {
            EXPECT_EQ(g_replace.calls, c.calls);
        }
        EXPECT_LE(clock.slept, kBusyWait + std::chrono::milliseconds(100));
        EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"Vesperdial.ini"});
        fs::remove(ini);
    }
}

// Cut off between ReplaceFileW's steps by an earlier version: no settings
// file, only the old file and the new one under that version's temporary
// names, and one it left cut off. The newest whole one comes back, and the
// next save puts it under the file's name.
TEST_F(SettingsWinTest, EarlierVersionsLeftoversAloneComeBack) {
    constexpr std::string_view kOld =
        "[form]\r\ntome=100\r\ntome_zen=2\r\nColor=clRed\r\n[mainform]\r\ntop=10\r\n"
        "left=20\r\n[time]\r\nserver=127.0.0.1\r\n";
    constexpr std::string_view kNew =
        "[form]\r\ntome=200\r\ntome_zen=3\r\nColor=clBlue\r\n[mainform]\r\ntop=30\r\n"
        "left=40\r\n[time]\r\nserver=127.0.0.1\r\n";
    const fs::path old = CopyPathFor(ini_, CopyKind::Earlier, 0x1111);
    const fs::path fresh = CopyPathFor(ini_, CopyKind::Earlier, 0x2222);
    const fs::path cut = CopyPathFor(ini_, CopyKind::Earlier, 0x3333);
    WriteAll(old, kOld);
    WriteAll(fresh, kNew);
    WriteAll(cut, kNew.substr(0, 24));
    auto age = [](const fs::path& p, int seconds) {
        HANDLE h = ::CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FILETIME now;
        ::GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        t.QuadPart -= static_cast<ULONGLONG>(seconds) * 10000000;
        const FILETIME then{t.LowPart, t.HighPart};
        EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &then));
        ::CloseHandle(h);
    };
    age(old, 60);
    age(fresh, 30);

    ClockState state;
    FakeWindow window;
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 200);
    EXPECT_EQ(state.LayerMode, 3);
    EXPECT_EQ(state.HandColor, 0xFF0000u);
    EXPECT_EQ(window.Top(), 30);
    EXPECT_EQ(window.Left(), 40);
    EXPECT_EQ(state.TimeSync.Servers, "127.0.0.1");
    EXPECT_EQ(FolderEntries(dir_).size(), 3u) << "a start only reads";

    SaveSettings(state, window, ini_);
    EXPECT_EQ(ReadAll(ini_), kNew);
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
}

// Both moves of the 1177 path refused (the new file and the old one both
// held by another program): the file is missing until the next start, which
// reads the new settings from the copies; the next save puts them in place.
TEST_F(SettingsWinTest, ReplacementStoppedHalfWayLosesNothing) {
    WriteAll(ini_, "; kept\r\n[form]\r\ntome=7\r\n");
    struct Held {
        HANDLE ready = INVALID_HANDLE_VALUE, backup = INVALID_HANDLE_VALUE;
    };
    static Held s_held;
    s_held = {};
    const std::unique_ptr<FileStore> store = win::NewWin32FileStore(
        [](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD, LPVOID, LPVOID) -> BOOL {
            ::MoveFileExW(replaced, backup, 0);
            s_held.ready =
                ::CreateFileW(replacement, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            s_held.backup =
                ::CreateFileW(backup, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ::SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
            return FALSE;
        });
    check::FakeBusyClock clock;
    IniDocument doc(ini_, *store, nullptr, clock);
    EXPECT_THROW(doc.WriteString("form", "tome", "8"), SettingsWriteError);
    ASSERT_NE(s_held.ready, INVALID_HANDLE_VALUE);
    ASSERT_NE(s_held.backup, INVALID_HANDLE_VALUE);
    ::CloseHandle(s_held.ready);
    ::CloseHandle(s_held.backup);
    EXPECT_FALSE(fs::exists(ini_));
    EXPECT_EQ(FolderEntries(dir_).size(), 2u) << "nothing swept while the file is missing";

    IniDocument next(ini_, PlatformFileStore());
    EXPECT_EQ(next.ReadString("form", "tome", ""), "8");
    next.WriteString("form", "tome_zen", "2");
    EXPECT_EQ(ReadAll(ini_), "; kept\r\n[form]\r\ntome=8\r\ntome_zen=2\r\n");
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
}

// A file with a second name is written in place: the whole new contents lie
// in the journal beside it while its bytes change, and a torn file that a
// journal was left for is made whole at the next start, in place.
TEST_F(SettingsWinTest, AWriteInPlaceIsJournaledAndATornFileMadeWhole) {
    const fs::path kept = dir_ / L"persist.ini";
    WriteAll(kept, "; kept\r\n[form]\r\ntome=1\r\n");
    ASSERT_TRUE(::CreateHardLinkW(ini_.c_str(), kept.c_str(), nullptr));
    static fs::path s_journal;
    static std::vector<std::string> s_seen;
    s_journal = CopyPathFor(ini_, CopyKind::Journal, 0);
    s_seen.clear();
    PlatformFileStore().SetStepHook([](SaveStep step) {
        if (step == SaveStep::JournalWritten || step == SaveStep::InPlaceWritten)
            s_seen.push_back(fs::exists(s_journal) ? ReadAll(s_journal) : "no journal");
    });
    SaveSettings(DefaultState(), FakeWindow(), ini_);
    PlatformFileStore().SetStepHook(nullptr);
    const std::string saved = "; kept\r\n" + std::string(kDefaultFile);
    ASSERT_FALSE(s_seen.empty());
    for (const std::string& seen : s_seen) EXPECT_NE(seen, "no journal");
    EXPECT_EQ(s_seen.back(), saved);
    EXPECT_EQ(ReadAll(kept), saved);
    EXPECT_EQ(FolderEntries(dir_), (std::vector<std::wstring>{L"persist.ini", L"\u6642\u8A08.ini"}));

    // Cut off inside the write in place: lengthened, half written.
    std::string torn = saved.substr(0, 20);
    torn.resize(saved.size() + 4, '\0');
    WriteAll(kept, torn);
    WriteAll(s_journal, saved);
    ClockState state;
    FakeWindow window(5, 5);
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 255);
    EXPECT_EQ(window.Top(), 0);
    EXPECT_EQ(ReadAll(kept), saved);
    EXPECT_EQ(FolderEntries(dir_), (std::vector<std::wstring>{L"persist.ini", L"\u6642\u8A08.ini"}));
}

// Another program holds the file open without sharing: a save waits for it
// for a while, then reports the file as not writable.
TEST_F(SettingsWinTest, AFileOpenElsewhereIsWaitedFor) {
    WriteAll(ini_, "[form]\r\ntome=7\r\n");
    auto holdExclusively = [&] {
        return ::CreateFileW(ini_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    };
    HANDLE brief = holdExclusively();
    ASSERT_NE(brief, INVALID_HANDLE_VALUE);
    check::TestThread release([&] {
        ::Sleep(200);
        ::CloseHandle(brief);
    });
    EXPECT_NO_THROW(SaveSettings(DefaultState(), FakeWindow(), ini_));
    release.join();
    EXPECT_EQ(ReadAll(ini_), kDefaultFile);

    HANDLE kept = holdExclusively();
    ASSERT_NE(kept, INVALID_HANDLE_VALUE);
    ClockState other = DefaultState();
    other.Alpha = 1;
    EXPECT_THROW(SaveSettings(other, FakeWindow(), ini_), SettingsWriteError);
    ::CloseHandle(kept);
    EXPECT_EQ(ReadAll(ini_), kDefaultFile);
}

// Two writers of ours at once (threads here; processes meet at the same named
// mutex): every key of both is there at the end, as each wrote it.
TEST_F(SettingsWinTest, TwoWritersAtOnceLoseNothing) {
    constexpr int kKeys = 25;
    WriteAll(ini_, "; shared\r\n");
    std::atomic<int> refused{0};
    auto writer = [&](std::string section) {
        IniDocument ini(ini_, PlatformFileStore());
        for (int k = 0; k < kKeys; ++k) {
            try {
                ini.WriteString(section, "key" + std::to_string(k), section + std::to_string(k));
            } catch (const SettingsWriteError&) {
                ++refused;
            }
        }
    };
    check::TestThread first([&] { writer("first"); }), second([&] { writer("second"); });
    first.join();
    second.join();
    EXPECT_EQ(refused, 0);
    const std::string text = ReadAll(ini_);
    for (const char* section : {"first", "second"}) {
        for (int k = 0; k < kKeys; ++k) {
            std::string value;
            EXPECT_TRUE(FindIniValue(text, section, "key" + std::to_string(k), &value)) << section << k;
            EXPECT_EQ(value, section + std::to_string(k));
        }
    }
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::wstring>{L"\u6642\u8A08.ini"});
}

TEST_F(SettingsWinTest, AWriterWaitsForTheLockAndGivesUpAfterTheWait) {
    WriteAll(ini_, "[form]\r\ntome=7\r\n");
    // The lock belongs to a thread: hold it in one of its own.
    auto holdFor = [&](std::chrono::milliseconds how_long, HANDLE taken) {
        return check::TestThread([=, this] {
            std::unique_ptr<FileLock> held = PlatformFileStore().Lock(ini_, WaitClock::now());
            ::SetEvent(taken);
            ::Sleep(static_cast<DWORD>(how_long.count()));
        });
    };
    HANDLE taken = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    check::TestThread brief = holdFor(std::chrono::milliseconds(200), taken);
    ::WaitForSingleObject(taken, INFINITE);
    EXPECT_NO_THROW(SaveSettings(DefaultState(), FakeWindow(), ini_));
    brief.join();
    EXPECT_EQ(ReadAll(ini_), kDefaultFile);

    check::TestThread longer = holdFor(std::chrono::milliseconds(2500), taken);
    ::WaitForSingleObject(taken, INFINITE);
    ClockState other = DefaultState();
    other.Alpha = 1;
    EXPECT_THROW(SaveSettings(other, FakeWindow(), ini_), SettingsWriteError);
    longer.join();
    ::CloseHandle(taken);
    EXPECT_EQ(ReadAll(ini_), kDefaultFile);
}

// One lock per file: taken before the file existed, it still holds off a
// writer that names the existing file in other case.
TEST_F(SettingsWinTest, TheLockIsOneWhateverTheFileIsCalled) {
    HANDLE taken = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    check::TestThread holder([&] {
        std::unique_ptr<FileLock> held = PlatformFileStore().Lock(ini_, WaitClock::now());
        ::SetEvent(taken);
        ::Sleep(2500);
    });
    ::WaitForSingleObject(taken, INFINITE);
    WriteAll(ini_, "[form]\r\ntome=7\r\n");
    EXPECT_THROW(SaveSettings(DefaultState(), FakeWindow(), dir_ / L"\u6642\u8A08.INI"), SettingsWriteError);
    holder.join();
    ::CloseHandle(taken);
    EXPECT_EQ(ReadAll(ini_), "[form]\r\ntome=7\r\n");
}

}  // namespace
}  // namespace vesper
