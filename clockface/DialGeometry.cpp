#include "clockface/DialGeometry.h"

#include <cfloat>
#include <cmath>

// Three tick marks and some hand positions sit on a half-pixel and are decided
// by the last bits of the arithmetic; the positions are those of the 80-bit
// extended type with the x87 sine and cosine.
static_assert(LDBL_MANT_DIG == 64, "the dial needs the 80-bit extended long double (x86 GCC or Clang)");
#if !(defined(__x86_64__) || defined(__i386__)) || !defined(__GNUC__)
#error "the dial geometry needs x86 extended precision with GCC-style inline assembly"
#endif

namespace vesper {

namespace {

using Extended = long double;

constexpr Extended Pi = 3.14159265358979323846264338327950288L;
constexpr Extended OneTenth = 0.1L;

// Forces the x87 unit to a 64-bit significand for the duration of a
// computation: a Windows thread may start with 53-bit precision control, which
// would silently round every step like a double.
class ExtendedPrecision {
public:
    ExtendedPrecision() noexcept {
        asm volatile("fnstcw %0" : "=m"(saved_));
        unsigned short wanted =
            static_cast<unsigned short>((saved_ & ~0x0C00u) | 0x0300u);  // PC=64, RC=nearest
        if (wanted != saved_) {
            asm volatile("fldcw %0" : : "m"(wanted));
            changed_ = true;
        }
    }
    ~ExtendedPrecision() {
        if (changed_) asm volatile("fldcw %0" : : "m"(saved_));
    }
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

private:
    unsigned short saved_ = 0;
    bool changed_ = false;
};

// The x87 instructions themselves, as the positions were laid out with them;
// libm's cosl may differ in the last bit, and the near-ties notice that.
Extended X87Cos(Extended x) noexcept {
    asm("fcos" : "+t"(x));
    return x;
}
Extended X87Sin(Extended x) noexcept {
    asm("fsin" : "+t"(x));
    return x;
}

// Round half to even, independent of the current rounding mode.
std::int32_t RoundHalfEven(Extended v) noexcept {
    Extended low = std::floor(v);
    Extended diff = v - low;  // exact: |v| is small
    auto n = static_cast<std::int32_t>(low);
    if (diff > 0.5L || (diff == 0.5L && (n & 1) != 0)) ++n;
    return n;
}

// Stores an extended result as a double; volatile keeps the compiler from
// carrying the wider value on.
double Store(Extended v) noexcept {
    volatile double d = static_cast<double>(v);
    return d;
}

Point DialPointExtended(double angle, Extended r, Point center) noexcept {
    Extended a = angle;
    Extended x = X87Cos(a) * r;
    Extended y = X87Sin(a) * r;
    return {center.x + RoundHalfEven(x), center.y - RoundHalfEven(y)};
}

using TickTable = std::array<Point, TickCount>;

// The offset of tick i from the centre, evaluated like every other point.
Point TickOffset(int i, Extended radius) noexcept {
    Extended turn = static_cast<Extended>(i) / 30.0L;
    double angle = Store((0.5L - turn) * Pi);
    return DialPointExtended(angle, radius, {0, 0});
}

// The designed dial: every tick evaluated on its own. Three of them sit on a
// half pixel and are decided by the last bits, which leaves the designed
// table a pixel short of symmetric; that table is kept as it is.
TickTable DesignedTicks() {
    ExtendedPrecision precision;
    TickTable d{};
    for (int i = 0; i < TickCount; ++i) d[static_cast<std::size_t>(i)] = TickOffset(i, TickRadius);
    return d;
}

// Any other scale: the first eighth of the circle (ticks 0 to 7) evaluated,
// the rest mirrored from it, so that the last bits of a near half pixel can
// never set one tick off its mirror images and the marks stay evenly spaced.
TickTable ScaledTicks(FaceScale scale) {
    ExtendedPrecision precision;
    const Extended radius = RadiusAt(TickRadius, scale);
    TickTable d{};
    auto at = [&d](int i) -> Point& { return d[static_cast<std::size_t>(i)]; };
    for (int i = 0; i <= 7; ++i) at(i) = TickOffset(i, radius);
    for (int i = 8; i <= 15; ++i) at(i) = {-at(15 - i).y, -at(15 - i).x};        // across the 1:30 diagonal
    for (int i = 16; i <= 30; ++i) at(i) = {at(30 - i).x, -at(30 - i).y};        // across the 3-9 line
    for (int i = 31; i < TickCount; ++i) at(i) = {-at(60 - i).x, at(60 - i).y};  // across the 12-6 line
    return d;
}

}  // namespace

CorrectedTime CorrectTime(std::int32_t hour, std::int32_t minute, std::int32_t second,
                          const ClockState& state) {
    return {hour + state.HourOffset, minute + state.MinOffset, second + state.SecOffset};
}

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Milliseconds of corrected fields, no carry needed: each field counts as
// many as it says.
std::int64_t FieldsMs(std::int32_t hour, std::int32_t minute, std::int32_t second) noexcept {
    return ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1000;
}

// A difference of two such times as the shorter way round the day: the PC's
// midnight moves every corrected field back by a whole day, which is a step
// of a tenth, not of a day.
std::int64_t AroundTheDay(std::int64_t ms) noexcept {
    ms %= kMsPerDay;
    if (ms >= kMsPerDay / 2) ms -= kMsPerDay;
    if (ms < -kMsPerDay / 2) ms += kMsPerDay;
    return ms;
}

}  // namespace

