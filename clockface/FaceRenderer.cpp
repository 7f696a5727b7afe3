#include "clockface/FaceRenderer.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vesper {

namespace {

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
    const FaceLayout& layout = state.Layout;
    SetFaceFont(canvas, hand, layout.NumeralHeight);
    for (std::size_t i = 0; i < Numerals.size(); ++i) {
        const Point at = layout.NumeralAt[i];
        canvas.TextAt(at.x, at.y, Numerals[i].text);
    }

    canvas.SetBrushColor(DateBoxColor(state));
    canvas.SetBrushStyle(BrushStyle::Solid);
    const Rect box = layout.DateBox;
    canvas.FillRect(box);

    // Both triangles fill with the box colour; only their outlines show. The
    // outer outlines go first, so that the inner fills leave them be.
    const int edge = layout.BevelEdge;
    canvas.SetPenColor(clBlack);
    canvas.SetPenWidth(1);
    for (int k = edge - 1; k >= 0; --k) canvas.Polygon(UpperLeftBevel(box, edge, k));
    canvas.SetPenColor(KeySafeWhite);
    for (int k = edge - 1; k >= 0; --k) canvas.Polygon(LowerRightBevel(box, edge, k));

    SetFaceFont(canvas, hand, layout.DayHeight);
    canvas.TextAt(layout.DayAt.x, layout.DayAt.y, dayText);

    canvas.SetBrushColor(hand);
    canvas.SetBrushStyle(BrushStyle::Solid);
    for (int i = 0; i < TickCount; ++i) {
        const Point p = geometry.TickPoints[static_cast<std::size_t>(i)];
        const int size = layout.TickSize(i);
        canvas.FillRect({p.x, p.y, p.x + size, p.y + size});
    }
}

void DrawHands(Canvas& canvas, const DialGeometry& geometry, const ClockState& state) {
    const Color hand = DrawnHandColor(canvas, state.HandColor);
    const Point c = state.DialCenter;
    const FaceLayout& layout = state.Layout;
    canvas.SetPenColor(hand);
    canvas.SetPenWidth(layout.HourPen);
    Line(canvas, c, geometry.HourTip);
    canvas.SetPenColor(hand);
    canvas.SetPenWidth(layout.MinutePen);
    Line(canvas, c, geometry.MinuteTip);
    canvas.SetPenColor(hand);
    canvas.SetPenWidth(layout.SecondPen);
    Line(canvas, geometry.SecondTip, geometry.SecondTail);

    canvas.SetBrushColor(hand);
    canvas.SetBrushStyle(BrushStyle::Solid);
    const int hub = layout.HubRadius;
    canvas.Ellipse(c.x - hub, c.y - hub, c.x + hub, c.y + hub);
}

std::string DayText(int dayOfMonth) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", dayOfMonth);
    return text;
}

}  // namespace vesper
