// Time arithmetic and the positions of ticks and hands for one frame.
#pragma once

#include <array>
#include <cstdint>

#include "clockface/ClockState.h"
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

constexpr int TickCount = 60;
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
    std::array<Point, TickCount> TickPoints{};  // index 0 at twelve, clockwise
    Point SecondTip{};
    Point SecondTail{};
    Point MinuteTip{};
    Point HourTip{};
};

// Adds HourOffset, MinOffset and SecOffset to the local fields.
CorrectedTime CorrectTime(std::int32_t hour, std::int32_t minute, std::int32_t second,
                          const ClockState& state);

// Counts frames within one corrected second as tenths: a new second restarts
// at 0, each further frame adds TenthStep, and past 9 it wraps to 0. Runs
// exactly once per frame.
void AdvanceTenths(ClockState& state, std::int32_t second);

// Pure: the same inputs always give the same geometry.
DialGeometry ComputeDialGeometry(const CorrectedTime& time, std::int32_t tenthCount, Point center);

// (cx + round(cos a * r), cy - round(sin a * r)), ties to even, evaluated in
// extended precision on the stored double angle.
Point DialPoint(double angle, int radius, Point center);

}  // namespace vesper