CorrectedTime AdvanceTenths(ClockState& state, const CorrectedTime& shown, int millisecond,
                            std::int64_t utc) {
    const std::int32_t step = state.TenthStep > 0 ? state.TenthStep : 1;
    const std::int32_t tenth = millisecond / 100 / step * step;
    const std::int64_t shownMs = FieldsMs(shown.Hour, shown.Minute, shown.Second) + millisecond;
    bool hold = false;
    if (state.LastSecond != -999) {
        const std::int64_t drawnMs =
            FieldsMs(state.LastHour, state.LastMinute, state.LastSecond) + state.TenthCount * 100;
        const std::int64_t placeMs = shownMs - millisecond + tenth * 100;
        if (AroundTheDay(placeMs - drawnMs) < 0) {
            // Behind the hand. How far the shown clock moved back since the
            // last frame: what it read then, plus the PC's time run since,
            // against what it reads now. Without the PC's time (a test's
            // clock, a PC clock set back) the time run counts as none.
            const std::int64_t ran = utc != 0 && state.LastReadUtc != 0 && utc > state.LastReadUtc
                                         ? (utc - state.LastReadUtc) / 10'000
                                         : 0;
            hold = AroundTheDay(state.LastShownMs + ran - shownMs) < 1000;
        }
    }
    state.LastShownMs = shownMs;
    state.LastReadUtc = utc;
    if (hold) return {state.LastHour, state.LastMinute, state.LastSecond};
    state.LastHour = shown.Hour;
    state.LastMinute = shown.Minute;
    state.LastSecond = shown.Second;
    state.TenthCount = tenth;
    return shown;
}

Point DialPoint(double angle, int radius, Point center) {
    ExtendedPrecision precision;
    return DialPointExtended(angle, radius, center);
}

long double RadiusAt(int designed, FaceScale scale) {
    ExtendedPrecision precision;
    // The product is an exact integer; the one division rounds it once.
    const Extended r = static_cast<Extended>(designed) * static_cast<Extended>(scale.Numerator()) /
                       static_cast<Extended>(FaceScale::Denominator);
    return r;
}

std::array<Point, TickCount> TickOffsetsAt(FaceScale scale) {
    return scale.IsDesigned() ? DesignedTicks() : ScaledTicks(scale);
}

DialGeometry ComputeDialGeometry(const CorrectedTime& time, std::int32_t tenthCount, Point center,
                                 const FaceLayout& layout) {
    ExtendedPrecision precision;
    DialGeometry g;

    Extended tenths = static_cast<Extended>(tenthCount) * OneTenth;
    g.FracSecond = Store(tenths + static_cast<Extended>(time.Second));
    const Extended frac = g.FracSecond;

    for (int i = 0; i < TickCount; ++i) {
        const Point d = layout.TickOffsets[static_cast<std::size_t>(i)];
        // A block wider than two pixels grows about its point on both sides.
        const int shift = (layout.TickSize(i) - 1) / 2;
        g.TickPoints[static_cast<std::size_t>(i)] = {center.x + d.x - shift, center.y + d.y - shift};
    }

    Extended secondTurn = frac / 30.0L;
    g.SecondAngle = Store((0.5L - secondTurn) * Pi);
    g.SecondTailAngle = Store((1.5L - secondTurn) * Pi);

    Extended minutes = frac / 60.0L + static_cast<Extended>(time.Minute);
    g.MinuteAngle = Store((0.5L - minutes / 30.0L) * Pi);

    // One fold only: a corrected hour of 24 or more still points where
    // hour - 12 would, which the full circle makes the same place.
    std::int32_t h = time.Hour >= 12 ? time.Hour - 12 : time.Hour;
    Extended hours = static_cast<Extended>(time.Minute) / 60.0L + static_cast<Extended>(h);
    hours = hours + frac / 3600.0L;
    g.HourAngle = Store((0.5L - hours / 6.0L) * Pi);

    g.SecondTip = DialPointExtended(g.SecondAngle, layout.SecondRadius, center);
    g.SecondTail = DialPointExtended(g.SecondTailAngle, layout.SecondTailRadius, center);
    g.MinuteTip = DialPointExtended(g.MinuteAngle, layout.MinuteRadius, center);
    g.HourTip = DialPointExtended(g.HourAngle, layout.HourRadius, center);
    return g;
}

}  // namespace vesper
