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
#include <winsock2.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "correction/setei.h"
#include "tests/support/wine_test_thread.h"
#include "tests/support/wine_windows.h"
#include "timesync/Sntp.h"
#include "timesync/TimeQuery.h"
#include "timesync/TimeService.h"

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
// The PC's clock as the status reads it: the real one moved on by the test.
timesync::Ticks pcAhead = 0;
timesync::Ticks FakePcTime() {
    return PreciseSystemTime() + pcAhead;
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

// A time server on a thread of the test's own, 127.0.0.1: its clock runs
// `offset` ahead of the PC's; it answers until it goes.
class TestServer {
public:
    explicit TestServer(timesync::Ticks offset) : offset_(offset) {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        int size = sizeof at;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        thread_.emplace([this] { Serve(); });
    }
    ~TestServer() {
        ::closesocket(socket_);  // ends the thread's recvfrom
        thread_.reset();
        ::WSACleanup();
    }
    std::string Name() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    void Serve() {
        for (;;) {
            std::uint8_t request[512];
            sockaddr_in from{};
            int size = sizeof from;
            const int n = ::recvfrom(socket_, reinterpret_cast<char*>(request), sizeof request, 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0) return;
            if (n < 48) continue;
            std::uint8_t answer[48] = {0x24, 2, 6, 0xEC};  // version 4, mode 4, stratum 2
            answer[7] = 0x10;                              // root delay and dispersion: tiny
            answer[11] = 0x10;
            std::memcpy(answer + 12, "TEST", 4);
            std::memcpy(answer + 24, request + 40, 8);  // origin: the request's transmit
            const std::uint64_t now = timesync::TicksToNtp(PreciseSystemTime() + offset_);
            for (int i = 0; i < 8; ++i) {
                answer[32 + i] = static_cast<std::uint8_t>(now >> (56 - 8 * i));
                answer[40 + i] = answer[32 + i];
            }
            answer[16] = answer[32];  // reference time: the same second
            ::sendto(socket_, reinterpret_cast<const char*>(answer), sizeof answer, 0,
                     reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    timesync::Ticks offset_;
    SOCKET socket_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::optional<check::TestThread> thread_;
};

// What an answer gives the clock: the fields the offset's nearest second,
// the face the rest as a line at the answer's PC time; the status says the
// offset and ± as of now; a change by hand drops what was learnt, and so
// does a resume or a time change.
TEST_F(TimeServiceTest, AnAnswerSetsTheFieldsAndTheLineBeyondThem) {
    const timesync::Ticks s = timesync::kTicksPerSecond, ms = timesync::kTicksPerMillisecond;
    TestServer server(4985 * s + 450 * ms);  // +1 h 23 min 5.45 s
    service.SetServers(server.Name());
    std::vector<TimeService::Correction> got;
    service.OnCorrection = [&](const TimeService::Correction& c) { got.push_back(c); };
    int changes = 0;
    service.OnStatusChanged = [&] { ++changes; };
    service.Started();
    const timesync::Ticks before = PreciseSystemTime();
    service.Ask();
    EXPECT_EQ(service.StatusNow(), timesync::QueryingText());
    ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
    const timesync::Ticks after = PreciseSystemTime();
    ASSERT_EQ(got.size(), 1u) << service.StatusNow();
    const TimeService::Correction& c = got[0];
    EXPECT_EQ(c.fields.hours, 1);
    EXPECT_EQ(c.fields.minutes, 23);
    EXPECT_EQ(c.fields.seconds, 5);
    EXPECT_NEAR(static_cast<double>(c.offset), 450.0 * ms, 5.0 * ms) << "the rest beyond the whole seconds";
    EXPECT_GE(c.reference, before);
    EXPECT_LE(c.reference, after);
    EXPECT_EQ(c.rate, 0) << "one answer: no rate yet";
    EXPECT_GE(changes, 2) << "asked, then answered";
    const std::string status = service.StatusNow();
    EXPECT_EQ(status.rfind(server.Name() + " から +1時間23分5.4", 0), 0u) << status;
    EXPECT_NE(status.find(" の応答, 誤差 ±"), std::string::npos) << status;
    // By hand: what was learnt goes, and the line that named it too, as the
    // face no longer shows the server's time.
    service.HandChanged();
    EXPECT_TRUE(service.Model().Empty());
    EXPECT_EQ(service.StatusNow(), "");
    // A press while unticked leaves the schedule stopped.
    EXPECT_FALSE(service.DueAt());
    service.Ask();
    ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(service.Model().Empty());
    EXPECT_FALSE(service.DueAt());
    service.StartAfresh();
    EXPECT_TRUE(service.Model().Empty());
}

// The dialog hands the whole line to the face: the fields' seconds, and the
// offset beyond them with its reference and rate, answer after answer (an
// answer that moves no field too), while no change by hand is seen.
TEST_F(TimeServiceTest, TheDialogGivesTheFaceTheFieldsAndTheWholeLine) {
    ClockState state;
    auto dialog = std::make_unique<TFormSetei>(state);
    dialog->SetTimeService(&service);
    TimeService::Correction c;
    c.fields = {0, 0, 37};
    c.reference = 133'000'000'000'000'000;
    c.offset = 2'990'000;
    c.rate = -499.75e-6;
    for (int answer = 0; answer < 2; ++answer) {
        dialog->ApplyCorrection(c);
        EXPECT_EQ(state.SecOffset, 37);
        EXPECT_EQ(state.Shift, (FaceShift{c.reference, c.offset, c.rate}));
        c.reference += 640'000'000;
        c.offset -= 32'000;
    }
    dialog.reset();
}

// While the dialog shows, its line follows the ± as it grows (a timer of the
// dialog's own); hidden, the dialog has no timer.
TEST_F(TimeServiceTest, TheDialogsLineFollowsTheTimeOnlyWhileShown) {
    TestServer server(10 * timesync::kTicksPerSecond);
    service.SetServers(server.Name());
    ClockState state;
    auto dialog = std::make_unique<TFormSetei>(state);
    dialog->SetTimeService(&service);
    service.OnCorrection = [&](const TimeService::Correction& c) { dialog->ApplyCorrection(c); };
    service.OnStatusChanged = [&] { dialog->ShowTimeSyncStatus(); };
    pcAhead = 0;
    clocks.pcTime = FakePcTime;
    service.Started();
    service.Ask();
    ASSERT_TRUE(PumpUntil([&] { return !service.Busy(); }));
    dialog->Show();
    const std::string answered = dialog->TimeSyncStatus();
    ASSERT_NE(answered.find(" から +10."), std::string::npos) << answered;
    // An hour on, with one answer: 15 ppm of it, 54 ms more.
    pcAhead = 3600 * timesync::kTicksPerSecond;
    ASSERT_TRUE(PumpUntil([&] { return dialog->TimeSyncStatus() != answered; }));
    EXPECT_EQ(dialog->TimeSyncStatus(), service.StatusNow());
    dialog->Hide();
    EXPECT_FALSE(::KillTimer(dialog->Handle(), 1)) << "no timer while hidden";
    dialog.reset();
}

}  // namespace
}  // namespace vesper::win
