// Loading and saving the settings file on disk: defaults, the file a first
// save creates, round trips, refused writes and hostile files.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "settings/FileStore.h"
#include "settings/IniDocument.h"
#include "settings/inifile_.h"
#include "tests/support/settings_fake_window.h"
#include "tests/support/settings_folder_fixture.h"
#include "tests/support/settings_ini_round_trip.h"

namespace fs = std::filesystem;

namespace vesper {
namespace {

using check::FakeWindow;

using check::DefaultState;
using check::kDefaultFile;
using check::Utf16Le;
using SettingsFileTest = check::SettingsFolderTest;

TEST_F(SettingsFileTest, MissingFileLoadsDefaultsAndCreatesNothing) {
    ClockState state;
    state.Alpha = 9;
    state.LayerMode = 9;
    state.HandColor = clLime;
    FakeWindow window(77, 88);
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 255);
    EXPECT_EQ(state.LayerMode, 1);
    EXPECT_EQ(state.HandColor, clBlack);
    EXPECT_EQ(window.Top(), 0);
    EXPECT_EQ(window.Left(), 0);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(SettingsFileTest, FirstSaveOfDefaultsWritesTheSevenLines) {
    const ClockState state = DefaultState();
    SaveSettings(state, FakeWindow(0, 0), ini_);
    EXPECT_EQ(ReadBytes(ini_), kDefaultFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Vesperdial.ini"});
}

TEST_F(SettingsFileTest, MovedWindowAndUnnamedColourAreWritten) {
    ClockState state = DefaultState();
    state.HandColor = 0x563412;
    SaveSettings(state, FakeWindow(312, -20), ini_);
    EXPECT_EQ(ReadBytes(ini_),
              "[form]\r\ntome=255\r\ntome_zen=1\r\nColor=$00563412\r\n[mainform]\r\ntop=312\r\nleft=-20\r\n");
}

struct RoundTrip {
    const char* file;
    std::int32_t alpha, mode;
    std::uint32_t color;
    std::int32_t top, left;
    const char* saved;  // nullptr: saved back unchanged
};

TEST_F(SettingsFileTest, LoadsAndSavesBack) {
    const RoundTrip cases[] = {
        {"[form]\r\ntome=300\r\ntome_zen=7\r\nColor=clBlack\r\n[mainform]\r\ntop=-40\r\nleft=0\r\n", 300, 7,
         0, -40, 0, nullptr},
        {"[form]\r\ntome=0x1F\r\n", 31, 1, 0, 0, 0,
         "[form]\r\ntome=31\r\ntome_zen=1\r\nColor=clBlack\r\n[mainform]\r\ntop=0\r\nleft=0\r\n"},
        {"[form]\r\ntome=$1f\r\ntome_zen=x1F\r\n", 31, 31, 0, 0, 0,
         "[form]\r\ntome=31\r\ntome_zen=31\r\nColor=clBlack\r\n[mainform]\r\ntop=0\r\nleft=0\r\n"},
        {"[form]\r\ntome=abc\r\ntome_zen=12abc\r\n[mainform]\r\ntop=\r\nleft=12345678901\r\n", 255, 1, 0, 0,
         0, "[form]\r\ntome=255\r\ntome_zen=1\r\nColor=clBlack\r\n[mainform]\r\ntop=0\r\nleft=0\r\n"},
        {"[form]\r\nColor=clred\r\n", 255, 1, 0xFF, 0, 0,
         "[form]\r\nColor=clRed\r\ntome=255\r\ntome_zen=1\r\n[mainform]\r\ntop=0\r\nleft=0\r\n"},
        {"[form]\r\nColor=255\r\n", 255, 1, 0xFF, 0, 0,
         "[form]\r\nColor=clRed\r\ntome=255\r\ntome_zen=1\r\n[mainform]\r\ntop=0\r\nleft=0\r\n"},
        {"[form]\r\ntome=255\r\ntome_zen=1\r\nColor=$00FFFFFE\r\n[mainform]\r\ntop=0\r\nleft=0\r\n", 255, 1,
         0xFFFFFE, 0, 0, nullptr},
        {"[form]\r\ntome=255\r\ntome_zen=1\r\nColor=$00FFFFFF\r\n[mainform]\r\ntop=0\r\nleft=0\r\n", 255, 1,
         0xFFFFFF, 0, 0,
         "[form]\r\ntome=255\r\ntome_zen=1\r\nColor=clWhite\r\n[mainform]\r\ntop=0\r\nleft=0\r\n"},
        {"[form]\r\ntome=255\r\ntome_zen=3\r\nColor=clBtnFace\r\n[mainform]\r\ntop=2147483647\r\nleft=-"
         "2147483648\r\n",
         255, 3, 0x8000000F, INT32_MAX, INT32_MIN, nullptr},
        {"[form]\r\ntome=$FFFFFFFF\r\n", -1, 1, 0, 0, 0,
         "[form]\r\ntome=-1\r\ntome_zen=1\r\nColor=clBlack\r\n[mainform]\r\ntop=0\r\nleft=0\r\n"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(ini_, c.file);
        ClockState state;
        FakeWindow window(5, 5);
        LoadSettings(state, window, ini_);
        EXPECT_EQ(state.Alpha, c.alpha);
        EXPECT_EQ(state.LayerMode, c.mode);
        EXPECT_EQ(state.HandColor, static_cast<Color>(c.color));
        EXPECT_EQ(window.Top(), c.top);
        EXPECT_EQ(window.Left(), c.left);
        SaveSettings(state, window, ini_);
        EXPECT_EQ(ReadBytes(ini_), c.saved ? c.saved : c.file);
    }
}

// Files whose lines end as the system's profile functions also end them (a
// lone CR, a CR inside a CR LF line): read as those functions read them, and
// a save keeps every other byte, its own lines in CR LF, so that the saved
// file reads back with what was saved and every key the save did not touch.
TEST_F(SettingsFileTest, LoneCrLineEndsReadAndSaveAsTheProfileFunctionsDo) {
    const struct {
        const char* what;
        const char* file;
        std::int32_t alpha, mode;
        std::uint32_t color;
        std::int32_t top, left;
        const char* saved;  // with the window moved to top -40
    } cases[] = {
        {"CR only", "[form]\rtome=128\rtome_zen=2\rColor=clRed\rjunk=1\r[mainform]\rtop=300\rleft=400\r", 128,
         2, 0xFF, 300, 400,
         "[form]\rtome=128\rtome_zen=2\rColor=clRed\rjunk=1\r[mainform]\rtop=-40\rleft=400\r"},
        {"CR only, keys missing, no last line end", "[form]\rtome=128\rjunk=1\r[mainform]\rtop=300", 128, 1,
         0, 300, 0,
         "[form]\rtome=128\rjunk=1\rtome_zen=1\r\nColor=clBlack\r\n[mainform]\rtop=-40\r\nleft=0\r\n"},
        {"a CR inside CR LF lines",
         "[form]\r\ntome=128\r\ntome_zen=2\r\nColor=clRed\rjunk=1\r\n[mainform]\r\ntop=300\rleft=400\r\n",
         128, 2, 0xFF, 300, 400,
         "[form]\r\ntome=128\r\ntome_zen=2\r\nColor=clRed\rjunk=1\r\n[mainform]\r\ntop=-40\rleft=400\r\n"},
        {"LF and CR mixed", "[form]\ntome=128\n\rColor=clRed\r\r\njunk=1\n[mainform]\rleft=400", 128, 1, 0xFF,
         0, 400,
         "[form]\ntome=128\n\rColor=clRed\r\r\njunk=1\ntome_zen=1\r\n[mainform]\rleft=400\r\ntop=-40\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(ini_, c.file);
        ClockState state;
        FakeWindow window(5, 5);
        LoadSettings(state, window, ini_);
        EXPECT_EQ(state.Alpha, c.alpha);
        EXPECT_EQ(state.LayerMode, c.mode);
        EXPECT_EQ(state.HandColor, static_cast<Color>(c.color));
        EXPECT_EQ(window.Top(), c.top);
        EXPECT_EQ(window.Left(), c.left);

        SaveSettings(state, FakeWindow(-40, c.left), ini_);
        const std::string saved = ReadBytes(ini_);
        EXPECT_EQ(saved, c.saved);
        ClockState again;
        FakeWindow placed(5, 5);
        LoadSettings(again, placed, ini_);
        EXPECT_EQ(again.Alpha, c.alpha);
        EXPECT_EQ(again.LayerMode, c.mode);
        EXPECT_EQ(again.HandColor, static_cast<Color>(c.color));
        EXPECT_EQ(placed.Top(), -40);
        EXPECT_EQ(placed.Left(), c.left);
        std::string junk;
        EXPECT_TRUE(FindIniValue(saved, "form", "junk", &junk));
        EXPECT_EQ(junk, "1");
    }
}

TEST_F(SettingsFileTest, HandEditedFileKeepsEverythingElse) {
    const std::string edited =
        "; my clock\n"
        "\n"
        "[extra]\n"
        "keep=this one\n"
        "\n"
        "[Form]\n"
        "# moved by hand\n"
        "  Tome = 128\n"
        "Color=clNavy\n"
        "unknown=1\n"
        "\n"
        "[mainform]\n"
        "top=10\n"
        "left=20\n"
        "; end\n";
    WriteBytes(ini_, edited);
    ClockState state;
    FakeWindow window;
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 128);
    EXPECT_EQ(state.HandColor, clNavy);
    EXPECT_EQ(window.Top(), 10);
    EXPECT_EQ(window.Left(), 20);
    state.Alpha = 200;
    SaveSettings(state, FakeWindow(11, 21), ini_);
    EXPECT_EQ(ReadBytes(ini_),
              "; my clock\n"
              "\n"
              "[extra]\n"
              "keep=this one\n"
              "\n"
              "[Form]\n"
              "# moved by hand\n"
              "tome=200\n"
              "Color=clNavy\n"
              "unknown=1\n"
              "tome_zen=1\r\n"  // the program's own line, as the profile functions write it
              "\n"
              "[mainform]\n"
              "top=11\n"
              "left=21\n"
              "; end\n");
}

TEST_F(SettingsFileTest, UnicodeFileIsReadAndWrittenBackInUtf16) {
    WriteBytes(ini_, Utf16Le(u"; 時計の設定 (メモ帳で保存)\r\n"
                             u"[form]\r\n"
                             u"tome=200\r\n"
                             u"Color=clNavy\r\n"
                             u"\r\n"
                             u"[mainform]\r\n"
                             u"top=312\r\n"
                             u"left=-20\r\n"));
    ClockState state;
    FakeWindow window;
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 200);
    EXPECT_EQ(state.LayerMode, 1);
    EXPECT_EQ(state.HandColor, clNavy);
    EXPECT_EQ(window.Top(), 312);
    EXPECT_EQ(window.Left(), -20);

    state.HandColor = 0x563412;
    SaveSettings(state, FakeWindow(40, 50), ini_);
    EXPECT_EQ(ReadBytes(ini_), Utf16Le(u"; 時計の設定 (メモ帳で保存)\r\n"
                                       u"[form]\r\n"
                                       u"tome=200\r\n"
                                       u"Color=$00563412\r\n"
                                       u"tome_zen=1\r\n"
                                       u"\r\n"
                                       u"[mainform]\r\n"
                                       u"top=40\r\n"
                                       u"left=50\r\n"));
}

TEST_F(SettingsFileTest, ColourErrorOfAUnicodeFileShowsItsText) {
    WriteBytes(ini_, Utf16Le(u"[form]\r\nColor=黒\r\n"));
    const auto e = check::ColourErrorOf(ini_);
    ASSERT_TRUE(e) << "no error";
    EXPECT_EQ(ShownText(*e), "'黒' は整数ではありません");
}

TEST_F(SettingsFileTest, NoColourStopsBeforeThePosition) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"[form]\r\ntome=100\r\ntome_zen=2\r\nColor=Black\r\n[mainform]\r\ntop=50\r\nleft=60\r\n",
         "'Black' は整数ではありません"},
        {"[form]\r\ntome=100\r\ntome_zen=2\r\nColor=\r\n[mainform]\r\ntop=50\r\nleft=60\r\n",
         "'' は整数ではありません"},
        {"[form]\r\ntome=100\r\ntome_zen=2\r\nColor=\x8D\x95\r\n[mainform]\r\ntop=50\r\nleft=60\r\n",
         "'\xEF\xBF\xBD\xEF\xBF\xBD' は整数ではありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(ini_, c.file);
        ClockState state;
        state.HandColor = clLime;
        FakeWindow window(7, 8);
        try {
            LoadSettings(state, window, ini_);
            ADD_FAILURE() << "no error";
        } catch (const ColorConversionError& e) {
            EXPECT_EQ(ShownText(e), c.message);
        }
        EXPECT_EQ(state.Alpha, 100);
        EXPECT_EQ(state.LayerMode, 2);
        EXPECT_EQ(state.HandColor, clLime);
        EXPECT_EQ(window.moves, 0);
        EXPECT_EQ(window.Top(), 7);
    }
}

TEST_F(SettingsFileTest, ErrorKeepsTheFileBytes) {
    WriteBytes(ini_, "[form]\r\nColor=\x8D\x95\r\n");
    const auto e = check::ColourErrorOf(ini_);
    ASSERT_TRUE(e) << "no error";
    EXPECT_EQ(e->text(), "\x8D\x95");
}

// Counts the writes that reach the file.
class CountingFile : public SettingsFile {
public:
    explicit CountingFile(SettingsFile& inner) : inner_(inner) {}
    std::string ReadString(std::string_view s, std::string_view k, std::string_view d) override {
        return inner_.ReadString(s, k, d);
    }
    void WriteString(std::string_view s, std::string_view k, std::string_view v) override {
        attempts.push_back(std::string(k));
        inner_.WriteString(s, k, v);
    }
    std::vector<std::string> attempts;

private:
    SettingsFile& inner_;
};

TEST_F(SettingsFileTest, RefusedTargetFailsAtTheFirstKeyAndWritesNothing) {
    const fs::path targets[] = {dir_ / "no-such-folder" / "Vesperdial.ini", ini_};
    fs::create_directory(ini_);  // the settings path taken by a folder
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        IniDocument file(target, PlatformFileStore());
        CountingFile counting(file);
        try {
            SaveSettings(counting, DefaultState(), FakeWindow());
            ADD_FAILURE() << "no error";
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(ShownText(e), target.string() + " に書き込めません");
        }
        EXPECT_EQ(counting.attempts, std::vector<std::string>{"tome"});
        EXPECT_EQ(Entries(), std::vector<std::string>{"Vesperdial.ini"});
        EXPECT_TRUE(fs::is_directory(ini_));
        EXPECT_TRUE(fs::is_empty(ini_));
    }
}

