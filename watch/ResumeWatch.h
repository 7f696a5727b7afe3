// Hears the system resume from sleep on the application's own window (which
// is unowned and top-level, so the broadcast reaches it even while the clock
// is hidden) and calls its handler once a resume. The broadcast alone does
// not reliably reach top-level windows on machines with Modern Standby, so
// the window also registers for the suspend and resume notices
// (RegisterSuspendResumeNotification, Windows 8 and later, looked up at run
// time); where that is missing the broadcast is all there is.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "watch/ResumeNotices.h"
#include "win32/Application.h"
#include "win32/Handles.h"

namespace vesper {

class ResumeWatch {
public:
    // The system calls used, looked up at run time. Tests hand in fakes.
    struct Calls {
        HPOWERNOTIFY(WINAPI* registerNotices)(HANDLE, DWORD) = nullptr;
        BOOL(WINAPI* unregisterNotices)(HPOWERNOTIFY) = nullptr;
    };
    // Calls to use instead of the system's while not null (tests).
    static const Calls*& FakeCalls() noexcept;

    ResumeWatch() = default;
    ~ResumeWatch() { Stop(); }
    ResumeWatch(const ResumeWatch&) = delete;
    ResumeWatch& operator=(const ResumeWatch&) = delete;

    // Handles WM_POWERBROADCAST on app's window and registers that window
    // for the notices; onResume runs once for each resume. A refused
    // registration leaves the broadcast.
    void Start(win::Application& app, std::function<void()> onResume);
    // Unregisters and lets go of the message; call it while the window
    // still exists.
    void Stop() noexcept;

    bool Registered() const noexcept { return static_cast<bool>(registration_); }

private:
    win::Application* app_ = nullptr;
    Calls calls_;
    win::UniquePowerNotify registration_;
    ResumeNotices notices_;
    std::function<void()> onResume_;
};

// WM_POWERBROADCAST's event as the resume rule reads it; nothing for the
// others (power settings, battery, the old query events).
std::optional<PowerNotice> PowerNoticeOf(WPARAM event) noexcept;

}  // namespace vesper
