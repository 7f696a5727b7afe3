// The clock state as the main window leaves it after start-up, for the tests
// and benchmarks that draw the face: white face and colour key, red date box, the 210-pixel
// face bitmap's rectangle, the dial centre and the tenths about to restart.
// And a wall clock that stands still.
#pragma once

#include "clockface/ClockState.h"
#include "clockface/Frame.h"

namespace vesper::testing {

inline ClockState StartedState(Color hand = clBlack) {
    ClockState s;
    s.HandColor = hand;
    s.FaceColor = clWhite;
    s.OffsetDateColor = clRed;
    s.KeyColor = clWhite;
    s.FaceRect = {0, 0, 210, 210};
    s.DialCenter = {51, 51};
    s.TenthStep = 1;
    s.TenthCount = 0;
    s.LastSecond = -999;
    return s;
}

// Reads `now` every time: 10:10:10 on 5 March 2024 unless a test sets it.
class FixedClock : public WallClock {
public:
    LocalDateTime now{2024, 3, 5, 10, 10, 10, 0};
    LocalDateTime Now() override { return now; }
};

}  // namespace vesper::testing
