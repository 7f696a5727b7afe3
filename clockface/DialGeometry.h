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

// The face is laid out in pixels at 96 DPI and drawn at its monitor's DPI with
// every length multiplied by Dpi / 96 before it is rounded, so that at 96
// nothing moves by a pixel.
constexpr int DesignDpi = 96;

// The face's DPI: what the window set, or the designed 96 while unset.
constexpr int FaceDpi(int dpi) noexcept {
    return dpi > 0 ? dpi : DesignDpi;
}

// A coordinate or length of the 96-DPI layout at dpi, rounded half away from
// zero: exactly the designed value at 96.
constexpr int ScaleToDpi(int length, int dpi) noexcept {
    const long long n = static_cast<long long>(length) * FaceDpi(dpi);
    return static_cast<int>(n >= 0 ? (n + DesignDpi / 2) / DesignDpi : -((-n + DesignDpi / 2) / DesignDpi));
}

// A pen or block size at dpi: scaled, and never thinner than one pixel.
constexpr int ScaleWidthToDpi(int width, int dpi) noexcept {
    const int w = ScaleToDpi(width, dpi);
    return w < 1 ? 1 : w;
}

// The side of tick i's square block: 2 pixels for the five-minute marks and 1
// for the others at 96 DPI, scaled.
constexpr int TickSize(int i, int dpi) noexcept {
    return ScaleWidthToDpi(i % 5 == 0 ? 2 : 1, dpi);
}

// Where the window puts the face at a DPI: the face bitmap's rectangle, the
// dial centre, the image and the window's outer size, and the disc the window
// is clipped to, in image coordinates.
struct FaceLayout {
    Rect FaceRect;
    Point DialCenter;
    int ImageSize = 0;
    int WindowSize = 0;
    Rect Disc;
};
FaceLayout FaceLayoutAt(int dpi) noexcept;

// One frame's angles (radians, 0 at three o'clock, anticlockwise) and pixel
// end points. Recomputed every frame; nothing of it carries over.
struct DialGeometry {
    double FracSecond = 0;
    double SecondAngle = 0;
    double SecondTailAngle = 0;
    double MinuteAngle = 0;
    double HourAngle = 0;
    std::int32_t Dpi = DesignDpi;               // the scale the points below were computed at
    std::array<Point, TickCount> TickPoints{};  // top-left of each block, 0 at twelve, clockwise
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

// Pure: the same inputs always give the same geometry. The radii are those
// of the 96-DPI dial times dpi / 96.
DialGeometry ComputeDialGeometry(const CorrectedTime& time, std::int32_t tenthCount, Point center,
                                 int dpi = DesignDpi);

// (cx + round(cos a * r), cy - round(sin a * r)), ties to even, evaluated in
// extended precision on the stored double angle.
Point DialPoint(double angle, int radius, Point center);

}  // namespace vesper
