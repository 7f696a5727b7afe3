// The time service and the network's notices. Wine may never deliver
// Windows' connectivity hint, so the registration calls are fakes that keep
// the callback, and a thread of the test's own calls it as the system's
// notification thread would: the service then asks at once when the
// network comes back after a failed query, not at a level there all along
// or a change of cost; the interface notice stands in where the hint is
// missing; the registration is cancelled from the GUI thread when the box
// is unticked, and nothing is registered or loaded while it is.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "tests/support/wine_test_thread.h"
#include "tests/support/wine_windows.h"
#include "timesync/TimeServiceWin.h"

namespace vesper::win {
namespace {

struct Script {
    bool interfaceRefused = false;
    ConnectivityHintCallback hint = nullptr;
    PIPINTERFACE_CHANGE_CALLBACK iface = nullptr;
    PVOID context = nullptr;
    BOOLEAN initial = FALSE;
    std::vector<HANDLE> cancelled;
    std::vector<DWORD> cancelThreads;
} script;

const HANDLE kRegistration = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x5EED));

DWORD WINAPI FakeHint(ConnectivityHintCallback callback, PVOID context, BOOLEAN initial, HANDLE* handle) {
    script.hint = callback;
    script.context = context;
    script.initial = initial;
    *handle = kRegistration;
    return NO_ERROR;
}
DWORD WINAPI FakeInterface(ADDRESS_FAMILY, PIPINTERFACE_CHANGE_CALLBACK callback, PVOID context,
                           BOOLEAN initial, HANDLE* handle) {
    if (script.interfaceRefused) return ERROR_NOT_SUPPORTED;
    script.iface = callback;
    script.context = context;
    script.initial = initial;
    *handle = kRegistration;
    return NO_ERROR;
}
DWORD WINAPI FakeCancel(HANDLE handle) {
    script.cancelled.push_back(handle);
    script.cancelThreads.push_back(::GetCurrentThreadId());
    return NO_ERROR;
}

// The service's monotonic clock, moved by the test.
std::int64_t fakeNow = 1'000'000;
std::int64_t FakeMonotonic() {
    return fakeNow;
}

class TimeServiceTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        script = Script{};
        calls.notifyHint = FakeHint;
        calls.notifyInterface = FakeInterface;
        calls.cancel = FakeCancel;
        NetworkWatch::FakeCalls = &calls;
        clocks.monotonicMs = FakeMonotonic;
        TimeService::FakeClocks = &clocks;
        // Nothing listens on this loopback port: every query fails.
        service.SetServers("127.0.0.1:9");
    }
    void TearDown() override {
        service.Shutdown();
        NetworkWatch::FakeCalls = nullptr;
        TimeService::FakeClocks = nullptr;
        ApplicationTest::TearDown();
    }

    // Dispatches messages until `done`, for 10 s at most.
    static bool PumpUntil(const std::function<bool()>& done) {
        const ULONGLONG end = ::GetTickCount64() + 10'000;
        while (!done()) {
            if (::GetTickCount64() > end) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            DispatchQueued();
        }
        return true;
    }
    // The notice as the system's thread gives it.
    static void NotifyFromSystemThread(std::function<void()> call) {
        check::TestThread(std::move(call)).join();
    }
    static void Hint(timesync::Reach level) {
        NotifyFromSystemThread([level] {
            script.hint(script.context, ConnectivityHint{static_cast<INT>(level), 0, FALSE, FALSE, FALSE});
        });
        DispatchQueued();
    }
    static void InterfaceNotice(MIB_NOTIFICATION_TYPE type) {
        NotifyFromSystemThread([type] { script.iface(script.context, nullptr, type); });
        DispatchQueued();
    }
    // Ticks the box and lets the first query fail: the retry is 64 s away.
    // `initial`: the level the hint's registration reports at once.
    void FailFirstQuery(std::optional<timesync::Reach> initial = std::nullopt) {
        service.Started();
        service.SetAutomatic(true);
        ASSERT_TRUE(service.Busy()) << "ticking asks at once";
        if (initial) Hint(*initial);
        // The failure comes 30 s after the request (as a name lookup and
        // every address of a list may take): the retry 64 s after that.
        fakeNow += 30'000;
        ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
        ASSERT_TRUE(service.DueAt());
        ASSERT_GE(*service.DueAt() - fakeNow, 64'000 - 16);
        // 70 s after the request the server may be asked again (once in
        // 64 s), 24 s before the retry (the timer runs on real time and
        // does not fire in the test).
        fakeNow += 40'000;
    }

    NetworkWatchCalls calls;
    TimeService::Clocks clocks;
    TimeService service;
};

