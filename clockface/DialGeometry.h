// Time arithmetic and the positions of ticks and hands for one frame.
#pragma once

#include <array>
#include <cstdint>

#include "clockface/ClockState.h"
#include "clockface/FaceLayout.h"
#include "clockface/Geometry.h"

namespace vesper {

// Local time plus the corrections, field by field: no carry and no
// normalisation, so Hour runs -59..82 and Minute/Second -59..118.
struct CorrectedTime {
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
    friend constexpr bool operator==(const CorrectedTime&, const CorrectedTime&) = default;
};

constexpr int TickRadius = 47;
constexpr int SecondRadius = 43;
constexpr int SecondTailRadius = 15;
constexpr int MinuteRadius = 40;
constexpr int HourRadius = 27;

// One frame's angles (radians, 0 at three o'clock, anticlockwise) and pixel
// end points. Recomputed every frame; nothing of it carries over.
struct DialGeometry {
    double FracSecond = 0;
    double SecondAngle = 0;
    double SecondTailAngle = 0;
    double MinuteAngle = 0;
    double HourAngle = 0;
    std::array<Point, TickCount> TickPoints{};  // top-left of each block, 0 at twelve, clockwise
    Point SecondTip{};
    Point SecondTail{};
    Point MinuteTip{};
    Point HourTip{};
};

// Adds HourOffset, MinOffset and SecOffset to the local fields.
CorrectedTime CorrectTime(std::int32_t hour, std::int32_t minute, std::int32_t second,
                          const ClockState& state);

// Where the hands go for a frame that reads the shown clock at `shown` and
// `millisecond` (the shifted clock's; the corrections are whole seconds),
// with the PC's clock at `utc` (100 ns ticks; 0: not known). The second hand
// takes the tenth of the shown millisecond (in steps of TenthStep), so
// frames drawn between the timer's, or a late timer, change nothing. A shown
// clock that moved back by less than a second (an answer, a nudged PC
// clock) holds the hands where the last frame drew them until it has caught
// up, which takes no longer than it moved back: no earlier tenth and no
// second is ever drawn twice. Forward, or back a second or more (a
// correction by hand, a new day), the hands go where the clock is. Records
// the place drawn in TenthCount and the Last fields, and returns its time.
CorrectedTime AdvanceTenths(ClockState& state, const CorrectedTime& shown, int millisecond,
                            std::int64_t utc = 0);

// Pure: the same inputs always give the same geometry. The ticks and radii
// are those of the layout (by default the designed face's).
DialGeometry ComputeDialGeometry(const CorrectedTime& time, std::int32_t tenthCount, Point center,
                                 const FaceLayout& layout = DesignedLayout());

// Each tick's point relative to the centre at a scale. The designed face
// evaluates every tick on its own (the table it was laid out with); any
// other scale evaluates the first eighth and mirrors it, so the marks stay
// evenly spaced. For the layout: it is made once per scale.
std::array<Point, TickCount> TickOffsetsAt(FaceScale scale);

// A radius of the designed dial at a scale, in extended precision: exact at
// the designed scale, so that the designed positions come out of the very
// same operations.
long double RadiusAt(int designed, FaceScale scale);

// (cx + round(cos a * r), cy - round(sin a * r)), ties to even, evaluated in
// extended precision on the stored double angle.
Point DialPoint(double angle, int radius, Point center);

}  // namespace vesper
