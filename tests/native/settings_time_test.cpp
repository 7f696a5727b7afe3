// The [time] section: the servers and whether to ask at every start. A file
// the clock creates stays as it was without it; "sync" is written when
// ticked or when the file already has it; "server" is only read.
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
using TimeSettingsTest = check::SettingsFolderTest;

TEST_F(TimeSettingsTest, UntickedWithoutTheKeyWritesNoTimeSection) {
    ClockState state = DefaultState();
    state.TimeSync.Servers = "127.0.0.1:123";  // read from a file, never written
    SaveSettings(state, FakeWindow(0, 0), ini_);
    EXPECT_EQ(ReadBytes(ini_), kDefaultFile);
}

TEST_F(TimeSettingsTest, TickedWritesSyncInItsOwnSection) {
    ClockState state = DefaultState();
    state.TimeSync.SyncAtStart = true;
    SaveSettings(state, FakeWindow(0, 0), ini_);
    EXPECT_EQ(ReadBytes(ini_), std::string(kDefaultFile) + "[time]\r\nsync=1\r\n");
}

TEST_F(TimeSettingsTest, LoadsServersAndTheBoxAndKeepsTheKey) {
    const struct {
        const char* section;
        bool ticked;
        const char* savedUnticked;  // the sync line after a save with the box cleared
    } cases[] = {
        {"[time]\r\nserver=127.0.0.1:40123 [::1]:40123\r\nsync=1\r\n", true, "sync=0"},
        {"[time]\r\nserver=127.0.0.1:40123 [::1]:40123\r\nsync=0\r\n", false, "sync=0"},
        {"[time]\r\nserver=127.0.0.1:40123 [::1]:40123\r\nsync=yes\r\n", false, "sync=0"},
        {"[time]\r\nserver=127.0.0.1:40123 [::1]:40123\r\n", false, nullptr},
    };
    for (const auto& c : cases) {
        WriteBytes(ini_, std::string(kDefaultFile) + c.section);
        ClockState state = DefaultState();
        FakeWindow window(0, 0);
        LoadSettings(state, window, ini_);
        EXPECT_EQ(state.TimeSync.Servers, "127.0.0.1:40123 [::1]:40123") << c.section;
        EXPECT_EQ(state.TimeSync.SyncAtStart, c.ticked) << c.section;

        state.TimeSync.SyncAtStart = false;
        SaveSettings(state, window, ini_);
        const std::string saved = ReadBytes(ini_);
        EXPECT_NE(saved.find("server=127.0.0.1:40123 [::1]:40123\r\n"), std::string::npos) << saved;
        if (c.savedUnticked)
            EXPECT_NE(saved.find(std::string(c.savedUnticked) + "\r\n"), std::string::npos) << saved;
        else
            EXPECT_EQ(saved.find("sync="), std::string::npos) << saved;
    }
}

TEST_F(TimeSettingsTest, NoFileMeansNoServerAndUnticked) {
    ClockState state;
    state.TimeSync = {"x", true};
    FakeWindow window(0, 0);
    LoadSettings(state, window, ini_);
    EXPECT_EQ(state.TimeSync.Servers, "");
    EXPECT_FALSE(state.TimeSync.SyncAtStart);
}

}  // namespace
}  // namespace vesper
