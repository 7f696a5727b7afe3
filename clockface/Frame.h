// One frame of the clock up to the finished picture in FaceBitmap.
#pragma once

#include <cstdint>

#include "clockface/ClockState.h"
#include "clockface/DialGeometry.h"

namespace vesper {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    // The PC's UTC time of the reading, 100 ns ticks since 1601: the time
    // the face's shift is taken at. 0: not known (a test's clock); the
    // shift then takes its offset alone.
    std::int64_t utc = 0;
};

// The source of local time; the Windows build reads the system clock, tests
// hand in fixed times.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() = 0;
};

// The time `t` moved by `shift` 100 ns ticks, carried into the seconds,
// minutes, hours and the date (10:07:40.700 + 0.4 s is 10:07:41.100); the
// millisecond is rounded down. No shift returns `t` as it is.
LocalDateTime ShiftLocalTime(const LocalDateTime& t, std::int64_t shift) noexcept;

// What one frame read and drew.
struct FrameReading {
    LocalDateTime read;       // the PC's local time
    LocalDateTime shifted;    // read + the shift at read.utc: the clock the frames are paced on
    CorrectedTime shown;      // the shifted time plus the corrections, as drawn (held, after a step back)
    std::int32_t tenths = 0;  // the second hand's tenth, as drawn
};

// What the clock shows now, from one reading: the PC's time moved by the
// shift at its PC time, with the corrections (tenths neither advanced nor
// held: that is the frame's). The frame and everything that tells the shown
// time in words start from it.
FrameReading ReadShownTime(const ClockState& state, WallClock& clock);

// Reads the clock, moves it by the shift at the reading's PC time, applies
// the corrections, places the hands (AdvanceTenths: the shown clock's tenth,
// held after a small step back), computes the geometry and draws the face on
// FaceBitmap's canvas. The day shown comes from a clock reading of its own
// and is never corrected. Returns false, drawing nothing and leaving the
// tenths alone, when FaceBitmap has been released. `reading`, when given,
// receives what the frame read and drew; the next frame is paced from it.
bool DrawFrame(ClockState& state, WallClock& clock, FrameReading* reading = nullptr);

}  // namespace vesper
