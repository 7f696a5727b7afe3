// rand_s (msvcrt, on the system's random number generator) is declared only
// with this.
#define _CRT_RAND_S
#include <stdlib.h>

// winsock2.h before windows.h: only the types and constants are used here;
// every call goes through ws2_32 loaded from the system folder on demand.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "timesync/NameLookup.h"
#include "timesync/TimeQuery.h"
#include "win32/SystemLibrary.h"
#include "win32/TextConversion.h"

namespace vesper::win {

namespace {

using timesync::Answer;
using timesync::AnswerKind;
using timesync::Failure;
using timesync::KissCode;
using timesync::QueryOutcome;
using timesync::Server;
using timesync::ServerResult;
using timesync::Ticks;

// The ws2_32 calls the worker makes.
struct Winsock {
    int(WSAAPI* WSAStartup)(WORD, LPWSADATA) = nullptr;
    int(WSAAPI* WSACleanup)() = nullptr;
    int(WSAAPI* WSAGetLastError)() = nullptr;
    SOCKET(WSAAPI* socket)(int, int, int) = nullptr;
    int(WSAAPI* connect)(SOCKET, const sockaddr*, int) = nullptr;
    int(WSAAPI* send)(SOCKET, const char*, int, int) = nullptr;
    int(WSAAPI* recv)(SOCKET, char*, int, int) = nullptr;
    int(WSAAPI* closesocket)(SOCKET) = nullptr;
    int(WSAAPI* WSAEventSelect)(SOCKET, WSAEVENT, long) = nullptr;

    bool Bind(const SystemLibrary& lib) {
        WSAStartup = lib.Find<decltype(WSAStartup)>("WSAStartup");
        WSACleanup = lib.Find<decltype(WSACleanup)>("WSACleanup");
        WSAGetLastError = lib.Find<decltype(WSAGetLastError)>("WSAGetLastError");
        socket = lib.Find<decltype(socket)>("socket");
        connect = lib.Find<decltype(connect)>("connect");
        send = lib.Find<decltype(send)>("send");
        recv = lib.Find<decltype(recv)>("recv");
        closesocket = lib.Find<decltype(closesocket)>("closesocket");
        WSAEventSelect = lib.Find<decltype(WSAEventSelect)>("WSAEventSelect");
        return WSAStartup && WSACleanup && WSAGetLastError && socket && connect && send && recv &&
               closesocket && WSAEventSelect;
    }
};

// 64 bits from the system's generator; never 0, which a server's zeroed
// origin field would match.
std::uint64_t RandomNonce() {
    for (;;) {
        unsigned int high = 0, low = 0;
        if (rand_s(&high) != 0 || rand_s(&low) != 0) {
            // No generator: the precise clock and the counter still differ
            // from one request to the next.
            LARGE_INTEGER counter{};
            ::QueryPerformanceCounter(&counter);
            high = static_cast<unsigned int>(PreciseSystemTime());
            low = static_cast<unsigned int>(counter.QuadPart);
        }
        const std::uint64_t nonce = (std::uint64_t{high} << 32) | low;
        if (nonce != 0) return nonce;
    }
}

// The performance counter: it only goes forward, no change of the system
// time moves it, and it is finer than the tick count, whose 10-16 ms steps
// could let a request go a step short of the spacing. It cannot fail on
// Windows XP and later.
LONGLONG Counter() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

LONGLONG CounterFrequency() {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
}

}  // namespace

struct TimeQuery::Job {
    LONG refs = 2;
    UniqueKernelHandle cancel;  // manual reset: set once, seen by every wait
    SystemLibrary ws2{L"ws2_32.dll"};
    Winsock ws;
    LookupCalls lookup;
    std::vector<Server> servers;
    HWND window = nullptr;
    UINT message = 0;

    bool lookupAbandoned = false;  // worker only

