// The clock's time server client on Windows: which servers to ask (the
// settings' list, else the ones Windows uses, else the fallback), the
// per-server rules of this run, and one query at a time on a worker.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "timesync/ServerChoice.h"
#include "timesync/TimeQuery.h"
#include "timesync/TimeSync.h"

namespace vesper::win {

class TimeSyncClient {
public:
    struct Begun {
        bool started = false;
        // Why nothing was sent (empty while a query is out already).
        std::string status;
        // Nothing sent because every server asked to wait: the shortest wait.
        std::int64_t waitMs = 0;
    };

    // Asks the servers of `setting` (the settings' "server"; empty: the
    // system's); the outcome comes to `window` as `message`. `automatic`:
    // not asked for by a press, so the once-a-minute rule holds.
    // `now`: the monotonic milliseconds the per-server rules go by
    // (GetTickCount64 when not given).
    Begun Ask(HWND window, UINT message, const std::string& setting, bool automatic,
              std::optional<std::int64_t> now = std::nullopt);
    bool Busy() const noexcept { return query_.Busy(); }
    // The outcome of that message, with the servers' rules updated and the
    // servers left out named in it.
    std::unique_ptr<timesync::QueryOutcome> Finish(LPARAM lp, std::optional<std::int64_t> now = std::nullopt);
    // At exit: the worker stops, waited for a moment at most.
    void Cancel() { query_.Cancel(TimeQuery::kExitWaitMs); }

private:
    timesync::ServerPolicy policy_;
    std::vector<timesync::ServerResult> leftOut_;
    TimeQuery query_;
};

// What Windows says of its time servers: the policy's and the time
// service's NtpServer and Type, and the computer's domain where the Type in
// force synchronises with it (WindowsServerList makes the list of them).
timesync::WindowsTimeSources ReadWindowsTimeSources();

}  // namespace vesper::win
