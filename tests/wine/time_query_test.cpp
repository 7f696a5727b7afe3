// The time server query's exchanges, against servers of this test on
// loopback that follow a script, one step a request: a lost request is sent
// again within the query's budget, one at a time; once a server answers, the
// rest of the query's requests go to it and the answer with the smallest
// round trip is kept; no address gets a request sooner than the spacing
// after its previous one; a kiss ends that server's exchanges; the first
// server to give a valid answer is the one measured. Each answer carries the
// number of its request as the server's offset in seconds, so the outcome
// says which answer was kept.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/wine_test_thread.h"
#include "timesync/Sntp.h"
#include "timesync/TimeQuery.h"
#include "timesync/TimeSyncWin.h"
#include "win32/Handles.h"
#include "win32/TextConversion.h"

namespace vesper::win {
namespace {

using timesync::Failure;
using timesync::kTicksPerMillisecond;
using timesync::kTicksPerSecond;

ULONGLONG Now() {
    return ::GetTickCount64();
}

// The requests one address gets within the budget: the first at once, then
// one each spacing (at 0, 2 and 4 s).
constexpr int kOneAddressFits =
    std::min<int>(TimeQuery::kMaxRequests,
                  1 + static_cast<int>((TimeQuery::kQueryBudgetMs - 1) / TimeQuery::kAddressSpacingMs));

// A busy machine may read a request late, which shortens the gap it sees
// after it. Less than what the spacing adds to a lost request's wait, so a
// retry that only waited for the loss still fails the check.
constexpr DWORD kReadLateMs = 250;
static_assert(kReadLateMs < TimeQuery::kAddressSpacingMs - TimeQuery::kAddressWaitMs);

// What the server does with one request.
struct Step {
    enum Kind { Lose, Good, Rate, Deny, Rstr, Unsynchronised } kind = Good;
    DWORD lateMs = 0;  // an answer this late (a slow path)
};
constexpr Step kLose{Step::Lose}, kGood{Step::Good}, kRate{Step::Rate}, kDeny{Step::Deny}, kRstr{Step::Rstr},
    kUnsynchronised{Step::Unsynchronised};
Step Late(DWORD ms) {
    return {Step::Good, ms};
}

void Put64(char* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(v >> (56 - 8 * i));
}

// A time server on 127.0.0.1 at a port of the system's choice, on a thread
// of its own; the n-th request gets the n-th step (the last one for all
// beyond), and a good answer puts the server n seconds ahead.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<Step> script) : script_(std::move(script)) {
        sock_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (sock_ == INVALID_SOCKET) throw std::runtime_error("socket");
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int length = sizeof a;
        if (::bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
            ::WSAEventSelect(sock_, ready_.get(), FD_READ) != 0)
            throw std::runtime_error("bind");
        text_ = "127.0.0.1:" + std::to_string(::ntohs(a.sin_port));
        thread_ = std::make_unique<check::TestThread>([this] { Serve(); });
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    ~ScriptedServer() {
        Stop();
        ::closesocket(sock_);
    }

    timesync::Server Server() const {
        timesync::Server s;
        s.host = "127.0.0.1";
        s.port = static_cast<std::uint16_t>(std::stoi(text_.substr(10)));
        s.text = text_;
        return s;
    }
    const std::string& Text() const { return text_; }
    // The thread ends; what it saw may be read from then on.
    void Stop() {
        ::SetEvent(stop_.get());
        if (thread_) thread_->join();
    }
    // When each request came (monotonic ms); after Stop.
    const std::vector<ULONGLONG>& Arrivals() const { return arrivals_; }
    // How many came so far, while it runs.
    LONG Count() const { return ::InterlockedCompareExchange(&count_, 0, 0); }

private:
    void Serve() {
        for (;;) {
            const HANDLE waits[2] = {stop_.get(), ready_.get()};
            if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
            for (;;) {
                char request[512];
                sockaddr_storage peer{};
                int peerLength = sizeof peer;
                const int n = ::recvfrom(sock_, request, sizeof request, 0,
                                         reinterpret_cast<sockaddr*>(&peer), &peerLength);
                if (n < 0) break;  // WSAEWOULDBLOCK: all read
                arrivals_.push_back(Now());
                ::InterlockedIncrement(&count_);
                const std::size_t index = std::min(arrivals_.size(), script_.size()) - 1;
                const Step step = script_[index];
                if (step.kind == Step::Lose || n < 48) continue;
                // The slow path, cut short when the test ends.
                if (step.lateMs > 0 && ::WaitForSingleObject(stop_.get(), step.lateMs) == WAIT_OBJECT_0)
                    return;
                const std::string answer = Answer(step, request, static_cast<int>(arrivals_.size()));
                ::sendto(sock_, answer.data(), static_cast<int>(answer.size()), 0,
                         reinterpret_cast<sockaddr*>(&peer), peerLength);
            }
        }
    }

