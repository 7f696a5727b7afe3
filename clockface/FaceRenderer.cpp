#include "clockface/FaceRenderer.h"

#include <array>
#include <cstdio>

namespace vesper {

namespace {

struct Numeral {
    std::string_view text;
    Point at;
};

// Placed by eye for the 16-pixel Gothic cell, "12" first and then clockwise.
constexpr std::array<Numeral, 12> Numerals{{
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

// The date box's bevel: a dark upper-left edge and a light lower-right one.
// The light edge is one step off white so the colour key leaves it visible.
constexpr std::array<Point, 3> UpperLeftBevel{{{80, 45}, {64, 45}, {64, 57}}};
constexpr std::array<Point, 3> LowerRightBevel{{{65, 57}, {80, 57}, {80, 46}}};

constexpr int HourPenWidth = 3;
constexpr int MinutePenWidth = 2;
constexpr int SecondPenWidth = 1;
constexpr int HubRadius = 5;

// The designed 96-DPI layout above, at the DPI the geometry was computed for.
Point ScaledCorner(Point p, int dpi) {
    return {ScaleToDpi(p.x, dpi), ScaleToDpi(p.y, dpi)};
}

// Bevel lines run through the middle of what their designed pixel grows into,
// so a wider pen still hugs the box.
template <std::size_t N>
std::array<Point, N> ScaledLine(const std::array<Point, N>& points, int dpi) {
    std::array<Point, N> scaled{};
    for (std::size_t i = 0; i < N; ++i)
        scaled[i] = {ScalePixelToDpi(points[i].x, dpi), ScalePixelToDpi(points[i].y, dpi)};
    return scaled;
}

void SetFaceFont(Canvas& canvas, Color color, int height) {
    canvas.SetFontColor(color);
    canvas.SetFontName(FaceFontName);
    canvas.SetFontHeight(height);
    canvas.SetFontStyle(fsBold);
}

void Line(Canvas& canvas, Point from, Point to) {
    const std::array<Point, 2> points{from, to};
    canvas.Polygon(points);
}

}  // namespace

void DrawFace(Canvas& canvas, const DialGeometry& geometry, const ClockState& state,
              std::string_view dayText) {
    DrawDial(canvas, geometry, state, dayText);
    DrawHands(canvas, geometry, state);
}

void DrawDial(Canvas& canvas, const DialGeometry& geometry, const ClockState& state,
              std::string_view dayText) {
    // Every frame starts from a clean background, so nothing of the last one
    // survives.
    canvas.SetBrushColor(state.FaceColor);
    canvas.SetBrushStyle(BrushStyle::Solid);
    canvas.FillRect(state.FaceRect);

    // The solid face-coloured brush gives each numeral an opaque cell.
    const int dpi = geometry.Dpi;
    SetFaceFont(canvas, state.HandColor, ScaleToDpi(NumeralFontHeight, dpi));
    for (const Numeral& n : Numerals) {
        const Point at = ScaledCorner(n.at, dpi);
        canvas.TextOut(at.x, at.y, n.text);
    }

    // A red date box tells the user that the hands show a corrected time.
    const bool corrected = state.SecOffset != 0 || state.MinOffset != 0 || state.HourOffset != 0;
    canvas.SetBrushColor(corrected ? state.OffsetDateColor : state.FaceColor);
    canvas.SetBrushStyle(BrushStyle::Solid);
    const Point boxTopLeft = ScaledCorner({DateBoxRect.left, DateBoxRect.top}, dpi);
    const Point boxBottomRight = ScaledCorner({DateBoxRect.right, DateBoxRect.bottom}, dpi);
    canvas.FillRect({boxTopLeft.x, boxTopLeft.y, boxBottomRight.x, boxBottomRight.y});

    // Both triangles fill with the box colour; only their outlines show.
    canvas.SetPenColor(clBlack);
    canvas.SetPenWidth(ScaleWidthToDpi(1, dpi));
    canvas.Polygon(ScaledLine(UpperLeftBevel, dpi));
    canvas.SetPenColor(KeySafeWhite);
    canvas.Polygon(ScaledLine(LowerRightBevel, dpi));

    SetFaceFont(canvas, state.HandColor, ScaleToDpi(DayFontHeight, dpi));
    const Point dayAt = ScaledCorner(DayTextOrigin, dpi);
    canvas.TextOut(dayAt.x, dayAt.y, dayText);

    canvas.SetBrushColor(state.HandColor);
    canvas.SetBrushStyle(BrushStyle::Solid);
    for (int i = 0; i < TickCount; ++i) {
        const Point p = geometry.TickPoints[static_cast<std::size_t>(i)];
        const int size = TickSize(i, dpi);
        canvas.FillRect({p.x, p.y, p.x + size, p.y + size});
    }
}

void DrawHands(Canvas& canvas, const DialGeometry& geometry, const ClockState& state) {
    const Point c = state.DialCenter;
    const int dpi = geometry.Dpi;
    canvas.SetPenColor(state.HandColor);
    canvas.SetPenWidth(ScaleWidthToDpi(HourPenWidth, dpi));
    Line(canvas, c, geometry.HourTip);
    canvas.SetPenColor(state.HandColor);
    canvas.SetPenWidth(ScaleWidthToDpi(MinutePenWidth, dpi));
    Line(canvas, c, geometry.MinuteTip);
    canvas.SetPenColor(state.HandColor);
    canvas.SetPenWidth(ScaleWidthToDpi(SecondPenWidth, dpi));
    Line(canvas, geometry.SecondTip, geometry.SecondTail);

    canvas.SetBrushColor(state.HandColor);
    canvas.SetBrushStyle(BrushStyle::Solid);
    const int hub = ScaleToDpi(HubRadius, dpi);
    canvas.Ellipse(c.x - hub, c.y - hub, c.x + hub, c.y + hub);
}

std::string DayText(int dayOfMonth) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", dayOfMonth);
    return text;
}

}  // namespace vesper
