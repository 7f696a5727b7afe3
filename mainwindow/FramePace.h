// When the next frame starts. The second hand moves in tenths counted frame
// by frame, so every second needs exactly ten frames, one in each tenth of
// the wall clock. A fixed 100 ms timer does not give that on Windows: it
// fires on the system tick (15.625 ms by default), about every 109 ms, so
// the count reaches only .8 and the hand jumps at every second. Instead each
// frame sets the timer afresh for the time left to the next tenth of the
// wall clock, plus a little, so that the next frame starts just after that
// boundary, whatever the tick. The system's timer resolution stays as it is.
#pragma once

namespace vesper {

// A frame period: one tenth of a second.
inline constexpr int FramePeriodMs = 100;
// How long after a boundary the next frame is asked for: a timer that fires
// a little early (the wall clock slewed) still lands in the new tenth.
inline constexpr int FrameMarginMs = 2;

// The delay in milliseconds from a moment `millisecond` into the wall
// clock's second (any value; taken modulo the period) to just after the next
// tenth: from FrameMarginMs + 1 to FramePeriodMs + FrameMarginMs.
unsigned NextFrameDelay(int millisecond) noexcept;

}  // namespace vesper
