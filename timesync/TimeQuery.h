// Asks time servers on a worker thread and posts the outcome to a window.
// The worker holds only its own copies (servers, a window handle, ws2_32)
// and touches no window and no clock state; the window's thread takes the
// outcome with TakeOutcome. Closing the program never waits on the worker
// for more than a moment: Cancel wakes it and waits briefly, then leaves it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "timesync/TimeSync.h"
#include "win32/Handles.h"

namespace vesper::win {

class TimeQuery {
public:
    // How long one request may wait for its answer, and the whole query,
    // name lookups included; a name's lookup with more servers after it at
    // most kLookupWaitMs. At most kMaxRequests requests a query, one at a
    // time: a lost one is sent again, and once one server answered, the
    // rest go to it for the answer with the smallest round trip.
    static constexpr DWORD kAddressWaitMs = 1500;
    static constexpr DWORD kQueryBudgetMs = 5000;
    static constexpr DWORD kLookupWaitMs = 2500;
    static constexpr int kMaxRequests = 4;
    // No request goes to an address sooner than this after the previous
    // one to it, a lost one's retry included. ntpd's rate control drops
    // (with "kod": answers RATE to) requests that come closer than its
    // guard time, "discard minimum", 2 s by default, and its own bursts
    // (iburst; RFC 5905's reference code, BTIME) are spaced 2 s; RFC 8633
    // asks clients to keep to a server's limits. So one address gets at
    // most three requests within kQueryBudgetMs (at 0, 2 and 4 s); four
    // fit only when the query goes between addresses.
    static constexpr DWORD kAddressSpacingMs = 2000;

    TimeQuery() = default;
    TimeQuery(const TimeQuery&) = delete;
    TimeQuery& operator=(const TimeQuery&) = delete;
    // Cancel(kExitWaitMs).
    ~TimeQuery();

    enum class StartResult { Started, Busy, NoNetwork };
    // Starts asking `servers` in order (each address a name resolves to in
    // turn; the first server to give a valid answer is the one measured);
    // `window` then gets `message` with the outcome in its LPARAM.
    // NoNetwork: ws2_32 or a thread could not be had; nothing was sent.
    StartResult Start(HWND window, UINT message, std::vector<timesync::Server> servers);
    // A query is out: started and its outcome not yet taken.
    bool Busy() const noexcept { return busy_; }
    // The outcome of a posted message (ownership passes); ends Busy.
    std::unique_ptr<timesync::QueryOutcome> TakeOutcome(LPARAM lp);
    // Stops the worker: it sends nothing more and posts nothing. Waits at
    // most `waitMs` for it to end.
    static constexpr DWORD kExitWaitMs = 200;
    void Cancel(DWORD waitMs);

    struct Job;

private:
    Job* job_ = nullptr;  // shared with the worker; each lets go of it once
    UniqueKernelHandle thread_;
    bool busy_ = false;
};

// The system time at its finest: GetSystemTimePreciseAsFileTime where this
// Windows has it, as 100-ns ticks since 1601.
timesync::Ticks PreciseSystemTime();

}  // namespace vesper::win
