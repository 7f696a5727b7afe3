// The face's size and the full-screen rule in [form]: a file the clock
// creates with the defaults stays as it was; "size" is written when it is
// not 100 or the file had it, "fullscreen" when unticked or the file had it.
#include <gtest/gtest.h>

#include <string>

#include "settings/inifile_.h"
#include "tests/support/settings_fake_window.h"
#include "tests/support/settings_files.h"
#include "tests/support/settings_folder_fixture.h"

namespace vesper {
namespace {

using check::DefaultState;
using check::FakeWindow;
using check::kDefaultFile;
using FormSettingsTest = check::SettingsFolderTest;

// The default file with lines added at the end of [form].
std::string DefaultFileWithForm(const std::string& lines) {
    std::string file(kDefaultFile);
    file.insert(file.find("[mainform]"), lines);
    return file;
}

TEST_F(FormSettingsTest, DefaultsWriteNeitherKey) {
    ClockState state = DefaultState();
    state.FaceSize = 100;
    SaveSettings(state, FakeWindow(0, 0), ini_);
    EXPECT_EQ(ReadBytes(ini_), kDefaultFile);
}

TEST_F(FormSettingsTest, AChosenSizeAndAnUntickedBoxAreWrittenInForm) {
    ClockState state = DefaultState();
    state.FaceSize = 150;
    state.StayOverFullScreen = true;
    SaveSettings(state, FakeWindow(0, 0), ini_);
    EXPECT_EQ(ReadBytes(ini_), DefaultFileWithForm("size=150\r\nfullscreen=0\r\n"));

    ClockState loaded = DefaultState();
    FakeWindow window(0, 0);
    LoadSettings(loaded, window, ini_);
    EXPECT_EQ(loaded.FaceSize, 150);
    EXPECT_TRUE(loaded.StayOverFullScreen);
}

TEST_F(FormSettingsTest, SizesFromTheFile) {
    const struct {
        const char* line;  // nullptr: no key
        int size;
        const char* saved;  // the size line a save writes back unchanged; nullptr: none
    } cases[] = {
        {nullptr, 100, nullptr},
        {"size=75", 75, "size=75"},
        {"size=200", 200, "size=200"},
        // Hand-edited whole numbers in the range are used as they stand.
        {"size=50", 50, "size=50"},
        {"size=400", 400, "size=400"},
        {"size=123", 123, "size=123"},
        {"size=$96", 150, "size=150"},  // the file's integer rule, as every key
        // Anything else is 100, and the key stays in the file.
        {"size=49", 100, "size=100"},
        {"size=401", 100, "size=100"},
        {"size=0", 100, "size=100"},
        {"size=-150", 100, "size=100"},
        {"size=", 100, "size=100"},
        {"size=big", 100, "size=100"},
        {"size=150%", 100, "size=100"},
        {"size=1.5", 100, "size=100"},
        {"size=99999999999", 100, "size=100"},
        {"size=100", 100, "size=100"},
    };
    for (const auto& c : cases) {
        WriteBytes(ini_,
                   c.line ? DefaultFileWithForm(std::string(c.line) + "\r\n") : std::string(kDefaultFile));
        ClockState state = DefaultState();
        FakeWindow window(0, 0);
        LoadSettings(state, window, ini_);
        const std::string what = c.line ? c.line : "no key";
        EXPECT_EQ(state.FaceSize, c.size) << what;

        SaveSettings(state, window, ini_);
        const std::string saved = ReadBytes(ini_);
        if (c.saved)
            EXPECT_EQ(saved, DefaultFileWithForm(std::string(c.saved) + "\r\n")) << what;
        else
            EXPECT_EQ(saved, kDefaultFile) << what;
    }
}

TEST_F(FormSettingsTest, TheFullScreenKeyFromTheFile) {
    const struct {
        const char* line;  // nullptr: no key
        bool stayOver;
        const char* savedTicked;  // the line a save with the box ticked writes
    } cases[] = {
        {nullptr, false, nullptr},
        {"fullscreen=0", true, "fullscreen=1"},
        {"fullscreen=1", false, "fullscreen=1"},
        {"fullscreen=2", false, "fullscreen=1"},
        {"fullscreen=0x0", true, "fullscreen=1"},
        {"fullscreen=", false, "fullscreen=1"},
        {"fullscreen=no", false, "fullscreen=1"},
    };
    for (const auto& c : cases) {
        WriteBytes(ini_,
                   c.line ? DefaultFileWithForm(std::string(c.line) + "\r\n") : std::string(kDefaultFile));
        ClockState state = DefaultState();
        FakeWindow window(0, 0);
        LoadSettings(state, window, ini_);
        const std::string what = c.line ? c.line : "no key";
        EXPECT_EQ(state.StayOverFullScreen, c.stayOver) << what;

        state.StayOverFullScreen = false;
        SaveSettings(state, window, ini_);
        const std::string saved = ReadBytes(ini_);
        if (c.savedTicked)
            EXPECT_EQ(saved, DefaultFileWithForm(std::string(c.savedTicked) + "\r\n")) << what;
        else
            EXPECT_EQ(saved, kDefaultFile) << what;
    }
}

TEST_F(FormSettingsTest, TheLockKeyFromTheFile) {
    const struct {
        const char* line;  // nullptr: no key
        bool locked;
        const char* savedUnlocked;  // the line a save with the lock off writes
    } cases[] = {
        {nullptr, false, nullptr},    {"lock=1", true, "lock=0"}, {"lock=0", false, "lock=0"},
        {"lock=2", true, "lock=0"},   {"lock=", false, "lock=0"}, {"lock=yes", false, "lock=0"},
        {"lock=0x1", true, "lock=0"},
    };
    for (const auto& c : cases) {
        WriteBytes(ini_,
                   c.line ? DefaultFileWithForm(std::string(c.line) + "\r\n") : std::string(kDefaultFile));
        ClockState state = DefaultState();
        FakeWindow window(0, 0);
        LoadSettings(state, window, ini_);
        const std::string what = c.line ? c.line : "no key";
        EXPECT_EQ(state.PositionLocked, c.locked) << what;

        state.PositionLocked = false;
        SaveSettings(state, window, ini_);
        const std::string saved = ReadBytes(ini_);
        if (c.savedUnlocked)
            EXPECT_EQ(saved, DefaultFileWithForm(std::string(c.savedUnlocked) + "\r\n")) << what;
        else
            EXPECT_EQ(saved, kDefaultFile) << what;
    }
    // Locked without the key in the file: written, after the other [form] keys.
    ClockState state = DefaultState();
    state.PositionLocked = true;
    state.StayOverFullScreen = true;
    FakeWindow window(0, 0);
    WriteBytes(ini_, std::string(kDefaultFile));
    SaveSettings(state, window, ini_);
    EXPECT_EQ(ReadBytes(ini_), DefaultFileWithForm("fullscreen=0\r\nlock=1\r\n"));
}

// The language and the fixed position: the language is read and never
// written (its line stays as it is); the lock is written back only when set
// or when the file holds it, so a file the clock makes stays as it was.
TEST_F(FormSettingsTest, TheLanguageAndTheLockFromTheFileAndBack) {
    const struct {
        const char* lines;  // in [form]; "" for none
        const char* language;
        bool locked;
        const char* saved;         // the [form] lines a save writes back unchanged
        const char* savedChanged;  // after a save in English, unlocked
    } cases[] = {
        {"", "", false, "", ""},
        {"lang=ja\r\n", "ja", false, "lang=ja\r\n", "lang=ja\r\n"},
        {"lang=en\r\nlock=1\r\n", "en", true, "lang=en\r\nlock=1\r\n", "lang=en\r\nlock=0\r\n"},
        {"lock=0\r\n", "", false, "lock=0\r\n", "lock=0\r\n"},
        {"lock=yes\r\n", "", false, "lock=0\r\n", "lock=0\r\n"},
        // A language the clock does not know stays as it was written.
        {"lang=fr\r\n", "fr", false, "lang=fr\r\n", "lang=fr\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        WriteBytes(ini_, DefaultFileWithForm(c.lines));
        ClockState state = DefaultState();
        FakeWindow window(0, 0);
        LoadSettings(state, window, ini_);
        EXPECT_EQ(state.LanguageName, c.language);
        EXPECT_EQ(state.PositionLocked, c.locked);
        SaveSettings(state, window, ini_);
        EXPECT_EQ(ReadBytes(ini_), DefaultFileWithForm(c.saved));
        state.LanguageName = "en";
        state.PositionLocked = false;
        SaveSettings(state, window, ini_);
        EXPECT_EQ(ReadBytes(ini_), DefaultFileWithForm(c.savedChanged));
    }
    // Locked in a file without the key: written.
    WriteBytes(ini_, kDefaultFile);
    ClockState state = DefaultState();
    state.PositionLocked = true;
    SaveSettings(state, FakeWindow(0, 0), ini_);
    EXPECT_EQ(ReadBytes(ini_), DefaultFileWithForm("lock=1\r\n"));
}

// A colour that is no colour stops the reading before the position; the
// size and the box, read before it, are kept.
TEST_F(FormSettingsTest, ABadColourKeepsTheSizeAndTheBox) {
    WriteBytes(ini_, "[form]\r\nColor=Black\r\nsize=200\r\nfullscreen=0\r\n");
    ClockState state = DefaultState();
    FakeWindow window(0, 0);
    EXPECT_THROW(LoadSettings(state, window, ini_), ColorConversionError);
    EXPECT_EQ(state.FaceSize, 200);
    EXPECT_TRUE(state.StayOverFullScreen);
}

}  // namespace
}  // namespace vesper
