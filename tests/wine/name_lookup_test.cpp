// The time server query's name lookup ends within its time: the asynchronous
// lookup is waited for beside the cancel event and cancelled when its time
// is up; a system that never completes it (Wine 8 cancels nothing) leaves
// the query on time all the same; where only the plain lookup exists, the
// program's exit still does not wait on it. The lookups that never return
// are fakes; the real ws2_32 resolves numbers only (nothing leaves loopback).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/wine_test_thread.h"
#include "timesync/NameLookup.h"
#include "timesync/TimeQuery.h"

namespace vesper::win {
namespace {

// What the fakes do and saw; one test at a time.
struct Script {
    enum class Async { Never, Later, AtOnce, Refuse } async = Async::Never;
    bool cancelWorks = true;
    // 0: the cancel completes the lookup before it returns; otherwise the
    // system completes it this much later, on a thread of its own, as
    // Windows does (20 to 50 ms were seen).
    DWORD cancelLagMs = 0;
    ULONGLONG cancelledAt = 0;  // GetTickCount64 as the cancel came
    ULONGLONG reportedAt = 0;   // and once the late completion was signalled
    std::vector<std::wstring> names;
    std::vector<DWORD> timeouts;  // ms, as passed
    int cancels = 0;
    int plainCalls = 0;
    int frees = 0;
    LPOVERLAPPED overlapped = nullptr;
    INT completion = 0;
    HANDLE plainRelease = nullptr;  // the plain lookup returns once set
} script;
// The system's thread that completes a cancelled lookup late.
std::unique_ptr<check::TestThread> lateCompletion;

// One IPv4 address, 127.0.0.1:123, in the lists the fakes give.
sockaddr_in loopback() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Network byte order, without ws2_32 (the test does not link it).
    a.sin_port = static_cast<u_short>((123 >> 8) | (123 << 8 & 0xFF00));
    a.sin_addr.S_un.S_un_b = {127, 0, 0, 1};
    return a;
}
sockaddr_in fakeAddress = loopback();
ADDRINFOEXW fakeList{};

PADDRINFOEXW FakeList() {
    fakeList = ADDRINFOEXW{};
    fakeList.ai_family = AF_INET;
    fakeList.ai_socktype = SOCK_DGRAM;
    fakeList.ai_addrlen = sizeof fakeAddress;
    fakeList.ai_addr = reinterpret_cast<sockaddr*>(&fakeAddress);
    return &fakeList;
}

INT WSAAPI FakeGetAddrInfoEx(PCWSTR name, PCWSTR, DWORD, LPGUID, const ADDRINFOEXW*, PADDRINFOEXW* result,
                             timeval* timeout, LPOVERLAPPED overlapped, void*, LPHANDLE handle) {
    script.names.push_back(name);
    script.timeouts.push_back(timeout ? static_cast<DWORD>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000)
                                      : INFINITE);
    script.overlapped = overlapped;
    *handle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x77));
    switch (script.async) {
        case Script::Async::Refuse:
            return WSAEINVAL;
        case Script::Async::AtOnce:
            *result = FakeList();
            return 0;
        case Script::Async::Later:
            *result = FakeList();
            script.completion = 0;
            ::SetEvent(overlapped->hEvent);
            return WSA_IO_PENDING;
        case Script::Async::Never:
            break;
    }
    return WSA_IO_PENDING;
}
INT WSAAPI FakeCancel(LPHANDLE handle) {
    ++script.cancels;
    EXPECT_EQ(*handle, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x77)));
    if (!script.cancelWorks) return WSA_INVALID_HANDLE;
    if (script.cancelLagMs) {
        const HANDLE done = script.overlapped->hEvent;
        const DWORD lag = script.cancelLagMs;
        script.cancelledAt = ::GetTickCount64();
        lateCompletion = std::make_unique<check::TestThread>([done, lag] {
            ::Sleep(lag);
            script.completion = WSA_E_CANCELLED;
            ::SetEvent(done);
            script.reportedAt = ::GetTickCount64();
        });
        return 0;
    }
    script.completion = WSA_E_CANCELLED;
    ::SetEvent(script.overlapped->hEvent);
    return 0;
}
INT WSAAPI FakeOverlappedResult(LPOVERLAPPED) {
    return script.completion;
}
VOID WSAAPI FakeFreeEx(PADDRINFOEXW list) {
    EXPECT_EQ(list, &fakeList);
    ++script.frees;
}
INT WSAAPI FakePlain(PCWSTR name, PCWSTR, const ADDRINFOW*, PADDRINFOW* result) {
    script.names.push_back(name);
    ++script.plainCalls;
    if (script.plainRelease) ::WaitForSingleObject(script.plainRelease, INFINITE);
    *result = nullptr;
    return WSAHOST_NOT_FOUND;
}
VOID WSAAPI FakeFreePlain(PADDRINFOW) {}