TEST_F(SettingsFileTest, ErrorNamesTheFullPath) {
    fs::create_directory(ini_);  // refuses the write
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    std::string message;
    try {
        SaveSettings(DefaultState(), FakeWindow(), FilePath("Vesperdial.ini"));
    } catch (const SettingsWriteError& e) {
        message = ShownText(e);
    }
    fs::current_path(here);
    EXPECT_EQ(message, (dir_ / "Vesperdial.ini").string() + " に書き込めません");
}

// Lets files grow to `bytes` only, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

// A save writes its keys in one go: a disk that is full part-way through
// leaves the file as it was, and no copy.
TEST_F(SettingsFileTest, ASaveRefusedPartWayWritesNothing) {
    WriteBytes(ini_, "; kept\r\n[form]\r\ntome=7\r\n");
    // The [form] keys alone would fit; the whole file does not.
    {
        FileSizeLimit limit(50);
        try {
            SaveSettings(DefaultState(), FakeWindow(), ini_);
            ADD_FAILURE() << "no error";
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(ShownText(e), ini_.string() + " に書き込めません");
        }
    }
    EXPECT_EQ(ReadBytes(ini_), "; kept\r\n[form]\r\ntome=7\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Vesperdial.ini"});
    // A later save with room writes every key.
    SaveSettings(DefaultState(), FakeWindow(), ini_);
    EXPECT_EQ(ReadBytes(ini_), "; kept\r\n" + std::string(kDefaultFile));
}

