// A resume from sleep reaches the application's window as the broadcast and,
// registered for Modern Standby, as the suspend and resume notices; the
// clock hears one resume once. The registration calls are played by fakes
// (Wine neither sleeps nor sends the notices): the window registered, the
// handle given back, a refused or missing registration leaving the
// broadcast.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "tests/support/wine_windows.h"
#include "watch/ResumeWatch.h"

namespace vesper::win {
namespace {

struct Script {
    bool refuse = false;
    std::vector<HANDLE> registered;
    std::vector<DWORD> flags;
    std::vector<HPOWERNOTIFY> unregistered;
} script;

const HPOWERNOTIFY kRegistration = reinterpret_cast<HPOWERNOTIFY>(static_cast<INT_PTR>(0x5EED));

HPOWERNOTIFY WINAPI FakeRegister(HANDLE recipient, DWORD flags) {
    script.registered.push_back(recipient);
    script.flags.push_back(flags);
    if (script.refuse) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return kRegistration;
}
BOOL WINAPI FakeUnregister(HPOWERNOTIFY h) {
    script.unregistered.push_back(h);
    return TRUE;
}

class ResumeWatchTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        script = Script{};
        calls.registerNotices = &FakeRegister;
        calls.unregisterNotices = &FakeUnregister;
        ResumeWatch::FakeCalls() = &calls;
    }
    void TearDown() override {
        watch.Stop();
        ResumeWatch::FakeCalls() = nullptr;
        ApplicationTest::TearDown();
    }
    void Start() {
        watch.Start(*app, [this] { ++resumes; });
    }
    LRESULT Notice(WPARAM event) { return ::SendMessageW(app->Handle(), WM_POWERBROADCAST, event, 0); }
    // One sleep as a Windows 10 laptop reports it to a window that both gets
    // the broadcast and registered: every notice twice. Each is answered as
    // handled while the watch listens, and left to the system after.
    void SleepAndWake(bool listening = true) {
        for (WPARAM e : {PBT_APMSUSPEND, PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMEAUTOMATIC,
                         PBT_APMRESUMESUSPEND, PBT_APMRESUMESUSPEND})
            EXPECT_EQ(Notice(e), listening ? TRUE : 0) << e;
    }

    ResumeWatch::Calls calls;
    ResumeWatch watch;
    int resumes = 0;
};

TEST_F(ResumeWatchTest, TheApplicationWindowRegistersAndEachSleepAsksOnce) {
    Start();
    ASSERT_EQ(script.registered.size(), 1u);
    EXPECT_EQ(script.registered[0], app->Handle());
    EXPECT_EQ(script.flags[0], static_cast<DWORD>(DEVICE_NOTIFY_WINDOW_HANDLE));
    EXPECT_TRUE(watch.Registered());
    // The application's window is the one the broadcast reaches: unowned.
    EXPECT_EQ(::GetWindow(app->Handle(), GW_OWNER), nullptr);

    SleepAndWake();
    EXPECT_EQ(resumes, 1);
    SleepAndWake();
    EXPECT_EQ(resumes, 2);

    // Power events that are no sleep say nothing and are left to the system.
    const int before = resumes;
    for (WPARAM e : {WPARAM{PBT_APMPOWERSTATUSCHANGE}, WPARAM{PBT_POWERSETTINGCHANGE}, WPARAM{0x0A}})
        EXPECT_EQ(Notice(e), 0) << e;
    EXPECT_EQ(resumes, before);

    watch.Stop();
    ASSERT_EQ(script.unregistered.size(), 1u);
    EXPECT_EQ(script.unregistered[0], kRegistration);
    EXPECT_FALSE(watch.Registered());
    SleepAndWake(false);
    EXPECT_EQ(resumes, before);
    watch.Stop();  // twice: nothing more
    EXPECT_EQ(script.unregistered.size(), 1u);
}

TEST_F(ResumeWatchTest, WithoutTheRegistrationTheBroadcastStillAsksOnce) {
    struct Case {
        const char* what;
        bool refuse;
        bool missing;
    } cases[] = {{"refused", true, false}, {"missing (Windows 7)", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = Script{};
        script.refuse = c.refuse;
        calls.registerNotices = c.missing ? nullptr : &FakeRegister;
        calls.unregisterNotices = c.missing ? nullptr : &FakeUnregister;
        resumes = 0;
        Start();
        EXPECT_FALSE(watch.Registered());
        // The broadcast alone: one notice of each.
        for (WPARAM e : {PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND}) Notice(e);
        EXPECT_EQ(resumes, 1);
        watch.Stop();
        EXPECT_TRUE(script.unregistered.empty());
    }
}

TEST_F(ResumeWatchTest, TheSystemsOwnCallsRegisterAndUnregisterCleanly) {
    ResumeWatch::FakeCalls() = nullptr;
    Start();
    // Wine 8 has the entry; Windows 8 and later register the window.
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    const bool present = ::GetProcAddress(user32, "RegisterSuspendResumeNotification") != nullptr;
    EXPECT_EQ(watch.Registered(), present);
    SleepAndWake();
    EXPECT_EQ(resumes, 1);
    watch.Stop();
    EXPECT_FALSE(watch.Registered());
}

}  // namespace
}  // namespace vesper::win
