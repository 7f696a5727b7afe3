// One clock per settings file. The first start of a copy holds a lock named
// after the final path of its settings file, so that one file is one clock
// whatever path reaches it (another drive letter for its folder, a junction,
// an 8.3 name, a link). A later start with the same settings file finds the
// lock held, calls the running clock into view and ends once it answers,
// before it reads or writes anything. A clock that has begun to close
// answers no more and lets the lock go once its settings are written: a
// start that came meanwhile waits for the lock (a few seconds at most) and
// then runs as any first start does, on the settings just written.
//
// The lock and its two events admit every start of the same user, with or
// without elevation: a clock started as administrator is still called into
// view by an ordinary start.
#pragma once

#include <windows.h>

#include <string>

#include "win32/Handles.h"

namespace vesper {

class OneClock {
public:
    // The named-object calls, replaceable so that a test can make them fail
    // as Windows does (access denied on the objects of an elevated clock).
    struct Calls {
        decltype(&::CreateMutexW) createMutex = &::CreateMutexW;
        decltype(&::OpenMutexW) openMutex = &::OpenMutexW;
        decltype(&::CreateEventW) createEvent = &::CreateEventW;
        decltype(&::OpenEventW) openEvent = &::OpenEventW;
    };

    // How long a later start waits for the running clock's answer, or for a
    // closing clock's lock.
    static constexpr DWORD kCallWait = 5000;

    // Takes the lock of settingsPath, or finds it held. If the lock cannot
    // be made at all the clock runs, as it did before there was one.
    explicit OneClock(const std::wstring& settingsPath);
    OneClock(const std::wstring& settingsPath, const Calls& calls);
    ~OneClock();
    OneClock(const OneClock&) = delete;
    OneClock& operator=(const OneClock&) = delete;

    // Whether another clock holds this settings file.
    bool Taken() const noexcept { return taken_; }

    // A later start: calls the running clock into view and waits until it
    // answers or `wait` ms have passed (true: this start ends; a clock busy
    // in a menu or a system dialog answers once that ends), or until the
    // lock comes free because that clock has closed (false: this start now
    // holds the lock and runs).
    bool CallRunningClock(DWORD wait = kCallWait) noexcept;

    // The running clock: an auto-reset event set by every later start's
    // call; null without a lock. The GUI thread's loop waits on it.
    HANDLE CallSignal() const noexcept { return held_ ? call_.get() : nullptr; }
    // The running clock has come into view for a call.
    void Answer() noexcept;
    // The clock is closing and its settings are written: it lets go of the
    // lock. On the thread that took it.
    void Leave() noexcept;

private:
    win::UniqueKernelHandle call_;    // auto-reset, set by a later start
    win::UniqueKernelHandle answer_;  // auto-reset, set by the running clock
    win::UniqueKernelHandle lock_;    // a mutex, owned by the running clock
    bool held_ = false;
    bool taken_ = false;
};

}  // namespace vesper