LookupCalls Fakes(bool asynchronous) {
    LookupCalls c;
    if (asynchronous) {
        c.getAddrInfoExW = &FakeGetAddrInfoEx;
        c.getAddrInfoExCancel = &FakeCancel;
        c.getAddrInfoExOverlappedResult = &FakeOverlappedResult;
        c.freeAddrInfoExW = &FakeFreeEx;
    }
    c.getAddrInfoW = &FakePlain;
    c.freeAddrInfoW = &FakeFreePlain;
    return c;
}

ULONGLONG Now() {
    return ::GetTickCount64();
}

class NameLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = Script{};
        cancel.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(cancel);
    }
    void TearDown() override { lateCompletion.reset(); }
    UniqueKernelHandle cancel;
};

TEST_F(NameLookupTest, ALookupThatNeverReturnsIsCancelledWhenItsTimeIsUp) {
    struct Case {
        const char* what;
        bool cancelWorks;
        bool abandoned;
    } cases[] = {{"a system that cancels (Windows)", true, false},
                 {"a system that cancels nothing (Wine 8)", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = Script{};
        script.cancelWorks = c.cancelWorks;
        const ULONGLONG start = Now();
        const LookupResult r = LookUp(Fakes(true), L"hang.example", L"123", cancel.get(), 400);
        const ULONGLONG took = Now() - start;
        EXPECT_EQ(r.error, WSAETIMEDOUT);
        EXPECT_TRUE(r.addresses.empty());
        EXPECT_EQ(r.abandoned, c.abandoned);
        EXPECT_EQ(script.cancels, 1);
        // The system is told the same limit; the wait ends there either way.
        ASSERT_EQ(script.timeouts.size(), 1u);
        EXPECT_EQ(script.timeouts[0], 400u);
        // A cancel never reported is waited for all the same, as long as a
        // late report may take.
        EXPECT_GE(took, 390u + (c.abandoned ? kLookupCancelWaitMs : 0u));
        EXPECT_LT(took, 400u + kLookupCancelWaitMs + 300u);
        EXPECT_EQ(script.plainCalls, 0);
    }
}

// Windows reports a cancelled lookup some 20 to 50 ms after the cancel, from
// a thread of its own: that report is waited for, so the lookup's state is
// freed and ws2_32 may be cleaned up, instead of both being left to the
// process's end. A run is judged only when the system's thread reported
// within 60 ms of the cancel (on a busy machine it may come later, and the
// lookup is then rightly given up): the wait is judged, not the load.
TEST_F(NameLookupTest, ACancelReportedLaterOnTheSystemsThreadIsWaitedFor) {
    constexpr ULONGLONG kOnTime = 60;
    for (int run = 0; run < 50; ++run) {
        script = Script{};
        script.cancelLagMs = 20;
        const LookupResult r = LookUp(Fakes(true), L"hang.example", L"123", cancel.get(), 100);
        lateCompletion.reset();  // the system's thread has reported
        ASSERT_EQ(script.cancels, 1);
        if (script.reportedAt - script.cancelledAt > kOnTime) continue;
        EXPECT_EQ(r.error, WSAETIMEDOUT);
        EXPECT_FALSE(r.abandoned) << "reported " << script.reportedAt - script.cancelledAt
                                  << " ms after the cancel";
        return;
    }
    FAIL() << "the system's thread never reported within " << kOnTime << " ms of the cancel";
}

TEST_F(NameLookupTest, TheCancelEventEndsALookupAtOnce) {
    check::TestThread setter([&] {
        ::Sleep(100);
        ::SetEvent(cancel.get());
    });
    const ULONGLONG start = Now();
    const LookupResult r = LookUp(Fakes(true), L"hang.example", L"123", cancel.get(), 5000);
    EXPECT_LT(Now() - start, 1000u);
    EXPECT_EQ(r.error, WSA_E_CANCELLED);
    EXPECT_EQ(script.cancels, 1);
    EXPECT_FALSE(r.abandoned);
}

TEST_F(NameLookupTest, AnswersComeAsTheSystemGivesThem) {
    struct Case {
        const char* what;
        bool asynchronous;
        Script::Async async;
        int plainCalls;
        std::size_t addresses;
        int frees;
    } cases[] = {
        {"completed later", true, Script::Async::Later, 0, 1, 1},
        {"completed at once (a number, the cache)", true, Script::Async::AtOnce, 0, 1, 1},
        {"the asynchronous form refused: the plain lookup", true, Script::Async::Refuse, 1, 0, 0},
        {"no asynchronous form (Windows 7): the plain lookup", false, Script::Async::Never, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = Script{};
        script.async = c.async;
        const LookupResult r = LookUp(Fakes(c.asynchronous), L"a.example", L"123", cancel.get(), 1000);
        EXPECT_EQ(script.plainCalls, c.plainCalls);
        ASSERT_EQ(r.addresses.size(), c.addresses);
        EXPECT_EQ(r.error, c.addresses ? 0 : WSAHOST_NOT_FOUND);
        EXPECT_EQ(script.frees, c.frees);
        EXPECT_EQ(script.cancels, 0);
        if (c.addresses) {
            EXPECT_EQ(r.addresses[0].family, AF_INET);
            EXPECT_EQ(r.addresses[0].length, static_cast<int>(sizeof(sockaddr_in)));
            const auto* a = reinterpret_cast<const sockaddr_in*>(&r.addresses[0].address);
            EXPECT_EQ(a->sin_port, loopback().sin_port);
        }
    }
}

// The system's own lookup, asynchronous, of numbers; afterwards ws2_32 stays
// loaded, as the thread the system finished the lookup on may still be on
// its way out of it (unloading it under that thread crashed this test
// process now and then).
TEST_F(NameLookupTest, TheSystemsLookupResolvesNumbersAndKeepsWs2Loaded) {
    ASSERT_EQ(::GetModuleHandleW(L"ws2_32.dll"), nullptr) << "the test starts without ws2_32";
    {
        SystemLibrary ws2(L"ws2_32.dll");
        ASSERT_TRUE(ws2.Loaded());
        const auto startup = ws2.Find<int(WSAAPI*)(WORD, LPWSADATA)>("WSAStartup");
        const auto cleanup = ws2.Find<int(WSAAPI*)()>("WSACleanup");
        ASSERT_TRUE(startup && cleanup);
        WSADATA data{};
        ASSERT_EQ(startup(MAKEWORD(2, 2), &data), 0);
        const LookupCalls calls = LookupCallsOf(ws2);
        ASSERT_TRUE(calls.Usable());
        struct Case {
            const wchar_t* host;
            int family;
        } cases[] = {{L"127.0.0.1", AF_INET}, {L"::1", AF_INET6}};
        for (const Case& c : cases) {
            const LookupResult r = LookUp(calls, c.host, L"1123", cancel.get(), 2000);
            EXPECT_EQ(r.error, 0) << c.host;
            ASSERT_EQ(r.addresses.size(), 1u) << c.host;
            EXPECT_EQ(r.addresses[0].family, c.family);
            EXPECT_FALSE(r.abandoned);
        }
        cleanup();
    }
    EXPECT_NE(::GetModuleHandleW(L"ws2_32.dll"), nullptr);
}

// The whole query on its worker, with lookups that never return.
class QueryBudgetTest : public NameLookupTest {
protected:
    static constexpr UINT kMessage = WM_APP + 40;
    void SetUp() override {
        NameLookupTest::SetUp();
        window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        FakeLookupCalls() = nullptr;
        ::DestroyWindow(window);
    }
    static timesync::Server NamedServer(const char* name) {
        timesync::Server s;
        s.host = name;
        s.text = name;
        return s;
    }
    // The outcome posted within `ms`, or null.
    std::unique_ptr<timesync::QueryOutcome> Outcome(TimeQuery& query, DWORD ms) {
        const ULONGLONG end = Now() + ms;
        MSG msg;
        while (Now() < end) {
            if (::PeekMessageW(&msg, window, kMessage, kMessage, PM_REMOVE))
                return query.TakeOutcome(msg.lParam);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        }
        return nullptr;
    }
    HWND window = nullptr;
};

TEST_F(QueryBudgetTest, LookupsThatNeverReturnEndTheQueryWithinItsBudget) {
    for (bool cancelWorks : {true, false}) {
        SCOPED_TRACE(cancelWorks ? "cancelled" : "the cancel ignored");
        script = Script{};
        script.cancelWorks = cancelWorks;
        const LookupCalls calls = Fakes(true);
        FakeLookupCalls() = &calls;
        TimeQuery query;
        const ULONGLONG start = Now();
        ASSERT_EQ(query.Start(window, kMessage, {NamedServer("hang.example"), NamedServer("hang2.example")}),
                  TimeQuery::StartResult::Started);
        const auto outcome = Outcome(query, TimeQuery::kQueryBudgetMs + 2000);
        const ULONGLONG took = Now() - start;
        ASSERT_NE(outcome, nullptr);
        EXPECT_LT(took, TimeQuery::kQueryBudgetMs + 2 * kLookupCancelWaitMs + 500u);
        EXPECT_GE(took, TimeQuery::kQueryBudgetMs - 100u);
        EXPECT_FALSE(outcome->answered);
        // The first name did not take the whole budget: the second was asked.
        ASSERT_EQ(script.names.size(), 2u);
        EXPECT_EQ(script.names[1], L"hang2.example");
        EXPECT_EQ(script.timeouts[0], TimeQuery::kLookupWaitMs);
        EXPECT_LE(script.timeouts[1], TimeQuery::kQueryBudgetMs - TimeQuery::kLookupWaitMs);
        ASSERT_EQ(outcome->failures.size(), 2u);
        for (const timesync::ServerResult& r : outcome->failures)
            EXPECT_EQ(r.failure, timesync::Failure::NoAnswer) << r.server;
        EXPECT_EQ(script.cancels, 2);
        FakeLookupCalls() = nullptr;
    }
}

TEST_F(QueryBudgetTest, TheExitDoesNotWaitOnAPlainLookupThatNeverReturns) {
    UniqueKernelHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    script.plainRelease = release.get();
    const LookupCalls calls = Fakes(false);
    FakeLookupCalls() = &calls;
    {
        TimeQuery query;
        ASSERT_EQ(query.Start(window, kMessage, {NamedServer("hang.example")}),
                  TimeQuery::StartResult::Started);
        for (int i = 0; i < 100 && script.plainCalls == 0; ++i) ::Sleep(10);
        ASSERT_EQ(script.plainCalls, 1);
        const ULONGLONG start = Now();
        query.Cancel(TimeQuery::kExitWaitMs);
        EXPECT_LT(Now() - start, TimeQuery::kExitWaitMs + 200u);
        EXPECT_FALSE(query.Busy());
    }
    // When the lookup returns at last, the cancelled worker posts nothing.
    ::SetEvent(release.get());
    TimeQuery none;
    EXPECT_EQ(Outcome(none, 500), nullptr);
}

}  // namespace
}  // namespace vesper::win
