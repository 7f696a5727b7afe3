#include "win32/Timer.h"

#include "win32/ErrorReport.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
constexpr wchar_t kTimerClass[] = L"VesperTimer";
constexpr UINT_PTR kTimerId = 1;
}  // namespace

Timer::Timer(UINT interval, bool enabled) : interval_(interval), enabled_(enabled) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    if (!::GetClassInfoExW(instance, kTimerClass, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Timer::StaticProc;
        wc.hInstance = instance;
        wc.lpszClassName = kTimerClass;
        Check(::RegisterClassExW(&wc), "RegisterClassExW");
    }
    window_.reset(
        Check(::CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this),
              "CreateWindowExW"));
    Update();
}

Timer::~Timer() {
    if (window_) ::KillTimer(window_.get(), kTimerId);
}

void Timer::SetInterval(UINT interval) {
    if (interval == interval_) return;
    interval_ = interval;
    Update();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Update();
}

void Timer::Update() {
    ::KillTimer(window_.get(), kTimerId);
    if (enabled_ && interval_ > 0) Check(::SetTimer(window_.get(), kTimerId, interval_, nullptr), "SetTimer");
}

LRESULT CALLBACK Timer::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Timer*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    if (msg == WM_TIMER && wp == kTimerId) {
        auto* self = reinterpret_cast<Timer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // A tick already queued when the timer was stopped must not run.
        if (self && self->enabled_ && self->OnTimer) Guarded([&] { self->OnTimer(); });
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace vesper::win
