// The date box turns red while any correction is set, and only then: a time
// server's shift alone is not a correction the user made.
#include <gtest/gtest.h>

#include "clockface/FaceRenderer.h"

namespace vesper {
namespace {

TEST(DateBoxColor, RedWhileAnyCorrectionIsSet) {
    struct Case {
        int seconds, minutes, hours;
        std::int64_t rest;
        bool red;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false},  {1, 0, 0, 0, true},     {0, -59, 0, 0, true},
        {0, 0, 59, 0, true},  {-1, 1, -1, 0, true},   {0, 0, 0, 4'500'000, false},
    };
    for (const Case& c : cases) {
        ClockState state;
        state.FaceColor = 0xFFFFFF;
        state.OffsetDateColor = clRed;
        state.SecOffset = c.seconds;
        state.MinOffset = c.minutes;
        state.HourOffset = c.hours;
        state.Shift = {0, c.rest, c.rest != 0 ? 0.0005 : 0};
        EXPECT_EQ(DateBoxColor(state), c.red ? clRed : Color{0xFFFFFF})
            << c.seconds << " " << c.minutes << " " << c.hours << " " << c.rest;
    }
}

}  // namespace
}  // namespace vesper
