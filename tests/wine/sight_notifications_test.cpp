// What the clock asks Windows so as to know whether it can be seen, with
// the registration calls played by fakes (Wine has one display and no lock
// screen): the session's own display first and the console's only where
// that is refused, the lock state at start (with the flags Windows 7 swaps),
// and a session registration refused early in log-on tried again from a
// timer, a bounded number of times.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "mainwindow/formmein.h"
#include "tests/support/wine_program_forms.h"
#include "watch/SightNotifications.h"

namespace vesper::win {
namespace {

// What the fakes do and saw; one test at a time.
struct Script {
    std::vector<DWORD> sessionErrors;  // each registration's failure, 0: success; then success
    std::size_t sessionCalls = 0;
    int unregisterSessionCalls = 0;
    bool sessionDisplayRefused = false;
    std::vector<GUID> powerSettings;  // asked for, in order
    int unregisterPowerCalls = 0;
    bool queryWorks = true;
    LONG sessionFlags = 1;  // WTS_SESSIONSTATE_UNLOCK
    DWORD level = 1;
    int freed = 0;
} script;

BOOL WINAPI FakeRegisterSession(HWND, DWORD) {
    const std::size_t n = script.sessionCalls++;
    if (n < script.sessionErrors.size() && script.sessionErrors[n]) {
        ::SetLastError(script.sessionErrors[n]);
        return FALSE;
    }
    return TRUE;
}
BOOL WINAPI FakeUnregisterSession(HWND) {
    ++script.unregisterSessionCalls;
    return TRUE;
}
struct alignas(8) InfoEx {
    DWORD Level;
    alignas(8) ULONG SessionId;
    int SessionState;
    LONG SessionFlags;
    WCHAR rest[200];
};
InfoEx info;
BOOL WINAPI FakeQuery(HANDLE server, DWORD session, int infoClass, LPWSTR* buffer, DWORD* bytes) {
    EXPECT_EQ(server, nullptr);
    EXPECT_EQ(session, static_cast<DWORD>(-1));
    EXPECT_EQ(infoClass, 25);  // WTSSessionInfoEx
    if (!script.queryWorks) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::memset(&info, 0, sizeof info);
    info.Level = script.level;
    info.SessionFlags = script.sessionFlags;
    *buffer = reinterpret_cast<LPWSTR>(&info);
    *bytes = sizeof info;
    return TRUE;
}
void WINAPI FakeFree(PVOID p) {
    EXPECT_EQ(p, &info);
    ++script.freed;
}
HPOWERNOTIFY WINAPI FakeRegisterPower(HANDLE, LPCGUID setting, DWORD flags) {
    EXPECT_EQ(flags, static_cast<DWORD>(DEVICE_NOTIFY_WINDOW_HANDLE));
    script.powerSettings.push_back(*setting);
    if (script.sessionDisplayRefused && ::IsEqualGUID(*setting, SessionDisplayStatus)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HPOWERNOTIFY>(static_cast<INT_PTR>(0x1234));
}
BOOL WINAPI FakeUnregisterPower(HPOWERNOTIFY) {
    ++script.unregisterPowerCalls;
    return TRUE;
}

SightNotifications::Calls FakeCallsOf(bool swapped) {
    SightNotifications::Calls c;
    c.registerSession = &FakeRegisterSession;
    c.unregisterSession = &FakeUnregisterSession;
    c.querySession = &FakeQuery;
    c.freeMemory = &FakeFree;
    c.registerPower = &FakeRegisterPower;
    c.unregisterPower = &FakeUnregisterPower;
    c.lockFlagsSwapped = swapped;
    return c;
}

class SightNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = Script{};
        calls = FakeCallsOf(false);
        SightNotifications::FakeCalls() = &calls;
        window =
            ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        SightNotifications::FakeCalls() = nullptr;
        ::DestroyWindow(window);
    }
    // Whether the window has the retry timer set (killed and set again).
    bool RetryTimerSet() {
        if (!::KillTimer(window, SightNotifications::RetryTimerId)) return false;
        ::SetTimer(window, SightNotifications::RetryTimerId, RegistrationRetry::IntervalMs, nullptr);
        return true;
    }

