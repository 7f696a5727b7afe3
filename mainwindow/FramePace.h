// When the next frame starts. The second hand shows the tenth of the clock
// the face shows at each frame, so every second needs exactly ten frames,
// one in each of its tenths, or the hand skips one. A fixed 100 ms timer does
// not give that on Windows: it fires on the system tick (15.625 ms by
// default), about every 109 ms, so most seconds get nine frames and the
// hand jumps two tenths once in each. Instead each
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

// How far past the margin a frame may start and leave the timer running at
// one period, so that the next frame starts as far into its tenth: small, as
// on a coarse system tick a period runs a little long.
inline constexpr int FrameKeepMs = 4;

// After a frame that read the wall clock `millisecond` into its second, run
// by a tick of the frame timer firing every `runningMs` (0: a frame drawn
// outside a tick, whose timer may fire at any moment): what to set the timer
// to, or 0 to leave it running. Where timers fire on time (Wine, a raised timer
// resolution) the frames settle on one period and the timer is not set again
// (setting it is a round trip to Wine's server every frame); elsewhere this
// is NextFrameDelay.
unsigned NextFrameTimer(int millisecond, unsigned runningMs) noexcept;

}  // namespace vesper