    static std::string Answer(const Step& step, const char* request, int number) {
        std::string p(48, '\0');
        int leap = 0, stratum = 2;
        const char* refid = "TEST";
        if (step.kind == Step::Unsynchronised) leap = 3;
        if (step.kind == Step::Rate || step.kind == Step::Deny || step.kind == Step::Rstr) {
            leap = 3;
            stratum = 0;
            refid = step.kind == Step::Rate ? "RATE" : step.kind == Step::Deny ? "DENY" : "RSTR";
        }
        p[0] = static_cast<char>((leap << 6) | (4 << 3) | 4);
        p[1] = static_cast<char>(stratum);
        p[6] = 1;  // root delay and dispersion 1/256 s each
        p[10] = 1;
        p.replace(12, 4, refid, 4);
        p.replace(24, 8, request + 40, 8);  // the origin: the request's transmit time
        const timesync::Ticks now = PreciseSystemTime() + number * kTicksPerSecond;
        Put64(&p[32], timesync::TicksToNtp(now));
        Put64(&p[40], timesync::TicksToNtp(now));
        return p;
    }

    std::vector<Step> script_;
    SOCKET sock_ = INVALID_SOCKET;
    UniqueKernelHandle ready_{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UniqueKernelHandle stop_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::string text_;
    std::vector<ULONGLONG> arrivals_;  // the server's thread only, until Stop
    mutable LONG count_ = 0;
    std::unique_ptr<check::TestThread> thread_;
};

// Every request came at least the spacing after the previous one to the
// same server (each server here has one address). A lower bound on a gap:
// a slow machine only widens it.
void ExpectSpaced(const ScriptedServer& server) {
    const std::vector<ULONGLONG>& came = server.Arrivals();
    for (std::size_t i = 1; i < came.size(); ++i)
        EXPECT_GE(came[i] - came[i - 1], TimeQuery::kAddressSpacingMs - kReadLateMs)
            << server.Text() << ", request " << i + 1;
}

class TimeQueryTest : public ::testing::Test {
protected:
    static constexpr UINT kMessage = WM_APP + 41;
    static void SetUpTestSuite() {
        WSADATA data{};
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    static void TearDownTestSuite() { ::WSACleanup(); }
    void SetUp() override {
        window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { ::DestroyWindow(window); }

    // The outcome of a query of `servers`, and how long it took; null when
    // none came within the budget and a margin.
    struct Asked {
        std::unique_ptr<timesync::QueryOutcome> outcome;
        ULONGLONG tookMs = 0;
        timesync::Ticks begun = 0, ended = 0;  // the precise system time around it
    };
    Asked Query(std::vector<timesync::Server> servers) {
        TimeQuery query;
        Asked asked;
        asked.begun = PreciseSystemTime();
        const ULONGLONG start = Now();
        if (query.Start(window, kMessage, std::move(servers)) != TimeQuery::StartResult::Started)
            return asked;
        const ULONGLONG end = start + TimeQuery::kQueryBudgetMs + 2000;
        MSG msg;
        while (Now() < end) {
            if (::PeekMessageW(&msg, window, kMessage, kMessage, PM_REMOVE)) {
                asked.tookMs = Now() - start;
                asked.ended = PreciseSystemTime();
                asked.outcome = query.TakeOutcome(msg.lParam);
                break;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        }
        return asked;
    }
    // Which request's answer was kept: the server's offset in seconds.
    static std::int64_t Kept(const timesync::QueryOutcome& o) {
        return timesync::RoundToSeconds(o.measurement.offset);
    }

    HWND window = nullptr;
};

TEST_F(TimeQueryTest, LostRequestsAreSentAgainOneAtATimeWithinTheBudget) {
    for (int lost = 0; lost <= kOneAddressFits; ++lost) {
        SCOPED_TRACE(std::to_string(lost) + " lost");
        std::vector<Step> script(static_cast<std::size_t>(lost), kLose);
        script.push_back(kGood);
        ScriptedServer server(script);
        const Asked asked = Query({server.Server()});
        server.Stop();
        ASSERT_NE(asked.outcome, nullptr);
        EXPECT_LT(asked.tookMs, TimeQuery::kQueryBudgetMs + 500u);
        ASSERT_EQ(server.Arrivals().size(), static_cast<std::size_t>(kOneAddressFits));
        // A lost request was waited for, and its retry waited its turn:
        // never two out at once, never two closer than the spacing.
        ExpectSpaced(server);
        if (lost == kOneAddressFits) {
            EXPECT_FALSE(asked.outcome->answered);
            ASSERT_EQ(asked.outcome->failures.size(), 1u);
            EXPECT_EQ(asked.outcome->failures[0].failure, Failure::NoAnswer);
            EXPECT_GE(asked.tookMs, TimeQuery::kQueryBudgetMs - 100u);
            continue;
        }
        ASSERT_TRUE(asked.outcome->answered);
        EXPECT_EQ(asked.outcome->server, server.Text());
        EXPECT_EQ(asked.outcome->answers, kOneAddressFits - lost);
        EXPECT_TRUE(asked.outcome->failures.empty());
        // The measurement's PC time lies within the query.
        EXPECT_GE(asked.outcome->measurement.pcTime, asked.begun);
        EXPECT_LE(asked.outcome->measurement.pcTime, asked.ended);
    }
}

// Servers of the ntpd family drop (or kiss RATE at) a client's requests
// that come closer than 2 s: each address waits its turn, counted from its
// previous request whether that was answered at once, late or not at all;
// a server listed twice is still one address. Another address need not
// wait.
TEST_F(TimeQueryTest, RequestsToOneAddressAreSpacedAnotherGoesAtOnce) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        int listed;   // times the server is in the list
        int answers;  // 0: not answered
    } cases[] = {
        {"answered at once", {kGood}, 1, kOneAddressFits},
        {"answered late", {Late(400)}, 1, kOneAddressFits},
        {"lost", {kLose}, 1, 0},
        {"lost, then answered", {kLose, kGood}, 1, kOneAddressFits - 1},
        {"listed twice, lost", {kLose}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.script);
        const Asked asked =
            Query(std::vector<timesync::Server>(static_cast<std::size_t>(c.listed), server.Server()));
        server.Stop();
        ASSERT_NE(asked.outcome, nullptr);
        EXPECT_EQ(server.Arrivals().size(), static_cast<std::size_t>(kOneAddressFits));
        ExpectSpaced(server);
        EXPECT_EQ(asked.outcome->answered, c.answers > 0);
        EXPECT_EQ(asked.outcome->answers, c.answers);
    }
    {
        SCOPED_TRACE("another address");
        ScriptedServer first({kUnsynchronised}), second({kGood});
        const Asked asked = Query({first.Server(), second.Server()});
        first.Stop();
        second.Stop();
        ASSERT_NE(asked.outcome, nullptr);
        ASSERT_EQ(first.Arrivals().size(), 1u);
        ASSERT_EQ(second.Arrivals().size(), static_cast<std::size_t>(kOneAddressFits));
        ExpectSpaced(second);
        // Asked as soon as the first had spoken, not a spacing later.
        EXPECT_LT(second.Arrivals()[0] - first.Arrivals()[0], TimeQuery::kAddressSpacingMs);
    }
}

TEST_F(TimeQueryTest, TheAnswerWithTheSmallestRoundTripIsKept) {
    // Answers late by these many ms, request by request; the quickest is
    // kept (the margins leave a busy machine 250 ms of its own; the last
    // request has a second of the budget left).
    static_assert(kOneAddressFits == 3);
    struct Case {
        DWORD late[3];
        std::int64_t kept;  // the request's number
    } cases[] = {
        {{600, 50, 400}, 2},
        {{30, 300, 400}, 1},
        {{500, 400, 20}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("the quickest is request " + std::to_string(c.kept));
        ScriptedServer server({Late(c.late[0]), Late(c.late[1]), Late(c.late[2])});
        const Asked asked = Query({server.Server()});
        server.Stop();
        ASSERT_NE(asked.outcome, nullptr);
        ASSERT_TRUE(asked.outcome->answered);
        EXPECT_EQ(asked.outcome->answers, 3);
        EXPECT_EQ(server.Arrivals().size(), 3u);
        ExpectSpaced(server);
        EXPECT_EQ(Kept(*asked.outcome), c.kept);
        EXPECT_GE(asked.outcome->measurement.roundTrip, c.late[c.kept - 1] * kTicksPerMillisecond);
    }
}

TEST_F(TimeQueryTest, AKissEndsTheServersExchangesAndWhatCameBeforeStands) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        std::size_t requests;
        int answers;  // 0: not answered
        std::int64_t kept;
        Failure failure;
        const char* kiss;
    } cases[] = {
        {"RATE after two answers", {Late(200), kGood, kRate}, 3, 2, 2, Failure::RateLimited, "RATE"},
        {"DENY after one", {kGood, kDeny}, 2, 1, 1, Failure::Refused, "DENY"},
        {"RSTR after a loss and one", {kLose, kGood, kRstr}, 3, 1, 2, Failure::Refused, "RSTR"},
        {"RATE after a loss", {kLose, kRate, kGood}, 2, 0, 0, Failure::RateLimited, "RATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.script);
        const Asked asked = Query({server.Server()});
        server.Stop();
        ASSERT_NE(asked.outcome, nullptr);
        EXPECT_EQ(server.Arrivals().size(), c.requests);
        ExpectSpaced(server);
        EXPECT_EQ(asked.outcome->answered, c.answers > 0);
        EXPECT_EQ(asked.outcome->answers, c.answers);
        if (c.answers > 0) {
            EXPECT_EQ(Kept(*asked.outcome), c.kept);
        }
        // The kiss is in the failures either way: the rules of the run obey it.
        ASSERT_EQ(asked.outcome->failures.size(), 1u);
        EXPECT_EQ(asked.outcome->failures[0].server, server.Text());
        EXPECT_EQ(asked.outcome->failures[0].failure, c.failure);
        EXPECT_EQ(asked.outcome->failures[0].kissText, c.kiss);
    }
}

TEST_F(TimeQueryTest, TheFirstServerToGiveAValidAnswerIsTheOneMeasured) {
    struct Case {
        const char* what;
        std::vector<Step> first, second;
        std::size_t firstAsked, secondAsked;
        int answeredBy;  // 1, 2, or 0 for none
        int answers;
        Failure firstFailure;  // in the failures when the second answered
    } cases[] = {
        {"the first answers: the second is never asked", {kGood}, {kGood}, 3, 0, 1, 3, Failure::None},
        // The second asked at 1.5 s: its next turn at 3.5 s, none after.
        {"the first loses its request: the second's best",
         {kLose, kGood},
         {kGood},
         1,
         2,
         2,
         2,
         Failure::NoAnswer},
        {"the first not synchronised: not asked again",
         {kUnsynchronised, kGood},
         {kGood},
         1,
         3,
         2,
         3,
         Failure::Unsynchronised},
        {"the first says RATE: the second, the RATE kept",
         {kRate, kGood},
         {kGood},
         1,
         3,
         2,
         3,
         Failure::RateLimited},
        // At 0, 1.5, 3 and 4.5 s: four requests fit between two addresses.
        {"neither answers: each asked in turn", {kLose}, {kLose}, 2, 2, 0, 0, Failure::NoAnswer},
        // The first answers at 3 s; its next turn, at 5 s, is past the budget.
        {"both lose the first: the first answers its second",
         {kLose, kGood},
         {kLose, kGood},
         2,
         1,
         1,
         1,
         Failure::NoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer first(c.first), second(c.second);
        const Asked asked = Query({first.Server(), second.Server()});
        first.Stop();
        second.Stop();
        ASSERT_NE(asked.outcome, nullptr);
        EXPECT_EQ(first.Arrivals().size(), c.firstAsked);
        EXPECT_EQ(second.Arrivals().size(), c.secondAsked);
        ExpectSpaced(first);
        ExpectSpaced(second);
        EXPECT_LT(asked.tookMs, TimeQuery::kQueryBudgetMs + 500u);
        const timesync::QueryOutcome& o = *asked.outcome;
        ASSERT_EQ(o.answered, c.answeredBy != 0);
        if (c.answeredBy == 0) {
            ASSERT_EQ(o.failures.size(), 2u);
            for (const timesync::ServerResult& r : o.failures) EXPECT_EQ(r.failure, Failure::NoAnswer);
            continue;
        }
        const ScriptedServer& by = c.answeredBy == 1 ? first : second;
        EXPECT_EQ(o.server, by.Text());
        EXPECT_EQ(o.answers, c.answers);
        if (c.answeredBy == 2) {
            ASSERT_EQ(o.failures.size(), 1u);
            EXPECT_EQ(o.failures[0].server, first.Text());
            EXPECT_EQ(o.failures[0].failure, c.firstFailure);
        } else if (c.secondAsked > 0) {
            // The second was asked, lost its request, and is said so.
            ASSERT_EQ(o.failures.size(), 1u);
            EXPECT_EQ(o.failures[0].server, second.Text());
            EXPECT_EQ(o.failures[0].failure, Failure::NoAnswer);
        } else {
            EXPECT_TRUE(o.failures.empty());
        }
    }
}

// The exit during the exchanges after an answer, while the next request
// waits its turn or while an answer is awaited: the worker stops at once,
// posts nothing and sends nothing more.
TEST_F(TimeQueryTest, CancelDuringTheExchangesEndsThemAtOnce) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        LONG cancelAfter;  // requests come
    } cases[] = {
        {"the next request waiting its turn", {kGood, kGood}, 1},
        {"an answer seconds away", {kGood, Late(3000)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.script);
        TimeQuery query;
        ASSERT_EQ(query.Start(window, kMessage, {server.Server()}), TimeQuery::StartResult::Started);
        const ULONGLONG deadline = Now() + TimeQuery::kQueryBudgetMs;
        while (server.Count() < c.cancelAfter && Now() < deadline)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        ASSERT_EQ(server.Count(), c.cancelAfter);
        const ULONGLONG start = Now();
        query.Cancel(TimeQuery::kExitWaitMs);
        const ULONGLONG took = Now() - start;
        // Within the wait the worker ended: whatever it posted is in the
        // queue by now, and it posted nothing.
        EXPECT_LT(took, TimeQuery::kExitWaitMs);
        EXPECT_FALSE(query.Busy());
        MSG msg;
        EXPECT_FALSE(::PeekMessageW(&msg, window, kMessage, kMessage, PM_REMOVE));
        server.Stop();
        EXPECT_EQ(server.Arrivals().size(), static_cast<std::size_t>(c.cancelAfter));
    }
}

// The outcome of the client's query, or null when none came in time.
std::unique_ptr<timesync::QueryOutcome> Finished(TimeSyncClient& client, HWND window, UINT message) {
    const ULONGLONG end = Now() + TimeQuery::kQueryBudgetMs + 2000;
    MSG msg;
    while (Now() < end) {
        if (::PeekMessageW(&msg, window, message, message, PM_REMOVE)) return client.Finish(msg.lParam);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
    return nullptr;
}

// A RATE after answers: the answers stand, and the client's rules of the
// run leave that server alone afterwards, for a press too.
TEST_F(TimeQueryTest, ARateAfterAnswersIsObeyedByTheNextPress) {
    ScriptedServer server({kGood, kGood, kRate, kGood});
    TimeSyncClient client;
    ASSERT_TRUE(client.Ask(window, kMessage, server.Text(), false).started);
    const auto outcome = Finished(client, window, kMessage);
    ASSERT_NE(outcome, nullptr);
    EXPECT_TRUE(outcome->answered);
    EXPECT_EQ(outcome->answers, 2);
    const TimeSyncClient::Begun again = client.Ask(window, kMessage, server.Text(), false);
    EXPECT_FALSE(again.started);
    EXPECT_GT(again.waitMs, 0);
    server.Stop();
    EXPECT_EQ(server.Arrivals().size(), 3u);
}

// With no server in the settings the client asks Windows' servers, a
// fallback (flag 0x2) only once the others gave nothing.
TEST_F(TimeQueryTest, WindowsFallbackServerIsAskedOnlyAfterTheOthers) {
    const wchar_t* key = L"SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters";
    HKEY k = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) == ERROR_SUCCESS) {
        ::RegCloseKey(k);
        GTEST_SKIP() << "the prefix has a time service key of its own";
    }
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    struct Removed {
        HKEY k;
        const wchar_t* key;
        ~Removed() {
            ::RegCloseKey(k);
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
        }
    } removed{k, key};
    struct Case {
        const char* what;
        std::vector<Step> fallback, main;
        std::size_t fallbackAsked, mainAsked;
        bool byFallback;
    } cases[] = {
        {"the main server answers: the fallback is never asked", {kGood}, {kGood}, 0, 3, false},
        {"the main server says RATE: the fallback answers", {kGood}, {kRate}, 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer fallback(c.fallback), main(c.main);
        // The fallback first in the value, as an administrator may write it.
        const std::wstring value = Widen(fallback.Text()) + L",0xa " + Widen(main.Text()) + L",0x9";
        ASSERT_EQ(::RegSetValueExW(k, L"NtpServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        TimeSyncClient client;
        ASSERT_TRUE(client.Ask(window, kMessage, "", false).started);
        const auto outcome = Finished(client, window, kMessage);
        fallback.Stop();
        main.Stop();
        ASSERT_NE(outcome, nullptr);
        ASSERT_TRUE(outcome->answered);
        EXPECT_EQ(outcome->server, c.byFallback ? fallback.Text() : main.Text());
        EXPECT_EQ(fallback.Arrivals().size(), c.fallbackAsked);
        EXPECT_EQ(main.Arrivals().size(), c.mainAsked);
    }
}

}  // namespace
}  // namespace vesper::win