    bool Cancelled() const { return ::WaitForSingleObject(cancel.get(), 0) == WAIT_OBJECT_0; }
};

namespace {

void Release(TimeQuery::Job* job) {
    if (::InterlockedDecrement(&job->refs) == 0) delete job;
}

struct Exchange {
    // NotSent: no request left (no socket for the address's family, no route
    // to it): asking again in this query would not change that. NoTime: the
    // address's next turn comes after the query's budget; nothing was sent.
    enum class End { Answer, NoAnswer, OnlyIgnored, NotSent, NoTime, Cancelled } end = End::NotSent;
    Answer answer;
    Ticks sent = 0;
    Ticks received = 0;
    LONGLONG sentAt = 0;  // Counter() just after the request went out
};

// One request to one address on a socket of its own connected to it (so
// datagrams from anyone else are dropped by the system, and a late answer to
// an earlier request of the query finds its socket gone), and the wait for
// its answer.
Exchange AskAddress(TimeQuery::Job& job, const ResolvedAddress& address, DWORD waitMs) {
    const Winsock& ws = job.ws;
    Exchange ex;
    const UniqueSocket owned(ws.socket(address.family, SOCK_DGRAM, IPPROTO_UDP), ws.closesocket);
    if (!owned) return ex;
    const SOCKET sock = owned.get();

    if (ws.connect(sock, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) return ex;
    UniqueKernelHandle ready(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!ready || ws.WSAEventSelect(sock, ready.get(), FD_READ) != 0) return ex;

    const std::uint64_t nonce = RandomNonce();
    const timesync::Packet request = timesync::BuildRequest(nonce);
    ex.sent = PreciseSystemTime();
    if (ws.send(sock, reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0) !=
        static_cast<int>(request.size()))
        return ex;
    ex.sentAt = Counter();

    const ULONGLONG deadline = ::GetTickCount64() + waitMs;
    bool ignored = false;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) break;
        const HANDLE waits[2] = {job.cancel.get(), ready.get()};
        const DWORD w = ::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(deadline - now));
        if (w == WAIT_OBJECT_0) {
            ex.end = Exchange::End::Cancelled;
            return ex;
        }
        if (w != WAIT_OBJECT_0 + 1) break;
        // Every datagram that came: the socket does not block once selected.
        for (;;) {
            std::uint8_t buffer[1500];
            const int n = ws.recv(sock, reinterpret_cast<char*>(buffer), static_cast<int>(sizeof buffer), 0);
            const Ticks received = PreciseSystemTime();
            if (n < 0) {
                const int error = ws.WSAGetLastError();
                if (error == WSAEWOULDBLOCK) break;
                if (error == WSAEMSGSIZE) {  // larger than any answer
                    ignored = true;
                    continue;
                }
                // WSAECONNRESET: the address said no one listens there.
                ex.end = ignored ? Exchange::End::OnlyIgnored : Exchange::End::NoAnswer;
                return ex;
            }
            const Answer answer =
                timesync::ParseAnswer({buffer, static_cast<std::size_t>(n)}, nonce, ex.sent);
            if (answer.kind == AnswerKind::Ignored) {
                ignored = true;
                continue;
            }
            ex.end = Exchange::End::Answer;
            ex.answer = answer;
            ex.received = received;
            return ex;
        }
    }
    ex.end = ignored ? Exchange::End::OnlyIgnored : Exchange::End::NoAnswer;
    return ex;
}

Failure KissFailure(const Answer& answer) {
    return answer.kiss == KissCode::Rate                                    ? Failure::RateLimited
           : answer.kiss == KissCode::Deny || answer.kiss == KissCode::Rstr ? Failure::Refused
                                                                            : Failure::Unsynchronised;
}

// One query: the servers in order until one gives a valid answer, then more
// exchanges with the address that gave it, the one with the smallest round
// trip kept (the least room for a lopsided path). A request that got no
// answer is sent again, to the same address, once every other address had
// its turn. At most kMaxRequests requests, one at a time, all within
// kQueryBudgetMs, and none to an address sooner than kAddressSpacingMs
// after the previous one to it (another address may be asked at once).
class QueryRun {
public:
    QueryRun(TimeQuery::Job& job, QueryOutcome& outcome) : job_(job), outcome_(outcome) {}

