#include "mainwindow/OneClock.h"

#include "settings/PathHash.h"

namespace vesper {

OneClock::OneClock(const std::wstring& settingsPath) {
    if (settingsPath.empty()) return;
    const std::wstring name = ClockInstanceName(settingsPath);
    // The call event first: whichever start makes it, a call made before the
    // running clock listens stays set until it does.
    call_.reset(::CreateEventW(nullptr, FALSE, FALSE, (name + L"-show").c_str()));
    ::SetLastError(ERROR_SUCCESS);
    HANDLE lock = ::CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    if (lock) {
        lock_.reset(lock);
        taken_ = error == ERROR_ALREADY_EXISTS;
    } else {
        // It exists but may not be opened: a clock run as administrator holds it.
        taken_ = error == ERROR_ACCESS_DENIED;
    }
}

OneClock::~OneClock() {
    if (thread_) {
        ::SetEvent(stop_.get());
        // The thread only waits; it ends at once.
        ::WaitForSingleObject(thread_.get(), 1000);
    }
}

void OneClock::CallRunningClock() noexcept {
    if (call_) ::SetEvent(call_.get());
}

void OneClock::Listen(HWND target, UINT message) {
    if (!call_ || thread_) return;
    target_ = target;
    message_ = message;
    stop_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop_) return;
    thread_.reset(::CreateThread(nullptr, 0, &OneClock::Wait, this, 0, nullptr));
}

DWORD WINAPI OneClock::Wait(void* self) {
    auto* one = static_cast<OneClock*>(self);
    const HANDLE events[2] = {one->stop_.get(), one->call_.get()};
    // The stop comes first when both are set.
    while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        ::PostMessageW(one->target_, one->message_, 0, 0);
    return 0;
}

}  // namespace vesper
