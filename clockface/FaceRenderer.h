// Drawing one frame of the face through a Canvas.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "clockface/Canvas.h"
#include "clockface/ClockState.h"
#include "clockface/DialGeometry.h"

namespace vesper {

// The designed face, at 96 DPI and 100 %; the drawing reads it at its scale
// from the clock state's layout (FaceLayoutAt).
// The face font; the Windows canvas falls back to an installed Japanese
// monospaced Gothic when this one is missing.
inline constexpr std::string_view FaceFontName = "ＭＳ ゴシック";
constexpr int NumeralFontHeight = 16;
constexpr int DayFontHeight = 11;
constexpr Rect DateBoxRect{65, 46, 79, 56};
constexpr Point DayTextOrigin{65, 46};
constexpr int HourPenWidth = 3;
constexpr int MinutePenWidth = 2;
constexpr int SecondPenWidth = 1;
constexpr int HubRadius = 5;

struct Numeral {
    std::string_view text;
    Point at;
};

// Placed by eye for the 16-pixel Gothic cell, "12" first and then clockwise.
inline constexpr std::array<Numeral, NumeralCount> Numerals{{
    {"12", {43, 7}},
    {"1", {67, 12}},
    {"2", {82, 26}},
    {"3", {85, 44}},
    {"4", {80, 63}},
    {"5", {66, 76}},
    {"6", {47, 81}},
    {"7", {30, 77}},
    {"8", {15, 64}},
    {"9", {9, 44}},
    {"10", {13, 27}},
    {"11", {26, 13}},
}};

// Background, numerals, date box with bevel and day, ticks, hands and hub,
// in that order, setting every pen, brush and font property it relies on.
// It is DrawDial followed by DrawHands. Both draw at the scale of the
// state's Layout, which the geometry must have been computed with.
void DrawFace(Canvas& canvas, const DialGeometry& geometry, const ClockState& state,
              std::string_view dayText);

// The part of the face that does not move: background, numerals, date box
// with bevel and day, ticks. It reads only the face, hand and date-box
// colours, whether a correction is set, FaceRect, the layout, the tick
// points and the day.
void DrawDial(Canvas& canvas, const DialGeometry& geometry, const ClockState& state,
              std::string_view dayText);

// Hands and hub. Sets every pen and brush property it relies on, except that
// it expects the brush DrawDial leaves (the hand colour, solid).
void DrawHands(Canvas& canvas, const DialGeometry& geometry, const ClockState& state);

// The colour of the numerals, day, ticks, hands and hub: HandColor, except
// that one which the canvas draws as pure white, the window's colour key (a
// hand-edited "Color" such as clWhite, clWindow on a white system or -1),
// is drawn one step darker, as the colour dialog stores white: keyed out,
// the face would vanish and every click fall through it.
Color DrawnHandColor(const Canvas& canvas, Color handColor);

// The date box's colour: OffsetDateColor (red) while any of the three
// corrections is set, telling the user the hands show a corrected time;
// else the face's own.
Color DateBoxColor(const ClockState& state);

// The day of the month as two digits, "01" to "31".
std::string DayText(int dayOfMonth);

}  // namespace vesper
