// The clock state as the main window leaves it after start-up, for the tests
// and benchmarks that draw the face: white face and colour key, red date box, the 210-pixel
// face bitmap's rectangle, the dial centre and the tenths about to restart.
#pragma once

#include "clockface/ClockState.h"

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

}  // namespace vesper::testing
