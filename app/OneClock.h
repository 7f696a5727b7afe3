// One clock per settings file. The first start of a copy holds a lock named
// after what its settings file is to the file system, so that one file is
// one clock whatever path reaches it (another drive letter for its folder, a
// junction, an 8.3 name, a symbolic link, another hard link): a file of
// several names by its volume and file ID; a file of one name, or none yet,
// by its volume, its folder's ID and its name, since each save replaces
// such a file by a new one with a new ID (see LockName). A later start
// with the same settings file finds the lock held, calls the running clock
// into view and ends once it answers, before it reads or writes anything.
// Each call is counted and each answered (semaphores): later starts at once
// are each answered, none waits in vain. A clock that has begun to close
// answers no more and lets the lock go once its settings are written: a
// start that came meanwhile waits for the lock (a few seconds at most) and
// then runs as any first start does, on the settings just written.
//
// The lock and its calls admit every start of the same user, with or
// without elevation: a clock started as administrator is still called into
// view by an ordinary start. Another user of the same session (Run as
// another user) is refused all of them: that start says so and ends.
#pragma once

#include <windows.h>

#include <string>

#include "win32/FinalPath.h"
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
        decltype(&::CreateSemaphoreW) createSemaphore = &::CreateSemaphoreW;
        decltype(&::OpenSemaphoreW) openSemaphore = &::OpenSemaphoreW;
        win::FileIdCalls files;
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
    // Held, and every object of the lock refuses this start: a clock of
    // this settings file runs for another user of the session.
    bool HeldByAnotherUser() const noexcept { return refused_ && !call_ && !answer_; }

    // The name of the lock for the settings file at settingsPath.
    static std::wstring LockName(const std::wstring& settingsPath, const win::FileIdCalls& files = {});

    // A later start: calls the running clock into view and waits until it
    // answers or `wait` ms have passed (true: this start ends; a clock busy
    // in a menu or a system dialog answers once that ends), or until the
    // lock comes free because that clock has closed (false: this start now
    // holds the lock and runs).
    bool CallRunningClock(DWORD wait = kCallWait) noexcept;

    // The running clock: a semaphore, one count per later start's call;
    // null without a lock. The GUI thread's loop waits on it, taking one
    // call each time, and answers each.
    HANDLE CallSignal() const noexcept { return held_ ? call_.get() : nullptr; }
    // The running clock has come into view for one call.
    void Answer() noexcept;
    // The running clock has begun to close and took a call it will not
    // answer: the call is counted again, for the clock its caller becomes
    // once the lock is free (another start waiting then is answered by it).
    void PutBackCall() noexcept;
    // The running clock: an auto-reset event set by a later start that
    // could wait no longer (the clock busy in a menu or a system dialog),
    // to be shown once free; no answer is due. Null without a lock.
    HANDLE ShowSignal() const noexcept { return held_ ? show_.get() : nullptr; }
    // The clock is closing and its settings are written: it lets go of the
    // lock. On the thread that took it.
    void Leave() noexcept;

private:
    void TakeLock() noexcept;

    win::UniqueKernelHandle call_;    // a semaphore: one count per call not yet taken
    win::UniqueKernelHandle answer_;  // a semaphore: one count per answer not yet taken
    win::UniqueKernelHandle show_;    // auto-reset: show when free, no answer
    win::UniqueKernelHandle lock_;    // a mutex, owned by the running clock
    bool held_ = false;
    bool taken_ = false;
    bool refused_ = false;  // the lock exists and this start may not even wait for it
};

// Tells the user, in one message box, that the clock of this settings
// file's folder runs already for another user (HeldByAnotherUser).
void TellClockRunsForAnotherUser();

}  // namespace vesper
