#include "clockface/FaceLayout.h"

#include <algorithm>

#include "clockface/ClockState.h"
#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"

namespace vesper {

FaceLayout FaceLayoutAt(FaceScale scale) {
    auto at = [scale](Point p) { return Point{scale.Length(p.x), scale.Length(p.y)}; };
    FaceLayout l;
    l.Scale = scale;

    const int face = scale.Length(210);
    // The disc is centred on the corner below and right of the dial's centre
    // pixel, (52, 52) at 96 DPI, round which the five-minute marks lie.
    const int middle = scale.Length(52);
    const int half = scale.Length(50);
    l.FaceRect = Rect{0, 0, face, face};
    l.DialCenter = Point{middle - 1, middle - 1};
    l.ImageSize = scale.Length(150);
    l.WindowSize = scale.Length(125);
    l.Disc = Rect{middle - half, middle - half, middle + half, middle + half};

    l.NumeralHeight = scale.Length(NumeralFontHeight);
    for (std::size_t i = 0; i < Numerals.size(); ++i) l.NumeralAt[i] = at(Numerals[i].at);
    const Point boxTopLeft = at({DateBoxRect.left, DateBoxRect.top});
    const Point boxBottomRight = at({DateBoxRect.right, DateBoxRect.bottom});
    l.DateBox = Rect{boxTopLeft.x, boxTopLeft.y, boxBottomRight.x, boxBottomRight.y};
    l.BevelEdge = scale.Width(1);
    // The day's cell ends where the light edge's gap ends, as at 96 DPI,
    // even where rounding would make it a pixel taller.
    l.DayHeight = std::min(scale.Length(DayFontHeight), l.DateBox.bottom + l.BevelEdge - l.DateBox.top);
    l.DayAt = at(DayTextOrigin);
    l.TickOffsets = TickOffsetsAt(scale);
    l.FiveMinuteTick = scale.Width(2);
    l.MinuteTick = scale.Width(1);

    l.SecondRadius = RadiusAt(SecondRadius, scale);
    l.SecondTailRadius = RadiusAt(SecondTailRadius, scale);
    l.MinuteRadius = RadiusAt(MinuteRadius, scale);
    l.HourRadius = RadiusAt(HourRadius, scale);
    l.HourPen = scale.Width(HourPenWidth);
    l.MinutePen = scale.Width(MinutePenWidth);
    l.SecondPen = scale.Width(SecondPenWidth);
    l.HubRadius = scale.Length(HubRadius);
    return l;
}

const FaceLayout& DesignedLayout() {
    static const FaceLayout designed = FaceLayoutAt(FaceScale{});
    return designed;
}

bool SetFaceScale(ClockState& state, std::int32_t monitorDpi, std::int32_t faceSize) {
    state.MonitorDpi = monitorDpi;
    state.FaceSize = faceSize;
    const FaceScale scale = FaceScaleOf(state);
    if (scale == state.Layout.Scale) return false;
    state.Layout = FaceLayoutAt(scale);
    return true;
}

}  // namespace vesper
