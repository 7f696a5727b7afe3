// What a start of the program makes before its first frame: the windows of
// the other three forms wait for their first opening, the settings dialog's
// too unless the clock is ticked to ask a time server at start.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/Program.h"
#include "settings/setei.h"
#include "tests/support/wine_program_forms.h"
#include "tests/support/wine_windows.h"
#include "timesync/TimeSync.h"

namespace vesper::win {
namespace {

class FixedClock final : public WallClock {
public:
    LocalDateTime Now() override { return {2026, 12, 5, 10, 10, 30, 0}; }
};

class ProgramStartTest : public ProgramFormsTest {
protected:
    FixedClock clock;
};

TEST_F(ProgramStartTest, TheOtherFormsMakeTheirWindowsOnlyWhenFirstOpened) {
    StartProgram(L"vesper_start_forms", clock, Forms::All);
    SyncOnceStarted();
    DispatchQueued();  // the rest of the start: the first frame, the tray icon
    ASSERT_TRUE(main->HandleAllocated());
    EXPECT_FALSE(Formvajon->HandleAllocated());
    EXPECT_FALSE(FormInfo->HandleAllocated());
    EXPECT_FALSE(FormSetei->HandleAllocated());
    // A time change or a resume with the box unticked asks nothing either.
    FormSetei->SyncAutomatically();
    EXPECT_FALSE(FormSetei->HandleAllocated());
}

TEST_F(ProgramStartTest, AClockTickedToAskAtStartAsksOnceTheFirstFrameIsUp) {
    // Nothing answers on this loopback port.
    StartProgram(L"vesper_start_sync", clock, Forms::All, "[time]\r\nserver=127.0.0.1:9\r\nsync=1\r\n");
    SyncOnceStarted();
    EXPECT_FALSE(FormSetei->HandleAllocated());  // not before the first frame
    DispatchQueued();
    ASSERT_TRUE(FormSetei->HandleAllocated());
    const std::string status = FormSetei->TimeSyncStatus();
    EXPECT_TRUE(status == timesync::QueryingText() || status.find("127.0.0.1") != std::string::npos)
        << status;
}

}  // namespace
}  // namespace vesper::win