TEST_F(TimeServiceTest, UntickedNothingIsRegisteredNorAsked) {
    service.Started();
    service.StartAfresh();
    EXPECT_FALSE(service.Busy());
    EXPECT_FALSE(service.DueAt());
    EXPECT_FALSE(service.Network().Running());
    EXPECT_EQ(script.hint, nullptr);
    EXPECT_EQ(script.iface, nullptr);
}

TEST_F(TimeServiceTest, TheNetworkBackAfterAFailureAsksAtOnce) {
    using R = timesync::Reach;
    FailFirstQuery(R::Internet);
    ASSERT_TRUE(service.Network().WatchesHint());
    EXPECT_TRUE(script.initial) << "the first call says the level there is";
    // The same level again (a change of cost), a fall, no change: no query.
    for (R level : {R::Internet, R::None, R::None}) {
        Hint(level);
        EXPECT_FALSE(service.Busy()) << static_cast<int>(level);
    }
    Hint(R::Internet);
    EXPECT_TRUE(service.Busy()) << "back: a query at once, not 64 s later";
    ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
}

// No level known yet when a query failed: the first hint that gives a
// usable one is the network back.
TEST_F(TimeServiceTest, TheFirstHintAfterAFailedQueryCountsAsBack) {
    FailFirstQuery();
    Hint(timesync::Reach::Local);
    EXPECT_TRUE(service.Busy());
    ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
}

TEST_F(TimeServiceTest, WithoutTheHintAnInterfaceThatComesAsksAfterAFailure) {
    calls.notifyHint = nullptr;  // before Windows 10 2004
    FailFirstQuery();
    ASSERT_TRUE(service.Network().Running());
    EXPECT_FALSE(service.Network().WatchesHint());
    EXPECT_FALSE(script.initial);
    InterfaceNotice(MibDeleteInstance);
    EXPECT_FALSE(service.Busy()) << "an interface that goes brings nothing back";
    InterfaceNotice(MibAddInstance);
    EXPECT_TRUE(service.Busy());
    ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
}

TEST_F(TimeServiceTest, UntickingCancelsTheRegistrationOnTheGuiThread) {
    FailFirstQuery();
    service.SetAutomatic(false);
    ASSERT_EQ(script.cancelled.size(), 1u);
    EXPECT_EQ(script.cancelled[0], kRegistration);
    EXPECT_EQ(script.cancelThreads[0], ::GetCurrentThreadId()) << "never from a callback";
    EXPECT_FALSE(service.Network().Running());
    EXPECT_FALSE(service.DueAt()) << "unticked: nothing is ever due";
    // Ticked again: registered anew, and asked at once.
    service.SetAutomatic(true);
    EXPECT_TRUE(service.Network().Running());
    EXPECT_TRUE(service.Busy());
    ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
}

TEST_F(TimeServiceTest, RefusedNoticesLeaveTheRetries) {
    calls.notifyHint = nullptr;
    script.interfaceRefused = true;
    FailFirstQuery();
    EXPECT_FALSE(service.Network().Running());
    EXPECT_TRUE(script.cancelled.empty()) << "nothing registered, nothing to cancel";
    EXPECT_TRUE(service.DueAt()) << "the retry stands";
}

}  // namespace
}  // namespace vesper::win