    // True when cancelled.
    bool Run() {
        results_.reserve(job_.servers.size());
        for (std::size_t i = 0; i < job_.servers.size(); ++i) {
            if (job_.Cancelled()) return true;
            if (Left() == 0 || requests_ == TimeQuery::kMaxRequests) break;
            const std::optional<std::vector<ResolvedAddress>> addresses = LookUpServer(i);
            if (!addresses) return true;
            for (const ResolvedAddress& a : *addresses) {
                if (Left() == 0 || requests_ == TimeQuery::kMaxRequests) break;
                const Turn turn = Ask(i, a);
                if (turn == Turn::Cancelled) return true;
                if (turn == Turn::Found) return Refine(i, a);
                if (turn == Turn::ServerDone) break;
                if (turn == Turn::Lost) again_.push_back({i, a});
                // Turn::Later: an address already asked (a name listed
                // twice); it is in again_ when it lost its request.
            }
        }
        // The addresses that lost their request, again in the order asked
        // (so the first one's turn comes first: each waits for its own).
        for (std::size_t next = 0; next < again_.size(); ++next) {
            if (Left() == 0 || requests_ == TimeQuery::kMaxRequests) break;
            const Candidate c = again_[next];
            if (results_[c.result].done) continue;
            const Turn turn = Ask(c.result, c.address);
            if (turn == Turn::Cancelled) return true;
            if (turn == Turn::Found) return Refine(c.result, c.address);
            if (turn == Turn::Lost) again_.push_back(c);
        }
        for (const Result& r : results_) outcome_.failures.push_back(r.result);
        return false;
    }

private:
    // Later: not asked, its turn comes after the budget.
    enum class Turn { Found, Lost, AddressDone, ServerDone, Later, Cancelled };
    struct Result {
        ServerResult result;
        bool done = false;  // it has spoken for all its addresses (a kiss)
    };
    struct Candidate {
        std::size_t result;  // index in results_ (and in the servers)
        ResolvedAddress address;
    };

    // Milliseconds of the budget still left.
    DWORD Left() const {
        const ULONGLONG spent = ::GetTickCount64() - start_;
        return spent >= TimeQuery::kQueryBudgetMs ? 0 : static_cast<DWORD>(TimeQuery::kQueryBudgetMs - spent);
    }

    // The addresses of server i (none when its name failed, its result then
    // says why); nothing when cancelled.
    std::optional<std::vector<ResolvedAddress>> LookUpServer(std::size_t i) {
        const Server& server = job_.servers[i];
        results_.push_back({{server.text, Failure::NoAnswer, {}, 0}, false});
        // The lookup counts against the budget; one that hangs leaves the
        // servers after it time of their own.
        DWORD lookupWait = Left();
        if (i + 1 < job_.servers.size()) lookupWait = std::min(lookupWait, TimeQuery::kLookupWaitMs);
        LookupResult lookup = LookUp(job_.lookup, Widen(server.host), std::to_wstring(server.port),
                                     job_.cancel.get(), lookupWait);
        if (lookup.abandoned) job_.lookupAbandoned = true;
        if (job_.Cancelled()) return std::nullopt;
        const int rc = lookup.error;
        if (rc != 0) {
            results_[i].result.failure =
                (rc == WSAHOST_NOT_FOUND || rc == WSANO_DATA) ? Failure::NameNotFound : Failure::NoAnswer;
            return std::vector<ResolvedAddress>{};
        }
        return std::move(lookup.addresses);
    }

    // When the last request to each address of this query went (Counter()).
    struct LastSent {
        ResolvedAddress address;
        LONGLONG at = 0;
    };

    LastSent* LastSentTo(const ResolvedAddress& a) {
        for (LastSent& l : lastSent_)
            if (l.address.family == a.family && l.address.length == a.length &&
                std::memcmp(&l.address.address, &a.address, static_cast<std::size_t>(a.length)) == 0)
                return &l;
        return nullptr;
    }

