#include "clockface/FaceRenderer.h"

#include <algorithm>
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

// The date box's bevel: a dark edge just above and left of the box, and a
// light one a gap further below and right of it, as two triangles about the
// box (at 96 DPI (80,45) (64,45) (64,57) and (65,57) (80,57) (80,46)). The
// light edge is one step off white so the colour key leaves it visible. At a
// higher DPI each edge is as many one-pixel outlines side by side as the
// scale makes a pixel wide, and the gap as wide.
std::array<Point, 3> UpperLeftBevel(const Rect& box, int gap, int k) {
    return {{{box.right + gap, box.top - 1 - k},
             {box.left - 1 - k, box.top - 1 - k},
             {box.left - 1 - k, box.bottom + gap}}};
}
std::array<Point, 3> LowerRightBevel(const Rect& box, int gap, int k) {
    const int edge = gap + k;
    return {
        {{box.left, box.bottom + edge}, {box.right + edge, box.bottom + edge}, {box.right + edge, box.top}}};
}

constexpr int HourPenWidth = 3;
constexpr int MinutePenWidth = 2;
constexpr int SecondPenWidth = 1;
constexpr int HubRadius = 5;

// The designed 96-DPI layout above, at the DPI the geometry was computed for.
Point ScaledCorner(Point p, int dpi) {
    return {ScaleToDpi(p.x, dpi), ScaleToDpi(p.y, dpi)};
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

Color DrawnHandColor(const Canvas& canvas, Color handColor) {
    return canvas.ToRGB(handColor) == clWhite ? KeySafeWhite : handColor;
}

Color DateBoxColor(const ClockState& state) {
    const bool corrected = state.SecOffset != 0 || state.MinOffset != 0 || state.HourOffset != 0;
    return corrected ? state.OffsetDateColor : state.FaceColor;
}

void DrawDial(Canvas& canvas, const DialGeometry& geometry, const ClockState& state,
              std::string_view dayText) {
    const Color hand = DrawnHandColor(canvas, state.HandColor);
    // Every frame starts from a clean background, so nothing of the last one
    // survives.
    canvas.SetBrushColor(state.FaceColor);
    canvas.SetBrushStyle(BrushStyle::Solid);
    canvas.FillRect(state.FaceRect);

    // The solid face-coloured brush gives each numeral an opaque cell.
    const int dpi = geometry.Dpi;
    SetFaceFont(canvas, hand, ScaleToDpi(NumeralFontHeight, dpi));
    for (const Numeral& n : Numerals) {
        const Point at = ScaledCorner(n.at, dpi);
        canvas.TextAt(at.x, at.y, n.text);
    }

    canvas.SetBrushColor(DateBoxColor(state));
    canvas.SetBrushStyle(BrushStyle::Solid);
    const Point boxTopLeft = ScaledCorner({DateBoxRect.left, DateBoxRect.top}, dpi);
    const Point boxBottomRight = ScaledCorner({DateBoxRect.right, DateBoxRect.bottom}, dpi);
    const Rect box{boxTopLeft.x, boxTopLeft.y, boxBottomRight.x, boxBottomRight.y};
    canvas.FillRect(box);

    // Both triangles fill with the box colour; only their outlines show. The
    // outer outlines go first, so that the inner fills leave them be.
    const int edge = ScaleWidthToDpi(1, dpi);
    canvas.SetPenColor(clBlack);
    canvas.SetPenWidth(1);
    for (int k = edge - 1; k >= 0; --k) canvas.Polygon(UpperLeftBevel(box, edge, k));
    canvas.SetPenColor(KeySafeWhite);
    for (int k = edge - 1; k >= 0; --k) canvas.Polygon(LowerRightBevel(box, edge, k));

    // The day's cell ends where the light edge's gap ends, as at 96 DPI,
    // even where rounding would make it a pixel taller.
    SetFaceFont(canvas, hand,
                std::min(ScaleToDpi(DayFontHeight, dpi), box.bottom + edge - box.top));
    const Point dayAt = ScaledCorner(DayTextOrigin, dpi);
    canvas.TextAt(dayAt.x, dayAt.y, dayText);

    canvas.SetBrushColor(hand);
    canvas.SetBrushStyle(BrushStyle::Solid);
    for (int i = 0; i < TickCount; ++i) {
        const Point p = geometry.TickPoints[static_cast<std::size_t>(i)];
        const int size = TickSize(i, dpi);
        canvas.FillRect({p.x, p.y, p.x + size, p.y + size});
    }
}

void DrawHands(Canvas& canvas, const DialGeometry& geometry, const ClockState& state) {
    const Color hand = DrawnHandColor(canvas, state.HandColor);
    const Point c = state.DialCenter;
    const int dpi = geometry.Dpi;
    canvas.SetPenColor(hand);
    canvas.SetPenWidth(ScaleWidthToDpi(HourPenWidth, dpi));
    Line(canvas, c, geometry.HourTip);
    canvas.SetPenColor(hand);
    canvas.SetPenWidth(ScaleWidthToDpi(MinutePenWidth, dpi));
    Line(canvas, c, geometry.MinuteTip);
    canvas.SetPenColor(hand);
    canvas.SetPenWidth(ScaleWidthToDpi(SecondPenWidth, dpi));
    Line(canvas, geometry.SecondTip, geometry.SecondTail);

    canvas.SetBrushColor(hand);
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
