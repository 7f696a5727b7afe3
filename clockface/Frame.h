// One frame of the clock up to the finished picture in FaceBitmap.
#pragma once

#include "clockface/ClockState.h"

namespace vesper {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The source of local time; the Windows build reads the system clock, tests
// hand in fixed times.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() = 0;
};

// Reads the clock, applies the corrections, advances the tenths, computes the
// geometry and draws the face on FaceBitmap's canvas. The day shown comes from
// a clock reading of its own and is never corrected. Returns false, drawing
// nothing and leaving the tenths alone, when FaceBitmap has been released.
// `read`, when given, receives the time the frame read (uncorrected), from
// which the next frame is paced.
bool DrawFrame(ClockState& state, WallClock& clock, LocalDateTime* read = nullptr);

}  // namespace vesper
