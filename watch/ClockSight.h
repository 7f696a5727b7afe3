// Whether anyone can see the clock, and so whether its frame timer should
// run. Four things take it out of sight: the user's show/hide command, a
// locked session (the lock screen covers every window), a display that is
// switched off, and a full-screen program in front that the clock has
// stepped aside for. A dimmed display still shows it. While it is out of sight
// the clock draws nothing and its timer is off, so the process does not wake
// ten times a second for nobody; when it comes back into sight it draws the
// current time at once and ticks on.
#pragma once

#include <cstdint>
#include <optional>

#include "clockface/ClockState.h"

namespace vesper {

// What one event did to the clock's sight.
enum class SightChange {
    None,      // seen before and after, or unseen before and after
    Lost,      // seen before, unseen now: stop the timer
    Regained,  // unseen before, seen now: draw at once, start the timer
};

// The console display's state as the power notification reports it.
enum class DisplayState : std::uint32_t { Off = 0, On = 1, Dimmed = 2 };

class ClockSight {
public:
    SightChange SetHidden(bool hidden) { return Set(hidden_, hidden); }
    SightChange SetLocked(bool locked) { return Set(locked_, locked); }
    // Any value other than Off counts as showing: a state this program does
    // not know must not stop the clock for good.
    SightChange SetDisplay(DisplayState state) { return Set(displayOff_, state == DisplayState::Off); }
    SightChange SetCovered(bool covered) { return Set(covered_, covered); }

    bool Seen() const noexcept { return !hidden_ && !locked_ && !displayOff_ && !covered_; }
    bool Covered() const noexcept { return covered_; }
    bool Hidden() const noexcept { return hidden_; }

private:
    SightChange Set(bool& flag, bool value) noexcept;

    bool hidden_ = false;
    bool locked_ = false;
    bool displayOff_ = false;
    bool covered_ = false;
};

// The session's lock as WTSQuerySessionInformation's WTSSessionInfoEx tells
// it in SessionFlags: WTS_SESSIONSTATE_LOCK (0), WTS_SESSIONSTATE_UNLOCK (1)
// or WTS_SESSIONSTATE_UNKNOWN. Windows 7 and Server 2008 R2 swap the first
// two (a documented defect): `swapped` says the system is one of them.
// Nothing when the state is not known: the clock then counts as unlocked.
std::optional<bool> SessionLockedFromFlags(std::int32_t flags, bool swapped) noexcept;

// A notification registration that fails early in log-on, before the
// session services have started (RPC_S_INVALID_BINDING), is tried again
// from a timer, every IntervalMs, at most MaxRetries times; any other
// failure is final.
class RegistrationRetry {
public:
    static constexpr std::uint32_t RpcInvalidBinding = 1702;  // RPC_S_INVALID_BINDING
    static constexpr int MaxRetries = 30;
    static constexpr unsigned IntervalMs = 2000;

    // An attempt failed with `error`: true when another one is due.
    bool Failed(std::uint32_t error) noexcept;
    // An attempt succeeded, or the registration was given up: no more.
    void Reset() noexcept { retries_ = 0; }
    int Retries() const noexcept { return retries_; }

private:
    int retries_ = 0;
};

// Before the first frame after a time out of sight: the tenths start afresh,
// as at start, so that the second shown first counts as a new one even when
// the clock went out of sight in the same second of an earlier minute.
void StartTenthsAfresh(ClockState& state) noexcept;

}  // namespace vesper
