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
        Add(canvas.ToRGB(state.FaceColor));
        Add(canvas.ToRGB(DrawnHandColor(canvas, state.HandColor)));
        Add(canvas.ToRGB(DateBoxColor(state)));
        Add(state.FaceRect);
        Add(geometry.TickPoints);
        Add(state.Layout.Scale);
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

    std::array<char, 3 * sizeof(Color) + sizeof(Rect) + sizeof(DialGeometry::TickPoints) + sizeof(FaceScale) +
                         sizeof(int)>
        bytes_{};
    std::size_t size_ = 0;
};

constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) noexcept {
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

void CivilFromDays(std::int64_t z, LocalDateTime& t) noexcept {
    z += 719'468;
    const std::int64_t era = FloorDiv(z, 146'097);
    const std::int64_t doe = z - era * 146'097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
}

}  // namespace

LocalDateTime ShiftLocalTime(const LocalDateTime& t, std::int64_t shift) noexcept {
    if (shift == 0) return t;
    const std::int64_t ms = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond +
                            FloorDiv(shift, kTicksPerMillisecond);
    const std::int64_t days = FloorDiv(ms, kMillisecondsPerDay);
    const std::int64_t into = ms - days * kMillisecondsPerDay;
    LocalDateTime out = t;
    if (days != 0) CivilFromDays(DaysFromCivil(t.year, t.month, t.day) + days, out);
    out.hour = static_cast<int>(into / 3'600'000);
    out.minute = static_cast<int>(into / 60'000 % 60);
    out.second = static_cast<int>(into / 1000 % 60);
    out.millisecond = static_cast<int>(into % 1000);
    return out;
}

FrameReading ReadShownTime(const ClockState& state, WallClock& clock) {
    FrameReading r;
    r.read = clock.Now();
    // A time server's shift moves the clock before the corrections do, so
    // the second, the tenths and the pacing all follow the server.
    r.shifted = ShiftLocalTime(r.read, ShiftAt(state.Shift, r.read.utc));
    r.shown = CorrectTime(r.shifted.hour, r.shifted.minute, r.shifted.second, state);
    return r;
}

bool DrawFrame(ClockState& state, WallClock& clock, FrameReading* reading) {
    // After the close query has released the bitmap, a late request (the
    // colour command) must not draw on it.
    if (!state.FaceBitmap) return false;

    FrameReading r = ReadShownTime(state, clock);
    const CorrectedTime shown = AdvanceTenths(state, r.shown, r.shifted.millisecond, r.read.utc);
    r.shown = shown;
    r.tenths = state.TenthCount;
    if (reading) *reading = r;
    const DialGeometry geometry =
        ComputeDialGeometry(shown, state.TenthCount, state.DialCenter, state.Layout);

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
