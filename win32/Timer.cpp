#include "win32/Timer.h"

#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
constexpr wchar_t kTimerClass[] = L"VesperTimer";
constexpr UINT_PTR kTimerId = 1;
}  // namespace

Timer::Timer(UINT interval, bool enabled) : interval_(interval), enabled_(enabled) {
    WindowOptions options;
    options.parent = HWND_MESSAGE;
    window_.Create(*this, ::GetModuleHandleW(nullptr), WindowClass{kTimerClass}, options);
    Update();
}

Timer::~Timer() {
    if (window_) ::KillTimer(window_.Handle(), kTimerId);
}

void Timer::SetInterval(UINT interval) {
    // Setting the same interval again leaves the running count alone; Restart is the call that
    // begins it anew.
    if (interval == interval_) return;
    interval_ = interval;
    Update();
}

void Timer::Restart(UINT interval) {
    interval_ = interval;
    // SetTimer on an existing id replaces that timer and resets its count.
    if (enabled_ && interval_ > 0)
        Check(::SetTimer(window_.Handle(), kTimerId, interval_, nullptr), "SetTimer");
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Update();
}

void Timer::Update() {
    ::KillTimer(window_.Handle(), kTimerId);
    // An interval of 0 means no ticks, even while enabled.
    if (enabled_ && interval_ > 0)
        Check(::SetTimer(window_.Handle(), kTimerId, interval_, nullptr), "SetTimer");
}

LRESULT Timer::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimerId) {
        // A tick already queued when the timer was stopped must not run.
        if (enabled_ && OnTimer) {
            inTick_ = true;
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{inTick_};
            OnTimer();
        }
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace vesper::win
