// The second hand follows the shown clock: the tenth drawn is the tenth of
// the shifted, corrected time at each frame, whatever the frames' phase or
// number; a shown clock that moves back by less than a second holds the
// hands (never an earlier tenth, never a second twice, for no longer than
// it moved back); forward, or back a second or more, the hands step.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clockface/ClockState.h"
#include "clockface/DialGeometry.h"
#include "clockface/Frame.h"
#include "tests/support/clockface_recording_canvas.h"
#include "tests/support/clockface_started_state.h"

namespace vesper {
namespace {

using testing::RecordingBitmap;
using testing::StartedState;

constexpr std::int64_t kTicksPerMs = 10'000;
constexpr std::int64_t kDayMs = 86'400'000;

// 2026-12-05 00:00:00 local, nine hours ahead of UTC, as 100 ns ticks since 1601.
constexpr std::int64_t kMidnightUtc = 134'409'024'000'000'000 - 9 * 3'600 * 10'000'000LL;
constexpr LocalDateTime kMidnight{2026, 12, 5, 0, 0, 0, 0};

// The PC's clock: the local fields made from its UTC time, as the Windows
// clock makes them.
class PcClock : public WallClock {
public:
    std::int64_t utc = kMidnightUtc;
    LocalDateTime Now() override {
        LocalDateTime t = ShiftLocalTime(kMidnight, utc - kMidnightUtc);
        t.utc = utc;
        return t;
    }
    void AtMs(std::int64_t msSinceMidnight) { utc = kMidnightUtc + msSinceMidnight * kTicksPerMs; }
};

std::int64_t Ms(const CorrectedTime& t) {
    return ((std::int64_t{t.Hour} * 60 + t.Minute) * 60 + t.Second) * 1000;
}

// One frame drawn through DrawFrame: the place the hands were drawn at, and
// the shown clock's own time then (both in milliseconds of the corrected
// fields).
struct Drawn {
    std::int64_t place;  // the drawn second and tenth
    std::int64_t shown;  // the shifted, corrected time to the millisecond
};

class Face {
public:
    Face() : state_(StartedState()) { bitmap_ = Attach(); }
    ClockState& State() { return state_; }
    PcClock clock;