TEST_F(SettingsFileTest, LeftoverTemporariesAreRemovedByTheNextSave) {
    // What writers killed before their rename leave behind: cut off, so
    // not taken for the missing file.
    WriteBytes(CopyPathFor(ini_, CopyKind::Earlier, 0x0123456789ABCDEFull), "[form]\r\ntome=1");
    WriteBytes(CopyPathFor(ini_, CopyKind::Earlier, 42), "");
    WriteBytes(CopyPathFor(ini_, CopyKind::Writing, 43), "[form]\r\ntome=2\r\n");
    // Look-alikes that are not ours stay.
    WriteBytes(dir_ / "Vesperdial.ini.backup.tmp", "x");
    WriteBytes(dir_ / "Vesperdial.ini.0123456789ABCDEF.tmp.old", "x");
    EXPECT_EQ(CopiesOf(ini_).size(), 3u);
    SaveSettings(DefaultState(), FakeWindow(), ini_);
    EXPECT_EQ(ReadBytes(ini_), kDefaultFile);
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"Vesperdial.ini", "Vesperdial.ini.0123456789ABCDEF.tmp.old",
                                        "Vesperdial.ini.backup.tmp"}));
}

TEST_F(SettingsFileTest, ReplaceOntoAFolderFailsAndRemovesItsTemporary) {
    fs::create_directories(ini_ / "inside");
    EXPECT_EQ(PlatformFileStore().Replace(ini_, "[form]\r\n"), WriteResult::Failed);
    EXPECT_TRUE(CopiesOf(ini_).empty());
    EXPECT_EQ(Entries(), std::vector<std::string>{"Vesperdial.ini"});
}