    // Waits beside the cancel event (never a plain sleep: the exit must not
    // wait for it) until `a` may have its next request.
    enum class Wait { Go, NoTime, Cancelled };
    Wait AwaitTurn(const ResolvedAddress& a) {
        const LastSent* last = LastSentTo(a);
        if (!last) return Wait::Go;
        const LONGLONG due = last->at + TimeQuery::kAddressSpacingMs * frequency_ / 1000;
        for (;;) {
            const LONGLONG now = Counter();
            if (now >= due) return Wait::Go;
            // Rounded up: a wait may end up to a tick early; the loop then
            // waits the rest.
            const LONGLONG ms = ((due - now) * 1000 + frequency_ - 1) / frequency_;
            if (ms >= static_cast<LONGLONG>(Left())) return Wait::NoTime;
            const DWORD w = ::WaitForSingleObject(job_.cancel.get(), static_cast<DWORD>(ms));
            if (w == WAIT_OBJECT_0) return Wait::Cancelled;
            // WAIT_FAILED cannot come with the job's own event; were it to,
            // the query ends with what it has rather than spin.
            if (w != WAIT_TIMEOUT) return Wait::NoTime;
        }
    }

    Exchange Send(const ResolvedAddress& a) {
        Exchange ex;
        const Wait wait = AwaitTurn(a);
        // Once cancelled, not another packet; nor one with no time left to
        // hear its answer.
        if (wait == Wait::Cancelled || job_.Cancelled()) {
            ex.end = Exchange::End::Cancelled;
            return ex;
        }
        if (wait == Wait::NoTime || Left() == 0) {
            ex.end = Exchange::End::NoTime;
            return ex;
        }
        ex = AskAddress(job_, a, std::min(TimeQuery::kAddressWaitMs, Left()));
        if (ex.sentAt != 0) {
            if (LastSent* last = LastSentTo(a))
                last->at = ex.sentAt;
            else
                lastSent_.push_back({a, ex.sentAt});
        }
        if (ex.end != Exchange::End::NotSent && ex.end != Exchange::End::Cancelled) ++requests_;
        return ex;
    }

    // One exchange with address a of server i while none answered yet.
    Turn Ask(std::size_t i, const ResolvedAddress& a) {
        const Exchange ex = Send(a);
        ServerResult& result = results_[i].result;
        Failure failure = Failure::NoAnswer;
        switch (ex.end) {
            case Exchange::End::Cancelled:
                return Turn::Cancelled;
            case Exchange::End::NotSent:
                return Turn::AddressDone;
            case Exchange::End::NoTime:
                return Turn::Later;
            case Exchange::End::NoAnswer:
                break;
            case Exchange::End::OnlyIgnored:
                failure = Failure::Invalid;
                break;
            case Exchange::End::Answer:
                if (ex.answer.kind == AnswerKind::Valid) {
                    best_ = timesync::Measure(ex.answer, ex.sent, ex.received);
                    answers_ = 1;
                    return Turn::Found;
                }
                if (ex.answer.kind == AnswerKind::Kiss) {
                    // The server has spoken for all its addresses.
                    result.kissText = ex.answer.kissText;
                    result.failure = KissFailure(ex.answer);
                    results_[i].done = true;
                    return Turn::ServerDone;
                }
                // A server that is not synchronised or sends nonsense will
                // not do better a moment later.
                failure =
                    ex.answer.kind == AnswerKind::Unsynchronised ? Failure::Unsynchronised : Failure::Invalid;
                if (timesync::MoreTelling(failure, result.failure)) result.failure = failure;
                return Turn::AddressDone;
        }
        if (timesync::MoreTelling(failure, result.failure)) result.failure = failure;
        return Turn::Lost;
    }

    // The exchanges after the first valid answer, from address a of server
    // i; true when cancelled.
    bool Refine(std::size_t i, const ResolvedAddress& a) {
        bool kissed = false;
        while (Left() > 0 && requests_ < TimeQuery::kMaxRequests) {
            const Exchange ex = Send(a);
            if (ex.end == Exchange::End::Cancelled) return true;
            if (ex.end == Exchange::End::NotSent || ex.end == Exchange::End::NoTime) break;
            if (ex.end != Exchange::End::Answer) continue;  // lost: the next request
            const Answer& answer = ex.answer;
            if (answer.kind == AnswerKind::Valid) {
                const timesync::Measurement m = timesync::Measure(answer, ex.sent, ex.received);
                ++answers_;
                if (m.roundTrip < best_.roundTrip) best_ = m;
                continue;
            }
            if (answer.kind == AnswerKind::Kiss) {
                // What came before stands; the kiss is still obeyed (the
                // rules of the run learn of it from the failures).
                results_[i].result.kissText = answer.kissText;
                results_[i].result.failure = KissFailure(answer);
                kissed = true;
            }
            break;
        }
        outcome_.answered = true;
        outcome_.server = job_.servers[i].text;
        outcome_.measurement = best_;
        outcome_.answers = answers_;
        // The others asked, for the rules of the run (a RATE from one of
        // them still holds); the one that answered only when it kissed.
        for (std::size_t j = 0; j < results_.size(); ++j)
            if (j != i || kissed) outcome_.failures.push_back(results_[j].result);
        return false;
    }

