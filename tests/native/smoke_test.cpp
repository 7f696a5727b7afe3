/*
 * Checks that a newly made ClockState has LastSecond at 0.
 */
#include <gtest/gtest.h>
#include "clockface/ClockState.h"
TEST(Smoke, StateStartsZero) { vesper::ClockState s; EXPECT_EQ(s.LastSecond, 0); }