TEST_F(SettingsFileTest, ReplaceKeepsTheFilePermissions) {
    WriteBytes(ini_, "[form]\r\n");
    fs::permissions(ini_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(PlatformFileStore().Replace(ini_, "[form]\r\ntome=1\r\n"), WriteResult::Done);
    EXPECT_EQ(fs::status(ini_).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Checks every single key write of a save from the outside.
class CheckingFile : public SettingsFile {
public:
    explicit CheckingFile(const fs::path& p) : path_(p), file_(p, PlatformFileStore()) {}
    std::string ReadString(std::string_view s, std::string_view k, std::string_view d) override {
        return file_.ReadString(s, k, d);
    }
    void WriteString(std::string_view s, std::string_view k, std::string_view v) override {
        const IniText before = DecodeIniText(PlatformFileStore().Read(path_).bytes);
        file_.WriteString(s, k, v);
        const IniText after = DecodeIniText(PlatformFileStore().Read(path_).bytes);
        EXPECT_EQ(check::CheckIniWrite(before.text, after.text, s, k, v), "") << "key " << k;
        EXPECT_EQ(after.encoding, before.encoding) << "key " << k;
        EXPECT_EQ(after.oddByte, before.oddByte) << "key " << k;
    }

private:
    fs::path path_;
    IniDocument file_;
};

// A literal with its NUL bytes.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string ManyLines(std::size_t bytes) {
    std::string s = "[form]\r\n";
    for (std::size_t i = 0; s.size() < bytes; ++i)
        s += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    s += "tome=17\r\n";
    return s;
}

TEST_F(SettingsFileTest, HostileFilesLoadAndSaveKeepsTheirLines) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"binary garbage", RandomBytes(64 * 1024, 1)},
        {"garbage with line ends", RandomBytes(4096, 2) + "\n[form]\nColor=" + RandomBytes(300, 3)},
        {"NUL bytes", Bytes("[form]\0\r\ntome=\0 12\r\n\0[mainform]\r\ntop=1\0\r\n")},
        {"ten megabytes", ManyLines(10 * 1024 * 1024)},
        {"100,000-character line", "[form]\r\nColor=" + std::string(100000, 'A') + "\r\n[mainform]\r\n"},
        {"100,000-character key line", "[form]\r\n" + std::string(100000, 'k') + "=1\r\n"},
        {"no final newline", "[mainform]\r\nleft=5"},
        {"lone CRs", "[form]\rtome=5\r[mainform]\rtop=3\r"},
        {"brackets only", "[\n]\n[[]]\n[=]\n=\n"},
        {"byte order mark", "\xEF\xBB\xBF[form]\r\ntome=9\r\n"},
        {"UTF-16", Bytes("\xFF\xFE[\0f\0o\0r\0m\0]\0\r\0\n\0")},
        {"UTF-16 garbage", "\xFF\xFE" + RandomBytes(4097, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(ini_, c.bytes);
        ClockState state;
        FakeWindow window;
        try {
            LoadSettings(state, window, ini_);
        } catch (const ColorConversionError&) {
        }
        CheckingFile file(ini_);
        SaveSettings(file, DefaultState(), FakeWindow(1, 2));
        ClockState again;
        FakeWindow placed;
        LoadSettings(again, placed, ini_);
        EXPECT_EQ(again.Alpha, 255);
        EXPECT_EQ(again.HandColor, clBlack);
        EXPECT_EQ(placed.Top(), 1);
        EXPECT_EQ(placed.Left(), 2);
        EXPECT_TRUE(CopiesOf(ini_).empty());
    }
}

TEST_F(SettingsFileTest, OversizedFileIsNeitherReadNorReplaced) {
    {
        std::ofstream out(ini_, std::ios::binary);
        out << "[form]\r\ntome=7\r\n";
        out.seekp(static_cast<std::streamoff>(kMaxSettingsFileSize));
        out << "x";
    }
    ClockState state;
    FakeWindow window;
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.Alpha, 255);
    EXPECT_THROW(SaveSettings(DefaultState(), FakeWindow(), ini_), SettingsWriteError);
    EXPECT_EQ(fs::file_size(ini_), kMaxSettingsFileSize + 1);
}

