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

Point DialPointExtended(double angle, int radius, Point center) noexcept {
    Extended a = angle;
    Extended r = radius;
    Extended x = X87Cos(a) * r;
    Extended y = X87Sin(a) * r;
    return {center.x + RoundHalfEven(x), center.y - RoundHalfEven(y)};
}

// The tick marks never move: their offsets from the centre are evaluated once
// (the same way as every other point) and reused by each frame.
const std::array<Point, TickCount>& TickOffsets() {
    static const std::array<Point, TickCount> offsets = [] {
        ExtendedPrecision precision;
        std::array<Point, TickCount> d{};
        for (int i = 0; i < TickCount; ++i) {
            Extended turn = static_cast<Extended>(i) / 30.0L;
            double angle = Store((0.5L - turn) * Pi);
            d[static_cast<std::size_t>(i)] = DialPointExtended(angle, TickRadius, {0, 0});
        }
        return d;
    }();
    return offsets;
}

}  // namespace

CorrectedTime CorrectTime(std::int32_t hour, std::int32_t minute, std::int32_t second,
                          const ClockState& state) {
    return {hour + state.HourOffset, minute + state.MinOffset, second + state.SecOffset};
}

void AdvanceTenths(ClockState& state, std::int32_t second) {
    if (second != state.LastSecond) {
        state.LastSecond = second;
        state.TenthCount = 0;
        return;
    }
    state.TenthCount += state.TenthStep;
    if (state.TenthCount > 9) state.TenthCount = 0;
}

Point DialPoint(double angle, int radius, Point center) {
    ExtendedPrecision precision;
    return DialPointExtended(angle, radius, center);
}

DialGeometry ComputeDialGeometry(const CorrectedTime& time, std::int32_t tenthCount, Point center) {
    ExtendedPrecision precision;
    DialGeometry g;

    Extended tenths = static_cast<Extended>(tenthCount) * OneTenth;
    g.FracSecond = Store(tenths + static_cast<Extended>(time.Second));
    const Extended frac = g.FracSecond;

    const std::array<Point, TickCount>& ticks = TickOffsets();
    for (int i = 0; i < TickCount; ++i) {
        const Point d = ticks[static_cast<std::size_t>(i)];
        g.TickPoints[static_cast<std::size_t>(i)] = {center.x + d.x, center.y + d.y};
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

    g.SecondTip = DialPointExtended(g.SecondAngle, SecondRadius, center);
    g.SecondTail = DialPointExtended(g.SecondTailAngle, SecondTailRadius, center);
    g.MinuteTip = DialPointExtended(g.MinuteAngle, MinuteRadius, center);
    g.HourTip = DialPointExtended(g.HourAngle, HourRadius, center);
    return g;
}

}  // namespace vesper
