// One clock per settings file. The first start of a copy holds a lock named
// after its settings file's path; a later start with the same settings file
// finds it taken, asks the running clock to come into view and ends before
// it reads or writes anything. Copies in other folders have other settings
// files, other locks and clocks of their own.
#pragma once

#include <windows.h>

#include <string>

#include "win32/Handles.h"

namespace vesper {

class OneClock {
public:
    // Takes the lock of settingsPath, or finds it taken. If the lock cannot
    // be made at all the clock runs, as it did before there was one.
    explicit OneClock(const std::wstring& settingsPath);
    ~OneClock();
    OneClock(const OneClock&) = delete;
    OneClock& operator=(const OneClock&) = delete;

    // Whether another clock holds this settings file.
    bool Taken() const noexcept { return taken_; }

    // A later start: asks the running clock to come into view. The call
    // waits for the running clock if it is still starting.
    void CallRunningClock() noexcept;

    // The running clock: posts `message` to `target` for every later start,
    // also for one that came before this call, from a thread that only
    // waits; it ends with this object.
    void Listen(HWND target, UINT message);

private:
    static DWORD WINAPI Wait(void* self);

    win::UniqueKernelHandle call_;  // an auto-reset event, set by a later start
    win::UniqueKernelHandle lock_;  // held for the whole run
    win::UniqueKernelHandle stop_;
    win::UniqueKernelHandle thread_;
    HWND target_ = nullptr;
    UINT message_ = 0;
    bool taken_ = false;
};

}  // namespace vesper
