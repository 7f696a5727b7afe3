#include "clockface/Frame.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"

namespace vesper {

namespace {

// Everything DrawDial reads, as raw bytes: the layer holding a dial drawn
// from the same key holds the same pixels. Colours count as the canvas draws
// them, so a system colour changed by the user redraws the dial. The key
// lives on the stack, so a frame whose dial is unchanged allocates nothing.
class DialKey {
public:
    DialKey(const Canvas& canvas, const ClockState& state, const DialGeometry& geometry, int dayOfMonth) {
        const bool corrected = state.SecOffset != 0 || state.MinOffset != 0 || state.HourOffset != 0;
        Add(canvas.ToRGB(state.FaceColor));
        Add(canvas.ToRGB(DrawnHandColor(canvas, state.HandColor)));
        Add(canvas.ToRGB(corrected ? state.OffsetDateColor : state.FaceColor));
        Add(state.FaceRect);
        Add(geometry.TickPoints);
        Add(geometry.Dpi);
        Add(dayOfMonth);
    }
    std::string_view View() const noexcept { return {bytes_.data(), size_}; }

private:
    template <typename T>
    void Add(const T& value) noexcept {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(bytes_.data() + size_, &value, sizeof value);
        size_ += sizeof value;
    }

    std::array<char, 3 * sizeof(Color) + sizeof(Rect) + sizeof(DialGeometry::TickPoints) + 2 * sizeof(int)>
        bytes_{};
    std::size_t size_ = 0;
};

}  // namespace

bool DrawFrame(ClockState& state, WallClock& clock, LocalDateTime* read) {
    // After the close query has released the bitmap, a late request (the
    // colour command) must not draw on it.
    if (!state.FaceBitmap) return false;

    const LocalDateTime now = clock.Now();
    if (read) *read = now;
    const CorrectedTime shown = CorrectTime(now.hour, now.minute, now.second, state);
    AdvanceTenths(state, shown.Second);
    const DialGeometry geometry = ComputeDialGeometry(shown, state.TenthCount, state.DialCenter, state.Dpi);

    // The day is read afresh and never corrected: corrections move the hands only.
    const int dayOfMonth = clock.Now().day;
    const std::string day = DayText(dayOfMonth);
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
    Canvas& dial = layer->bitmap->GetCanvas();
    const DialKey key(dial, state, geometry, dayOfMonth);
    if (layer->contents != key.View()) {
        layer->contents.clear();  // stays empty if drawing fails midway
        DrawDial(dial, geometry, state, day);
        layer->contents.assign(key.View());
    }
    canvas.CopyRect(state.FaceRect, dial, state.FaceRect);
    canvas.SetBrushColor(DrawnHandColor(canvas, state.HandColor));  // as DrawDial leaves it
    canvas.SetBrushStyle(BrushStyle::Solid);
    DrawHands(canvas, geometry, state);
    return true;
}

}  // namespace vesper
