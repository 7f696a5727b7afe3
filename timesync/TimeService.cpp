#include "timesync/TimeService.h"

#include <algorithm>

#include "timesync/TimeQuery.h"
#include "win32/ErrorReport.h"
#include "win32/Win32Error.h"

namespace vesper::win {

using timesync::Ticks;

TimeService::Clocks* TimeService::FakeClocks = nullptr;

namespace {
constexpr wchar_t kServiceClass[] = L"VesperTimeService";
constexpr UINT_PTR kQueryTimer = 1;
// A query's outcome (LPARAM), and a network notice (WPARAM).
constexpr UINT kAnswerMessage = WM_APP + 21;
constexpr UINT kNetworkMessage = WM_APP + 22;
// A timer may come back a system tick before its time (GetTickCount64 moves
// in ticks): that close, the query is due.
constexpr std::int64_t kDueSlackMs = 16;

// The local time of a PC time (100 ns ticks since 1601), hours and minutes.
bool LocalHourMinute(Ticks t, int& hour, int& minute) {
    if (t < 0) return false;
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(static_cast<std::uint64_t>(t) >> 32)};
    SYSTEMTIME utc{}, local{};
    if (!::FileTimeToSystemTime(&ft, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return false;
    hour = local.wHour;
    minute = local.wMinute;
    return true;
}
}  // namespace

TimeService::~TimeService() {
    Shutdown();
}

void TimeService::Shutdown() {
    network_.Stop();
    client_.Cancel();
    if (window_ && timerSet_) ::KillTimer(window_.Handle(), kQueryTimer);
    timerSet_ = false;
    window_.Destroy();
}

std::int64_t TimeService::NowMs() const {
    if (FakeClocks && FakeClocks->monotonicMs) return FakeClocks->monotonicMs();
    return static_cast<std::int64_t>(::GetTickCount64());
}

Ticks TimeService::PcNow() const {
    if (FakeClocks && FakeClocks->pcTime) return FakeClocks->pcTime();
    return PreciseSystemTime();
}

HWND TimeService::Window() {
    // Made when first needed: a clock that never asks makes none.
    if (!window_) {
        WindowOptions options;
        options.parent = HWND_MESSAGE;
        window_.Create(*this, ::GetModuleHandleW(nullptr), WindowClass{kServiceClass}, options);
    }
    return window_.Handle();
}

void TimeService::SetAutomatic(bool ticked) {
    if (ticked == automatic_) return;
    automatic_ = ticked;
    if (!started_) return;  // the start does the rest, after the first frame
    if (ticked) {
        BeginAsking();
    } else {
        network_.Stop();
        reach_ = timesync::Reach::Unknown;
        schedule_.Stop();
        Arm();
    }
}

void TimeService::Started() {
    if (started_) return;
    started_ = true;
    if (automatic_) BeginAsking();
}

void TimeService::BeginAsking() {
    // Where Windows has neither notice, or refuses, the retries are all.
    network_.Start(Window(), kNetworkMessage);
    schedule_.Restart(NowMs());
    Arm();
}

void TimeService::Ask() {
    AskNow(false);
}

void TimeService::StartAfresh() {
    // The PC's time moved, or the PC slept: the line no longer holds, but
    // the crystal, and so its rate, is the same.
    model_.Reset(true);
    if (!automatic_ || !started_) return;
    schedule_.Restart(NowMs());
    Arm();
}

void TimeService::HandChanged() {
    if (model_.Empty()) return;
    // The face no longer rests on the answer: a line that still named it
    // would say the face were that true. It goes, until the next answer.
    shownText_.clear();
    model_.Reset();
}

void TimeService::Arm() {
    if (!window_ && !automatic_) return;
    const HWND hwnd = Window();
    const auto due = schedule_.DueAt();
    if (!due || client_.Busy()) {
        // The answer arms it again; unticked, nothing is due.
        if (timerSet_) ::KillTimer(hwnd, kQueryTimer);
        timerSet_ = false;
        return;
    }
    if (*due <= NowMs() + kDueSlackMs) {
        // Due now (a start, a resume, the network back): at once. Asking
        // moves the schedule on or makes the service busy, so this ends.
        if (timerSet_) ::KillTimer(hwnd, kQueryTimer);
        timerSet_ = false;
        return AskNow(true);
    }
    const std::int64_t wait =
        std::clamp<std::int64_t>(*due - NowMs(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    // Setting the same id again replaces the timer.
    Check(::SetTimer(hwnd, kQueryTimer, static_cast<UINT>(wait), nullptr), "SetTimer");
    timerSet_ = true;
}

void TimeService::AskNow(bool automatic) {
    if (client_.Busy()) return;  // one query at a time; a press meanwhile does nothing
    const TimeSyncClient::Begun begun = client_.Ask(Window(), kAnswerMessage, servers_, automatic, NowMs());
    if (begun.started) {
        askedAutomatically_ = automatic;
    } else if (automatic) {
        // The per-server rules said wait, or nothing could be sent: try
        // again then, or after the retry's interval.
        if (begun.waitMs > 0)
            schedule_.Deferred(NowMs(), begun.waitMs);
        else
            schedule_.Failed(NowMs());
        // Told only where no answer stands: the answer says more.
        if (model_.Empty() && !begun.status.empty()) shownText_ = begun.status;
    } else if (!begun.status.empty()) {
        shownText_ = begun.status;
    }
    Arm();
    if (OnStatusChanged) OnStatusChanged();
}

void TimeService::Answered(LPARAM lp) {
    const std::unique_ptr<timesync::QueryOutcome> outcome = client_.Finish(lp, NowMs());
    if (!outcome) return;
    const bool automatic = askedAutomatically_;
    askedAutomatically_ = false;
    const std::int64_t now = NowMs();
    const timesync::Measurement& m = outcome->measurement;
    const auto split =
        outcome->answered ? timesync::SplitSeconds(timesync::RoundToSeconds(m.offset)) : std::nullopt;
    if (outcome->answered && split) {
        lastFailed_ = false;
        const auto added = model_.Add({m.pcTime, m.offset, m.roundTrip, timesync::Uncertainty(m)});
        using Added = timesync::DriftModel::Added;
        if (schedule_.Running())
            schedule_.Answered(now, model_.RateKnown(), added == Added::Fitted || added == Added::First);
        answerServer_ = outcome->server;
        shownText_.clear();
        // The fields take the line's offset at the answer to the nearest
        // second, the face the rest of the line.
        const timesync::DriftModel::Line line = model_.Current();
        const Ticks whole = timesync::RoundToSeconds(model_.OffsetAt(m.pcTime));
        if (const auto fields = timesync::SplitSeconds(whole); fields && OnCorrection)
            OnCorrection(
                {*fields, line.reference, line.offset - whole * timesync::kTicksPerSecond, line.rate});
    } else {
        lastFailed_ = true;
        if (schedule_.Running()) schedule_.Failed(now);
        // An answer beyond the corrections' reach changes nothing but is
        // told; so is a press's failure, and any failure while no answer
        // stands. A failed automatic query leaves the standing answer in
        // view: its time and growing ± say how old it is.
        if (outcome->answered) {
            model_.Reset();
            shownText_ = timesync::AnswerText({outcome->server, m.offset, timesync::Uncertainty(m), 0, 0});
        } else if (!automatic || model_.Empty()) {
            shownText_ = timesync::OutcomeText(*outcome);
        }
    }
    Arm();
    if (OnStatusChanged) OnStatusChanged();
}

void TimeService::NetworkChanged(WPARAM notice) {
    if (!automatic_) return;
    bool back = false;
    if (notice == kInterfaceChanged) {
        // Says nothing of the level: back only if the last query failed.
        back = lastFailed_;
    } else {
        const auto now = static_cast<timesync::Reach>(notice);
        back = timesync::CameBack(reach_, now);
        // The hint's first call tells the level there is already.
        if (reach_ == timesync::Reach::Unknown && !lastFailed_) back = false;
        reach_ = now;
    }
    if (!back || !started_) return;
    schedule_.Restart(NowMs());
    Arm();
}

std::string TimeService::StatusNow() const {
    if (client_.Busy() && (!askedAutomatically_ || model_.Empty())) return timesync::QueryingText();
    if (!shownText_.empty()) return shownText_;
    if (model_.Empty()) return {};
    const Ticks now = PcNow();
    timesync::AnswerNow answer;
    answer.server = answerServer_;
    answer.offset = model_.OffsetAt(now);
    answer.uncertainty = model_.UncertaintyAt(now);
    // When the answer came, on the clock the face shows.
    const Ticks at = model_.LastAnswerAt();
    LocalHourMinute(at + model_.OffsetAt(at), answer.hour, answer.minute);
    return timesync::AnswerText(answer);
}

LRESULT TimeService::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case kAnswerMessage:
            Answered(lp);
            return 0;
        case kNetworkMessage:
            NetworkChanged(wp);
            return 0;
        case WM_TIMER:
            if (wp != kQueryTimer) break;
            ::KillTimer(hwnd, kQueryTimer);
            timerSet_ = false;
            Arm();  // asks when due, else waits on
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace vesper::win