TEST_F(SettingsFileTest, LanguageKeyChoosesOnlyWhenItNamesOne) {
    const struct {
        const char* file;
        std::optional<Language> named;
    } cases[] = {
        {"[form]\nlang=en\n", Language::English},
        {"[form]\nlang=ja\n", Language::Japanese},
        {"[Form]\n Lang = EN \n", Language::English},
        {"[form]\nlang=fr\n", std::nullopt},
        {"[form]\nlang=\n", std::nullopt},
        {"[form]\ntome=255\n", std::nullopt},
        {"[mainform]\nlang=en\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(ini_, c.file);
        EXPECT_EQ(ReadLanguage(ini_), c.named);
    }
    fs::remove(ini_);
    EXPECT_EQ(ReadLanguage(ini_), std::nullopt);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(SettingsFileTest, LanguageKeyIsNeverWrittenButKept) {
    SaveSettings(DefaultState(), FakeWindow(0, 0), ini_);
    EXPECT_EQ(ReadBytes(ini_).find("lang"), std::string::npos);
    WriteBytes(ini_, "[form]\nlang=en\n");
    SaveSettings(DefaultState(), FakeWindow(0, 0), ini_);
    EXPECT_NE(ReadBytes(ini_).find("lang=en\n"), std::string::npos);
    EXPECT_EQ(ReadLanguage(ini_), Language::English);
}

}  // namespace
}  // namespace vesper