    SightNotifications::Calls calls;
    HWND window = nullptr;
};

TEST_F(SightNotificationsTest, TheSessionsOwnDisplayIsWatchedAndTheConsolesOnlyWhereThatIsRefused) {
    {
        SightNotifications n;
        n.Start(window);
        EXPECT_TRUE(n.SessionWatched());
        ASSERT_EQ(script.powerSettings.size(), 1u);
        EXPECT_TRUE(::IsEqualGUID(script.powerSettings[0], SessionDisplayStatus));
        EXPECT_EQ(n.DisplaySetting(), &SessionDisplayStatus);
    }
    EXPECT_EQ(script.unregisterPowerCalls, 1);
    EXPECT_EQ(script.unregisterSessionCalls, 1);

    script = Script{};
    script.sessionDisplayRefused = true;  // Windows 7
    SightNotifications n;
    n.Start(window);
    ASSERT_EQ(script.powerSettings.size(), 2u);
    EXPECT_TRUE(::IsEqualGUID(script.powerSettings[1], ConsoleDisplayState));
    EXPECT_TRUE(n.DisplayWatched());
    EXPECT_EQ(n.DisplaySetting(), &ConsoleDisplayState);
}

TEST_F(SightNotificationsTest, EitherDisplaySettingsChangeIsUnderstood) {
    for (const GUID& setting : {SessionDisplayStatus, ConsoleDisplayState}) {
        alignas(POWERBROADCAST_SETTING) unsigned char buffer[sizeof(GUID) + 2 * sizeof(DWORD)] = {};
        auto* data = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
        data->PowerSetting = setting;
        data->DataLength = sizeof(DWORD);
        const DWORD off = 0;
        std::memcpy(data->Data, &off, sizeof off);
        const std::optional<DisplayState> state =
            ConsoleDisplayEvent(PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(buffer));
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(*state, DisplayState::Off);
    }
}

TEST_F(SightNotificationsTest, TheLockStateAtStartAsTheSystemReportsIt) {
    struct Case {
        const char* what;
        bool swapped;
        bool queryWorks;
        DWORD level;
        LONG flags;
        std::optional<bool> locked;
    } cases[] = {
        {"locked", false, true, 1, 0, true},
        {"unlocked", false, true, 1, 1, false},
        {"unknown", false, true, 1, -1, std::nullopt},
        {"Windows 7, locked (flags swapped)", true, true, 1, 1, true},
        {"Windows 7, unlocked", true, true, 1, 0, false},
        {"another level of the record", false, true, 2, 0, std::nullopt},
        {"the query refused", false, false, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        script = Script{};
        script.queryWorks = c.queryWorks;
        script.level = c.level;
        script.sessionFlags = c.flags;
        calls = FakeCallsOf(c.swapped);
        SightNotifications n;
        n.Start(window);
        EXPECT_EQ(n.SessionLocked(), c.locked) << c.what;
        EXPECT_EQ(script.freed, c.queryWorks ? 1 : 0) << c.what;
    }
}

TEST_F(SightNotificationsTest, ARegistrationRefusedEarlyInLogOnIsTriedAgainFromATimer) {
    script.sessionErrors = {RPC_S_INVALID_BINDING, RPC_S_INVALID_BINDING};
    SightNotifications n;
    n.Start(window);
    EXPECT_FALSE(n.SessionWatched());
    EXPECT_TRUE(n.RetryPending());
    EXPECT_TRUE(RetryTimerSet());
    EXPECT_FALSE(n.RetryTimer());  // refused once more: the timer stays
    EXPECT_TRUE(n.RetryPending());
    EXPECT_TRUE(n.RetryTimer());  // the services are up
    EXPECT_TRUE(n.SessionWatched());
    EXPECT_FALSE(n.RetryPending());
    EXPECT_FALSE(RetryTimerSet());
    EXPECT_EQ(script.sessionCalls, 3u);
    EXPECT_FALSE(n.RetryTimer());  // a late tick does nothing
    EXPECT_EQ(script.sessionCalls, 3u);
}

TEST_F(SightNotificationsTest, OtherFailuresAreFinalAndRetriesAreBounded) {
    script.sessionErrors = {ERROR_ACCESS_DENIED};
    {
        SightNotifications n;
        n.Start(window);
        EXPECT_FALSE(n.SessionWatched());
        EXPECT_FALSE(n.RetryPending());
        EXPECT_FALSE(RetryTimerSet());
    }
    script = Script{};
    script.sessionErrors.assign(100, RPC_S_INVALID_BINDING);
    SightNotifications n;
    n.Start(window);
    int ticks = 0;
    while (n.RetryPending() && ticks < 100) {
        EXPECT_FALSE(n.RetryTimer());
        ++ticks;
    }
    EXPECT_EQ(ticks, RegistrationRetry::MaxRetries);
    EXPECT_EQ(script.sessionCalls, static_cast<std::size_t>(RegistrationRetry::MaxRetries) + 1);
    EXPECT_FALSE(RetryTimerSet());
    EXPECT_FALSE(n.SessionWatched());
}

class LockedAtStartTest : public ProgramFormsTest {};

TEST_F(LockedAtStartTest, AClockStartedBehindTheLockScreenRestsUntilTheUnlock) {
    script = Script{};
    script.sessionFlags = 0;  // WTS_SESSIONSTATE_LOCK
    SightNotifications::Calls calls = FakeCallsOf(false);
    SightNotifications::FakeCalls() = &calls;
    struct Reset {
        ~Reset() { SightNotifications::FakeCalls() = nullptr; }
    } reset;
    class Fixed final : public WallClock {
    public:
        LocalDateTime Now() override { return {2026, 12, 5, 10, 15, 30, 0}; }
    } clock;
    StartProgram(L"vesper_locked_start", clock, Forms::ClockOnly);
    DispatchQueued();  // the rest of the start
    EXPECT_FALSE(main->tmrjikan.Enabled());
    ::SendMessageW(main->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1);
    EXPECT_TRUE(main->tmrjikan.Enabled());
}

}  // namespace
}  // namespace vesper::win
