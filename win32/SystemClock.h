// The Windows local time as the clock face reads it: one reading of the
// precise system time (UTC), and the local fields made from that very
// reading, so that the face's shift, taken at the UTC time, and the fields
// it moves agree.
#pragma once

#include <windows.h>

#include "clockface/Frame.h"

namespace vesper::win {

// The calls a reading makes, so that a test can have the ones only Windows
// can fail fail.
struct SystemClockCalls {
    // GetSystemTimePreciseAsFileTime (Windows 8 and later); null: the
    // system time as of the last tick (GetSystemTimeAsFileTime).
    VOID(WINAPI* preciseTime)(LPFILETIME) = nullptr;
    BOOL(WINAPI* toLocal)(const FILETIME*, LPFILETIME) = ::FileTimeToLocalFileTime;
    BOOL(WINAPI* toFields)(const FILETIME*, LPSYSTEMTIME) = ::FileTimeToSystemTime;
};

// The calls of this Windows.
SystemClockCalls SystemCalls() noexcept;

class SystemClock : public WallClock {
public:
    SystemClock() noexcept : calls_(SystemCalls()) {}
    explicit SystemClock(const SystemClockCalls& calls) noexcept : calls_(calls) {}
    LocalDateTime Now() override;

private:
    SystemClockCalls calls_;
};

}  // namespace vesper::win