    Drawn Frame() {
        bitmap_->canvas.log.clear();
        FrameReading r;
        EXPECT_TRUE(DrawFrame(state_, clock, &r));
        EXPECT_EQ(r.tenths, state_.TenthCount);
        return {Ms(r.shown) + r.tenths * 100LL,
                Ms(CorrectTime(r.shifted.hour, r.shifted.minute, r.shifted.second, state_)) +
                    r.shifted.millisecond};
    }

private:
    RecordingBitmap* Attach() {
        auto b = std::make_unique<RecordingBitmap>();
        RecordingBitmap* raw = b.get();
        state_.FaceBitmap = std::move(b);
        return raw;
    }
    ClockState state_;
    RecordingBitmap* bitmap_;
};

// The frames land at every phase of the second, on the timer's tenths or
// anywhere: the hand shows the tenth the shown clock is in.
TEST(SecondHand, ShowsTheTenthOfTheShownMillisecondAtEveryPhase) {
    struct Case {
        const char* name;
        std::int64_t offsetTicks;  // the shift, beyond the corrections
        int secOffset;
        int stepMs;  // frames this far apart
    };
    const Case cases[] = {
        {"no shift, frames 100 ms apart", 0, 0, 100},
        {"0.45 s ahead, corrected -7 s", 4'500'000, -7, 100},
        {"0.3721 s behind", -3'721'000, 0, 100},
        {"frames 37 ms apart", 1'234'567, 3, 37},
        {"frames 109 ms apart, as a coarse tick gives", -999'999, 0, 109},
        {"frames 250 ms apart", 0, 59, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int phase = 0; phase < 1000; phase += 7) {
            Face face;
            face.State().Shift.Offset = c.offsetTicks;
            face.State().SecOffset = c.secOffset;
            for (int i = 0; i < 25; ++i) {
                face.clock.AtMs(10 * 3'600'000LL + phase + i * c.stepMs);
                const Drawn d = face.Frame();
                ASSERT_EQ(d.place, d.shown / 100 * 100) << "phase " << phase << ", frame " << i;
            }
        }
    }
}

// An answer moves the shown clock at some moment of its second. Run the
// frames 100 ms apart across it and check every frame.
struct ChangeRun {
    bool earlierDrawn = false;   // a frame drew a place before the previous frame's
    bool secondTwice = false;    // a second came back after a later one
    std::int64_t mostAhead = 0;  // how far the hand was ever ahead of the shown clock's tenth
    std::int64_t behind = 0;     // how far it was ever behind it (never: it draws the shown tenth or holds)
    std::int64_t lastHeldAfter = 0;  // from the change to the last frame that held
};

ChangeRun RunChange(std::int64_t changeMs, int changeAtMs, int framePhaseMs) {
    Face face;
    face.State().Shift.Offset = 2'000'000;  // an earlier answer: 0.2 s ahead
    const std::int64_t start = 10 * 3'600'000LL + 20'000 + framePhaseMs;
    const std::int64_t changeAt = 10 * 3'600'000LL + 23'000 + changeAtMs;
    ChangeRun run;
    std::int64_t lastPlace = -1;
    std::vector<std::int64_t> seconds;
    bool changed = false;
    for (std::int64_t at = start; at < start + 8'000; at += 100) {
        if (!changed && at >= changeAt) {
            face.State().Shift.Offset += changeMs * kTicksPerMs;
            changed = true;
        }
        face.clock.AtMs(at);
        const Drawn d = face.Frame();
        const std::int64_t tenth = d.shown / 100 * 100;
        if (lastPlace >= 0 && d.place < lastPlace) run.earlierDrawn = true;
        if (!seconds.empty() && d.place / 1000 != seconds.back()) {
            for (std::int64_t s : seconds)
                if (s == d.place / 1000) run.secondTwice = true;
        }
        seconds.push_back(d.place / 1000);
        run.mostAhead = std::max(run.mostAhead, d.place - tenth);
        run.behind = std::max(run.behind, tenth - d.place);
        if (d.place != tenth) run.lastHeldAfter = at - changeAt;
        lastPlace = d.place;
    }
    return run;
}

TEST(SecondHand, AShownClockMovedBackLessThanASecondHoldsTheHandsAtMostThatLong) {
    for (std::int64_t change : {-1, -4, -99, -100, -300, -650, -900, -999}) {
        for (int changeAt = 0; changeAt < 1000; changeAt += 50) {
            for (int phase : {0, 2, 37, 98}) {
                SCOPED_TRACE(::testing::Message()
                             << change << " ms at " << changeAt << " ms into the second, frames " << phase
                             << " ms into their tenth");
                const ChangeRun run = RunChange(change, changeAt, phase);
                EXPECT_FALSE(run.earlierDrawn);
                EXPECT_FALSE(run.secondTwice);
                EXPECT_EQ(run.behind, 0);
                // Held no further ahead than it moved back, and no longer.
                EXPECT_LE(run.mostAhead, -change);
                EXPECT_LT(run.lastHeldAfter, -change);
            }
        }
    }
}

TEST(SecondHand, ForwardTheHandsStepAndBackASecondOrMoreTheyStepToo) {
    struct Case {
        std::int64_t change;
        bool goesBack;  // a step back: the only way an earlier place is drawn
    };
    for (const Case c : {Case{50, false}, Case{1, false}, Case{999, false}, Case{2'000, false},
                         Case{-1'000, true}, Case{-1'200, true}, Case{-2'500, true}}) {
        for (int changeAt = 0; changeAt < 1000; changeAt += 50) {
            for (int phase : {0, 2, 61}) {
                SCOPED_TRACE(::testing::Message()
                             << c.change << " ms at " << changeAt << " ms, frames at " << phase);
                const ChangeRun run = RunChange(c.change, changeAt, phase);
                EXPECT_EQ(run.earlierDrawn, c.goesBack);
                // Never held: every frame draws the shown clock's tenth.
                EXPECT_EQ(run.mostAhead, 0);
                EXPECT_EQ(run.behind, 0);
            }
        }
    }
}

// At start, and after a change by hand or a new day, the hands go where the
// shown clock is at once: never most of a second behind it.
TEST(SecondHand, TheFirstFrameAndEveryStepDrawTheShownTenth) {
    for (int ms : {0, 99, 100, 550, 901, 999}) {
        Face face;
        face.State().Shift.Offset = 4'990'000;
        face.clock.AtMs(10 * 3'600'000LL + 30'000 + ms);
        const Drawn d = face.Frame();
        EXPECT_EQ(d.place, d.shown / 100 * 100) << ms;
    }
    // 23:59:59.95 to 00:00:00.05 is a tenth later, not a day earlier.
    Face face;
    face.clock.AtMs(kDayMs - 50);
    const Drawn before = face.Frame();
    face.clock.AtMs(kDayMs + 50);
    const Drawn after = face.Frame();
    EXPECT_EQ(before.place, kDayMs - 100);
    EXPECT_EQ(after.place, 0);
    // A correction one second back is a step back: the hand goes there.
    face.clock.AtMs(kDayMs + 150);
    ASSERT_EQ(face.Frame().place, 100);
    face.State().SecOffset = -1;
    face.clock.AtMs(kDayMs + 250);
    EXPECT_EQ(face.Frame().place, -800);
}

// The colour command draws a frame between the timer's: it draws the same
// tenth as the timer's frame, not one more, and a held hand stays held.
TEST(SecondHand, AFrameBetweenTheTimersDoesNotMoveTheHand) {
    Face face;
    face.clock.AtMs(10 * 3'600'000LL + 40'302);
    const Drawn timer = face.Frame();
    face.clock.AtMs(10 * 3'600'000LL + 40'310);
    EXPECT_EQ(face.Frame().place, timer.place);
    face.clock.AtMs(10 * 3'600'000LL + 40'310);
    EXPECT_EQ(face.Frame().place, timer.place);
    face.State().Shift.Offset -= 50 * kTicksPerMs;  // back 50 ms: 40.260, held at 40.3
    face.clock.AtMs(10 * 3'600'000LL + 40'312);
    EXPECT_EQ(face.Frame().place, timer.place);
    face.clock.AtMs(10 * 3'600'000LL + 40'313);
    EXPECT_EQ(face.Frame().place, timer.place);
    face.clock.AtMs(10 * 3'600'000LL + 40'352);  // 40.302 shown: caught up
    EXPECT_EQ(face.Frame().place, timer.place);
    face.clock.AtMs(10 * 3'600'000LL + 40'452);
    EXPECT_EQ(face.Frame().place, timer.place + 100);
}

// Coming back in sight starts the tenths afresh: the hand goes where the
// shown clock is, even behind where it was drawn before.
TEST(SecondHand, StartingAfreshDrawsTheShownTenthEvenBehindTheLastOne) {
    Face face;
    face.clock.AtMs(10 * 3'600'000LL + 40'702);
    ASSERT_EQ(face.Frame().place, 10 * 3'600'000LL + 40'700);
    face.State().Shift.Offset = -5'000'000;
    face.clock.AtMs(10 * 3'600'000LL + 40'802);
    ASSERT_EQ(face.Frame().place, 10 * 3'600'000LL + 40'700);  // held
    face.State().LastSecond = -999;
    face.clock.AtMs(10 * 3'600'000LL + 40'902);
    EXPECT_EQ(face.Frame().place, 10 * 3'600'000LL + 40'400);
}

// The hands' step: every TenthStep tenths.
TEST(SecondHand, TheTenthIsTakenInStepsOfTenthStep) {
    struct Case {
        int step, ms, tenth;
    };
    for (const Case c : {Case{1, 0, 0}, Case{1, 999, 9}, Case{2, 399, 2}, Case{2, 999, 8}, Case{5, 499, 0},
                         Case{5, 500, 5}, Case{0, 730, 7}}) {
        Face face;
        face.State().TenthStep = c.step;
        face.clock.AtMs(10 * 3'600'000LL + c.ms);
        face.Frame();
        EXPECT_EQ(face.State().TenthCount, c.tenth) << c.step << " " << c.ms;
    }
}

// The shift is taken at each reading's PC time: Offset + Rate * (utc -
// Reference), so a PC clock 500 ppm fast is kept true for hours.
TEST(FaceShift, TakenAtTheReadingsPcTime) {
    constexpr std::int64_t hour = 3'600LL * 10'000'000;
    const FaceShift learned{kMidnightUtc, -4'200'000, -0.0005};
    struct Case {
        std::int64_t at;  // PC time
        std::int64_t shift;
    };
    const Case cases[] = {
        {kMidnightUtc, -4'200'000},
        {kMidnightUtc + hour, -4'200'000 - 18'000'000},      // 1.8 s an hour
        {kMidnightUtc + 5 * hour, -4'200'000 - 90'000'000},  // 9 s in five
        {kMidnightUtc - hour, -4'200'000 + 18'000'000},      // before the reference
        {kMidnightUtc + 3, -4'200'000},                      // to the nearest tick
        {kMidnightUtc + 10'000, -4'200'000 - 5},
        {kMidnightUtc + 12'345, -4'200'000 - 6},
        {kMidnightUtc + 400LL * 365 * 24 * hour, -4'200'000 - 86'400LL * 10'000'000},  // bounded to a day
    };
    for (const Case& c : cases) EXPECT_EQ(ShiftAt(learned, c.at), c.shift) << (c.at - kMidnightUtc);
    EXPECT_EQ(ShiftAt({kMidnightUtc, 123, 0}, 0), 123);     // no rate: the offset, whatever the time
    EXPECT_EQ(ShiftAt({kMidnightUtc, 123, 5e-4}, 0), 123);  // no PC time: the offset alone
    EXPECT_EQ(ShiftAt({}, kMidnightUtc), 0);

    // Through the frame: 5 hours and 5 seconds after the reference the face
    // shows the PC's time minus 9.4225 s, carried into the minute and hour.
    Face face;
    face.State().Shift = learned;
    face.clock.AtMs(5 * 3'600'000LL + 5'000);
    FrameReading r;
    ASSERT_TRUE(DrawFrame(face.State(), face.clock, &r));
    EXPECT_EQ(r.read.hour, 5);
    EXPECT_EQ(r.read.second, 5);
    EXPECT_EQ(r.shifted.hour, 4);
    EXPECT_EQ(r.shifted.minute, 59);
    EXPECT_EQ(r.shifted.second, 55);
    EXPECT_EQ(r.shifted.millisecond, 577);

    // A reading that does not know its UTC time takes the offset alone,
    // not a rate times the whole time since 1601.
    testing::FixedClock fixed;
    fixed.now = {2026, 12, 5, 5, 0, 5, 0};
    ASSERT_TRUE(DrawFrame(face.State(), fixed, &r));
    EXPECT_EQ(r.shifted.minute, 0);
    EXPECT_EQ(r.shifted.second, 4);
    EXPECT_EQ(r.shifted.millisecond, 580);
}

// A learned rate moves the shown clock by a fraction of a millisecond a
// frame, back when the PC runs fast: the hand never draws an earlier tenth.
TEST(FaceShift, AFastPcsRateNeverDrawsAnEarlierTenth) {
    for (double rate : {-0.0005, -0.00005, 0.0005}) {
        Face face;
        face.State().Shift = {kMidnightUtc + 10LL * 3'600 * 10'000'000, 1'230'000, rate};
        std::int64_t last = -1;
        int held = 0;
        for (std::int64_t at = 10 * 3'600'000LL; at < 10 * 3'600'000LL + 120'000; at += 100) {
            face.clock.AtMs(at);
            const Drawn d = face.Frame();
            EXPECT_GE(d.place, last) << rate << " at " << at;
            held += d.place != d.shown / 100 * 100;
            last = d.place;
        }
        EXPECT_EQ(held, 0) << rate;  // the rate only slows the clock: nothing to hold
    }
}

}  // namespace
}  // namespace vesper
