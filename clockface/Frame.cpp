#include "clockface/Frame.h"

#include <cstdint>
#include <string>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"

namespace vesper {

namespace {

// Everything DrawDial reads, as text: the layer holding a dial drawn from the
// same values holds the same pixels.
std::string DialContents(const ClockState& state, const DialGeometry& geometry, const std::string& day) {
    const bool corrected = state.SecOffset != 0 || state.MinOffset != 0 || state.HourOffset != 0;
    std::string text;
    text.reserve(64 + geometry.TickPoints.size() * 2 * sizeof(std::int32_t));
    auto add = [&text](std::int64_t v) { text.append(std::to_string(v)).push_back(' '); };
    add(state.FaceColor);
    add(state.HandColor);
    add(corrected ? state.OffsetDateColor : state.FaceColor);
    add(state.FaceRect.left);
    add(state.FaceRect.top);
    add(state.FaceRect.right);
    add(state.FaceRect.bottom);
    for (const Point& p : geometry.TickPoints) {
        add(p.x);
        add(p.y);
    }
    text.append(day);
    return text;
}

}  // namespace

bool DrawFrame(ClockState& state, WallClock& clock) {
    // After the close query has released the bitmap, a late request (the
    // colour command) must not draw on it.
    if (!state.FaceBitmap) return false;

    const LocalDateTime now = clock.Now();
    const CorrectedTime shown = CorrectTime(now.hour, now.minute, now.second, state);
    AdvanceTenths(state, shown.Second);
    const DialGeometry geometry = ComputeDialGeometry(shown, state.TenthCount, state.DialCenter);

    // The day is read afresh and never corrected: corrections move the hands only.
    const std::string day = DayText(clock.Now().day);
    Canvas& canvas = state.FaceBitmap->GetCanvas();
    BitmapLayer* layer = state.FaceBitmap->Layer();
    if (!layer || !layer->bitmap) {
        DrawFace(canvas, geometry, state, day);
        return true;
    }
    // The dial changes with a colour, a correction or the day only: keep it
    // drawn in the layer and copy it, then draw the hands over the copy. The
    // pixels are those of the whole drawing; only the text, the ticks and
    // most fills are not done again every tenth of a second.
    std::string contents = DialContents(state, geometry, day);
    if (layer->contents != contents) {
        layer->contents.clear();  // stays empty if drawing fails midway
        DrawDial(layer->bitmap->GetCanvas(), geometry, state, day);
        layer->contents = std::move(contents);
    }
    canvas.CopyRect(state.FaceRect, layer->bitmap->GetCanvas(), state.FaceRect);
    canvas.SetBrushColor(state.HandColor);  // as DrawDial leaves it
    canvas.SetBrushStyle(BrushStyle::Solid);
    DrawHands(canvas, geometry, state);
    return true;
}

}  // namespace vesper
