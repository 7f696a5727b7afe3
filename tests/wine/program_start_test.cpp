// What a start of the program makes before its first frame: the windows of
// the other three forms wait for their first opening, the settings dialog's
// too unless the clock is ticked to ask a time server at start.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/Program.h"
#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "tests/support/wine_program_forms.h"
#include "tests/support/wine_windows.h"
#include "timesync/TimeService.h"
#include "timesync/TimeSync.h"

namespace vesper::win {
namespace {

class FixedClock final : public WallClock {
public:
    LocalDateTime Now() override { return {2026, 12, 5, 10, 10, 30, 0}; }
};

class ProgramStartTest : public ProgramFormsTest {
protected:
    void TearDown() override {
        service.Shutdown();
        ProgramFormsTest::TearDown();
    }
    FixedClock clock;
    TimeService service;
};

TEST_F(ProgramStartTest, TheOtherFormsMakeTheirWindowsOnlyWhenFirstOpened) {
    StartProgram(L"vesper_start_forms", clock, Forms::All);
    ConnectTimeService(App(), service);
    SyncOnceStarted(service);
    DispatchQueued();  // the rest of the start: the first frame, the tray icon
    ASSERT_TRUE(main->HandleAllocated());
    EXPECT_FALSE(Formvajon->HandleAllocated());
    EXPECT_FALSE(FormInfo->HandleAllocated());
    EXPECT_FALSE(FormSetei->HandleAllocated());
    // A time change or a resume with the box unticked asks nothing either,
    // and no timer waits for a query.
    service.StartAfresh();
    EXPECT_FALSE(FormSetei->HandleAllocated());
    EXPECT_FALSE(service.DueAt());
    EXPECT_FALSE(service.Busy());
    // Nor does it listen for the network: iphlpapi stays unloaded.
    EXPECT_FALSE(service.Network().Running());
    EXPECT_EQ(::GetModuleHandleW(L"iphlpapi.dll"), nullptr);
}

TEST_F(ProgramStartTest, AClockTickedToAskAtStartAsksOnceTheFirstFrameIsUp) {
    // Nothing answers on this loopback port.
    StartProgram(L"vesper_start_sync", clock, Forms::All, "[time]\r\nserver=127.0.0.1:9\r\nsync=1\r\n");
    ConnectTimeService(App(), service);
    SyncOnceStarted(service);
    // Nothing before the first frame: no query, no registration.
    EXPECT_FALSE(service.DueAt());
    EXPECT_FALSE(service.Busy());
    EXPECT_FALSE(service.Network().Running());
    DispatchQueued();
    // The service asks; the dialog's window waits for an answer or an opening.
    EXPECT_TRUE(service.Busy());
    EXPECT_EQ(service.StatusNow(), timesync::QueryingText());
    EXPECT_FALSE(FormSetei->HandleAllocated());
    // Ticked, it listens for the network coming back.
    EXPECT_TRUE(service.Network().Running());
}

}  // namespace
}  // namespace vesper::win
