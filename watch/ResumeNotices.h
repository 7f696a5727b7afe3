// Which of the system's power notices begin a resume from sleep. One resume
// reaches the program as several notices: the broadcast to top-level windows
// and, where the window asked for them (Modern Standby, Windows 8 and later),
// the registered ones, each as "resumed automatically" and, when a user is
// there, "resumed by the user" as well. The clock asks the time server once
// for all of them.
#pragma once

#include <cstdint>
#include <optional>

namespace vesper {

enum class PowerNotice {
    Suspend,          // PBT_APMSUSPEND
    ResumeAutomatic,  // PBT_APMRESUMEAUTOMATIC: every resume
    ResumeByUser,     // PBT_APMRESUMESUSPEND: after it, once a user is there
};

class ResumeNotices {
public:
    // Automatic resume notices this close to the last new resume are the
    // same resume when no suspend came between them (a system that sent
    // none, or a lost one).
    static constexpr std::int64_t kSameResumeMs = 60'000;

    // True when the notice begins a new resume: the first resume notice
    // after a suspend notice; with no suspend seen since the last new
    // resume, an automatic one kSameResumeMs or more after it (or the first
    // of the run). A user's arrival without a suspend before it belongs to
    // the automatic resume that Windows always sends first, however late
    // the user comes. `nowMs` is a monotonic clock that goes on counting
    // while the system sleeps (GetTickCount64).
    bool Take(PowerNotice notice, std::int64_t nowMs) noexcept;

private:
    bool suspended_ = false;
    std::optional<std::int64_t> lastResume_;
};

}  // namespace vesper