    TimeQuery::Job& job_;
    QueryOutcome& outcome_;
    const ULONGLONG start_ = ::GetTickCount64();
    const LONGLONG frequency_ = CounterFrequency();
    int requests_ = 0;
    std::vector<LastSent> lastSent_;
    std::vector<Result> results_;
    std::vector<Candidate> again_;
    timesync::Measurement best_;
    int answers_ = 0;
};

DWORD WINAPI QueryThread(void* param) {
    auto* job = static_cast<TimeQuery::Job*>(param);
    auto outcome = std::make_unique<QueryOutcome>();
    bool cancelled = false;
    WSADATA data{};
    if (job->ws.WSAStartup(MAKEWORD(2, 2), &data) == 0) {
        cancelled = QueryRun(*job, *outcome).Run();
        // A lookup the system may still finish needs Winsock started (the
        // lookup has kept ws2_32 itself loaded).
        if (!job->lookupAbandoned) job->ws.WSACleanup();
    } else {
        for (const Server& s : job->servers) outcome->failures.push_back({s.text, Failure::NoAnswer, {}, 0});
    }
    if (!cancelled && !job->Cancelled()) {
        // A window that is gone refuses the post; the outcome is then ours.
        QueryOutcome* raw = outcome.release();
        if (!::PostMessageW(job->window, job->message, 0, reinterpret_cast<LPARAM>(raw))) delete raw;
    }
    Release(job);
    return 0;
}

}  // namespace

Ticks PreciseSystemTime() {
    using PreciseFn = VOID(WINAPI*)(LPFILETIME);
    static const PreciseFn precise = SystemLibrary::Entry<PreciseFn>(::GetModuleHandleW(L"kernel32.dll"),
                                                                     "GetSystemTimePreciseAsFileTime");
    FILETIME ft{};
    if (precise)
        precise(&ft);
    else
        ::GetSystemTimeAsFileTime(&ft);
    return static_cast<Ticks>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

TimeQuery::~TimeQuery() {
    Cancel(kExitWaitMs);
}

TimeQuery::StartResult TimeQuery::Start(HWND window, UINT message, std::vector<Server> servers) {
    if (busy_) return StartResult::Busy;
    auto job = std::make_unique<Job>();
    if (!job->ws2.Loaded() || !job->ws.Bind(job->ws2)) return StartResult::NoNetwork;
    job->lookup = LookupCallsOf(job->ws2);
    if (!job->lookup.Usable()) return StartResult::NoNetwork;
    job->cancel.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!job->cancel) return StartResult::NoNetwork;
    job->servers = std::move(servers);
    job->window = window;
    job->message = message;
    Job* raw = job.release();
    HANDLE thread = ::CreateThread(nullptr, 0, QueryThread, raw, 0, nullptr);
    if (!thread) {
        delete raw;
        return StartResult::NoNetwork;
    }
    Cancel(0);  // lets go of the previous query's job and thread, long done
    job_ = raw;
    thread_.reset(thread);
    busy_ = true;
    return StartResult::Started;
}

std::unique_ptr<QueryOutcome> TimeQuery::TakeOutcome(LPARAM lp) {
    std::unique_ptr<QueryOutcome> outcome(reinterpret_cast<QueryOutcome*>(lp));
    busy_ = false;
    return outcome;
}

void TimeQuery::Cancel(DWORD waitMs) {
    if (!job_) return;
    ::SetEvent(job_->cancel.get());
    if (thread_ && waitMs > 0) ::WaitForSingleObject(thread_.get(), waitMs);
    thread_.reset();
    Release(job_);
    job_ = nullptr;
    busy_ = false;
}

}  // namespace vesper::win
