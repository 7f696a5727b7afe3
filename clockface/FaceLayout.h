// How large the face is drawn, and where each part of it goes at that size.
//
// The face is designed in pixels at 96 DPI and 100 %. Two things make it
// larger: the DPI of the monitor it is on, and the size the user chooses.
// Their product is the face's scale; a layout is made once for each scale,
// and every frame only reads it.
#pragma once

#include <array>
#include <cstdint>

#include "clockface/Geometry.h"

namespace vesper {

// The DPI and the size the face is designed at.
inline constexpr int DesignDpi = 96;
inline constexpr int DesignSize = 100;  // percent

// The range a hand-edited size may take.
inline constexpr int MinFaceSize = 50;
inline constexpr int MaxFaceSize = 400;

// A size the settings file gives: used as it stands within the range, else
// the designed 100 %.
constexpr std::int32_t UsableFaceSize(std::int32_t percent) noexcept {
    return percent >= MinFaceSize && percent <= MaxFaceSize ? percent : DesignSize;
}

constexpr int TickCount = 60;
constexpr int NumeralCount = 12;

// The face's scale: monitor DPI / 96 times size / 100, kept as the exact
// fraction (DPI x size) / 9600. Scales with the same product are the same
// face: 96 DPI at 200 % is the 192-DPI face to the pixel.
class FaceScale {
public:
    static constexpr std::int64_t Denominator = std::int64_t{DesignDpi} * DesignSize;

    constexpr FaceScale() noexcept = default;
    // A DPI or size of 0 or less (not read yet) counts as the designed one.
    constexpr FaceScale(int monitorDpi, int sizePercent) noexcept
        : numerator_(std::int64_t{monitorDpi > 0 ? monitorDpi : DesignDpi} *
                     (sizePercent > 0 ? sizePercent : DesignSize)) {}

    constexpr std::int64_t Numerator() const noexcept { return numerator_; }
    constexpr bool IsDesigned() const noexcept { return numerator_ == Denominator; }

    // A coordinate or length of the designed face at this scale, rounded
    // half away from zero: exactly the designed value at 96 DPI and 100 %.
    constexpr int Length(int designed) const noexcept {
        const std::int64_t n = std::int64_t{designed} * numerator_;
        return static_cast<int>(n >= 0 ? (n + Denominator / 2) / Denominator
                                       : -((-n + Denominator / 2) / Denominator));
    }
    // A pen or block size: scaled, and never thinner than one pixel.
    constexpr int Width(int designed) const noexcept {
        const int w = Length(designed);
        return w < 1 ? 1 : w;
    }

    friend constexpr bool operator==(const FaceScale&, const FaceScale&) = default;

private:
    std::int64_t numerator_ = Denominator;
};

// Everything of the face that depends on its scale and on nothing else: the
// window's make-up, and each length the drawing uses.
struct FaceLayout {
    FaceScale Scale;

    // The face bitmap's rectangle, the dial centre, the image and the
    // window's outer size, and the disc the window is clipped to, in image
    // coordinates.
    Rect FaceRect;
    Point DialCenter;
    int ImageSize = 0;
    int WindowSize = 0;
    Rect Disc;

    // The dial: numerals (top-left of each cell, "12" first, clockwise),
    // the date box with its bevel's edge width, the day's cell.
    int NumeralHeight = 0;
    std::array<Point, NumeralCount> NumeralAt{};
    Rect DateBox;
    int BevelEdge = 0;
    int DayHeight = 0;
    Point DayAt;
    // Each tick's point relative to the dial centre (0 at twelve, clockwise)
    // and the side of the five-minute and the other blocks.
    std::array<Point, TickCount> TickOffsets{};
    int FiveMinuteTick = 0;
    int MinuteTick = 0;

    // The hands: radii in pixels (not rounded), pen widths, the hub.
    long double SecondRadius = 0;
    long double SecondTailRadius = 0;
    long double MinuteRadius = 0;
    long double HourRadius = 0;
    int HourPen = 0;
    int MinutePen = 0;
    int SecondPen = 0;
    int HubRadius = 0;

    // The side of tick i's block.
    int TickSize(int i) const noexcept { return i % 5 == 0 ? FiveMinuteTick : MinuteTick; }
};

// The layout at a scale. It evaluates every tick, so it is made when the
// scale changes, not per frame.
FaceLayout FaceLayoutAt(FaceScale scale);

// The layout at 96 DPI and 100 %, made once.
const FaceLayout& DesignedLayout();

}  // namespace vesper
