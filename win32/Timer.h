// A timer that calls its handler from the message loop every Interval
// milliseconds while enabled. It has a hidden message-only window of its
// own, so it ticks whichever window is shown or disabled.
#pragma once

#include <windows.h>

#include <functional>

#include "win32/WindowBinding.h"

namespace vesper::win {

class Timer : private MessageTarget {
public:
    explicit Timer(UINT interval = 1000, bool enabled = true);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    UINT Interval() const noexcept { return interval_; }
    void SetInterval(UINT interval);
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    // The next tick in `interval` milliseconds from now, and every interval
    // after that, while enabled: the running timer is replaced, not stopped
    // first. A stopped timer starts with it when enabled.
    void Restart(UINT interval);

    // Runs on every tick inside the error report boundary.
    std::function<void()> OnTimer;
    // While OnTimer runs for a tick: the timer has just fired, and fires
    // again an interval after it unless restarted.
    bool InTick() const noexcept { return inTick_; }

    HWND Handle() const noexcept { return window_.Handle(); }

private:
    void Update();
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;

    UINT interval_;
    bool enabled_;
    bool inTick_ = false;
    BoundWindow window_;  // last: destroyed first
};

}  // namespace vesper::win
