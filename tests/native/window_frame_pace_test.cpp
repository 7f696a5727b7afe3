// The frames' pace on a simulated Windows timer: SetTimer fires only on the
// system tick (15.625 ms by default, never below 10 ms), the wall clock is
// read at each frame, and the timer is set again after each frame for the
// delay NextFrameDelay gives, or as NextFrameTimer says (which may leave it
// running: a periodic timer fires again a period after its last tick). Over a minute every second must get
// exactly ten frames, one in each tenth, so the tenths counter shows the wall clock's tenth, whatever the
// tick's phase against the wall clock's second and however long a frame takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "clockface/ClockState.h"
#include "clockface/DialGeometry.h"
#include "clockface/Frame.h"
#include "mainwindow/FramePace.h"

namespace vesper {
namespace {

// How the system counts the time that the frame reads and the timer waits
// from.
enum class Counting {
    Exact,   // both to the microsecond
    Coarse,  // both as of the last tick (GetLocalTime and the due time on Windows)
    Mixed,   // the wall clock exact, the due time from the last tick
};

struct Timing {
    std::int64_t tickUs;   // the system tick: the timer fires only on one
    std::int64_t phaseUs;  // the wall clock's time at tick 0, past whole seconds
    std::int64_t frameUs;  // how long a frame takes, from start to re-arming
    Counting counting;
};

// Seconds, tenths and starts below are those of the clock the face shows:
// the wall clock moved by a time server's shift (an offset and a rate).
struct PaceRun {
    std::map<std::int64_t, int> framesInSecond;  // shown second -> frames
    int wrongTenths = 0;                         // frames whose counter was not the shown clock's tenth
    int lateStarts = 0;                          // frames starting 20 ms or more after a shown tenth
    int frames = 0;
    int timersSet = 0;  // SetTimer calls after the first second
};

// What to set the timer to after a frame (0: leave it running), from the
// millisecond the frame read and the period of the tick that ran it (0 for
// the first frame, drawn outside a tick).
using PaceRule = unsigned (*)(int millisecond, unsigned runningMs);

unsigned DelayEveryFrame(int millisecond, unsigned) {
    return NextFrameDelay(millisecond);
}

const PaceRule kRules[] = {DelayEveryFrame, NextFrameTimer};

constexpr std::int64_t kUserTimerMinimumMs = 10;  // SetTimer's least delay

// Runs the clock for `seconds` on the simulated timer, with the face moved
// from the wall clock by `shift` (its reference: the wall clock's start), as
// the frame moves it.
PaceRun Simulate(const Timing& t, int seconds, PaceRule rule, FaceShift shift = {}) {
    PaceRun run;
    ClockState state;
    state.TenthStep = 1;
    state.TenthCount = 0;
    state.LastSecond = -999;
    auto wallUs = [&](std::int64_t at) { return at + t.phaseUs + 1'000'000LL * 3600; };
    // The wall clock as the PC's UTC time: a day after 1601 is as good as any.
    auto utcOf = [&](std::int64_t at) { return wallUs(at) * 10 + 864'000'000'000LL; };
    if (shift.Rate != 0) shift.Reference = utcOf(0);
    // The shown clock in microseconds, as the frame shifts it.
    auto shownUs = [&](std::int64_t at) { return wallUs(at) + ShiftAt(shift, utcOf(at)) / 10; };
    auto nextTickAtOrAfter = [&](std::int64_t at) { return (at + t.tickUs - 1) / t.tickUs * t.tickUs; };
    auto lastTick = [&](std::int64_t at) { return at / t.tickUs * t.tickUs; };
    std::int64_t now = t.tickUs * 3;  // the first frame, on a tick
    const std::int64_t end = now + 1'000'000LL * seconds;
    bool firstSecond = true;
    std::int64_t startSecond = -1;
    unsigned running = 0;  // the first frame is drawn outside a tick
    while (now < end) {
        // The frame: the wall clock read to the millisecond and shifted as
        // the frame does; the tenths.
        const std::int64_t read = t.counting == Counting::Coarse ? lastTick(now) : now;
        const std::int64_t readMs = wallUs(read) / 1000;
        const LocalDateTime shifted = ShiftLocalTime(
            {2024, 3, 5, static_cast<int>(readMs / 3'600'000 % 24), static_cast<int>(readMs / 60'000 % 60),
             static_cast<int>(readMs / 1000 % 60), static_cast<int>(readMs % 1000)},
            ShiftAt(shift, utcOf(read)));
        AdvanceTenths(state, {0, 0, shifted.second}, shifted.millisecond, utcOf(read));
        // The true shown clock, to the microsecond, counts the frame.
        const std::int64_t startUs = shownUs(now);
        const std::int64_t second = shownUs(read) / 1'000'000;
        const int tenth = static_cast<int>(shownUs(read) / 1000 % 1000 / 100);
        if (startSecond < 0) startSecond = second;
        firstSecond = second == startSecond;
        if (!firstSecond) {
            ++run.framesInSecond[second];
            ++run.frames;
            if (state.TenthCount != tenth) ++run.wrongTenths;
            if (startUs % 100'000 >= 20'000) ++run.lateStarts;
        }
        // The timer set again once the frame is done, for the delay from
        // the time the frame read; or left running, to fire a period after
        // this tick.
        const unsigned next = rule(shifted.millisecond, running);
        if (next == 0) {
            now = nextTickAtOrAfter(now + std::int64_t{running} * 1000);
            continue;
        }
        if (!firstSecond) ++run.timersSet;
        running = next;
        const std::int64_t armed = now + t.frameUs;
        std::int64_t delay = next;
        if (delay < kUserTimerMinimumMs) delay = kUserTimerMinimumMs;
        const std::int64_t from = t.counting == Counting::Exact ? armed : lastTick(armed);
        now = nextTickAtOrAfter(from + delay * 1000);
    }
    return run;
}

unsigned FixedInterval(int, unsigned) {
    return FramePeriodMs;
}

const Timing kTimings[] = {
    // The default tick at several phases of the wall clock.
    {15'625, 0, 150, Counting::Coarse},
    {15'625, 1'000, 150, Counting::Coarse},
    {15'625, 7'812, 150, Counting::Mixed},
    {15'625, 15'624, 150, Counting::Exact},
    {15'625, 99'999, 150, Counting::Mixed},
    {15'625, 500'003, 3'000, Counting::Coarse},
    {15'625, 333'333, 15'000, Counting::Mixed},
    // A 1 ms tick, as a raised resolution or Wine gives.
    {1'000, 0, 150, Counting::Exact},
    {1'000, 123, 900, Counting::Mixed},
};

TEST(FramePaceTest, EverySecondGetsExactlyTenFramesOneInEachTenth) {
    for (const Timing& t : kTimings) {
        SCOPED_TRACE("tick " + std::to_string(t.tickUs) + " us, phase " + std::to_string(t.phaseUs) +
                     " us, frame " + std::to_string(t.frameUs) + " us");
        for (PaceRule rule : kRules) {
            SCOPED_TRACE(rule == DelayEveryFrame ? "set every frame" : "left running where it may");
            const PaceRun run = Simulate(t, 120, rule);
            ASSERT_GE(run.framesInSecond.size(), 118u);
            const std::int64_t last = run.framesInSecond.rbegin()->first;  // cut off by the end
            for (const auto& [second, frames] : run.framesInSecond) {
                if (second != last) {
                    EXPECT_EQ(frames, 10) << "second " << second;
                }
            }
            EXPECT_EQ(run.wrongTenths, 0);
            EXPECT_EQ(run.lateStarts, 0);
        }
    }
}

TEST(FramePaceTest, OnTheShiftedClockEveryShownSecondGetsTenFramesOneInEachTenth) {
    // A time server's offset either way, near its ends and a tenth; and with
    // a learned rate, as far as a PC clock may run off (500 ppm) and on the
    // offset's edge, so that the shown tenths cross the wall clock's in the
    // minute the run lasts.
    const FaceShift shifts[] = {{0, 4'500'000, 0},  {0, -4'500'000, 0},     {0, 5'000'000, 0},
                                {0, -5'000'000, 0}, {0, 3'720'001, 0},      {0, -1, 0},
                                {0, 123, 0},        {0, 4'990'000, 0.0005}, {0, -4'990'000, -0.0005},
                                {0, 10, -0.0005},   {0, 999'000, 0.00005}};
    for (const FaceShift& shift : shifts) {
        for (const Timing& t : kTimings) {
            SCOPED_TRACE("offset " + std::to_string(shift.Offset) + ", rate " + std::to_string(shift.Rate) +
                         ", tick " + std::to_string(t.tickUs) + " us, phase " + std::to_string(t.phaseUs) +
                         " us");
            for (PaceRule rule : kRules) {
                const PaceRun run = Simulate(t, 60, rule, shift);
                ASSERT_GE(run.framesInSecond.size(), 58u);
                const std::int64_t last = run.framesInSecond.rbegin()->first;
                for (const auto& [second, frames] : run.framesInSecond) {
                    if (second != last) {
                        EXPECT_EQ(frames, 10) << "second " << second;
                    }
                }
                EXPECT_EQ(run.wrongTenths, 0);
                EXPECT_EQ(run.lateStarts, 0);
            }
        }
    }
}

TEST(FramePaceTest, PacedOnThePcsClockTheShownTenthsGoWrong) {
    // What the shifted pace mends: frames on the PC's tenths with the face
    // 0.45 s ahead start in the middle of the shown tenths.
    const PaceRun run = Simulate({15'625, 0, 150, Counting::Coarse}, 60,
                                 [](int ms, unsigned) { return NextFrameDelay((ms + 1000 - 450) % 1000); },
                                 {0, 4'500'000, 0});
    EXPECT_GT(run.lateStarts, run.frames / 2);
}

TEST(FramePaceTest, SlowFramesStillGiveTenFramesInEverySecond) {
    // A busy machine: frames of 40 and 70 ms start late, but in their tenth.
    for (std::int64_t frameUs : {40'000, 70'000}) {
        for (Counting counting : {Counting::Exact, Counting::Coarse, Counting::Mixed}) {
            for (PaceRule rule : kRules) {
                const PaceRun run = Simulate({15'625, 42'000, frameUs, counting}, 60, rule);
                const std::int64_t last = run.framesInSecond.rbegin()->first;
                for (const auto& [second, frames] : run.framesInSecond) {
                    if (second != last) {
                        EXPECT_EQ(frames, 10) << frameUs << " us, second " << second;
                    }
                }
                EXPECT_EQ(run.wrongTenths, 0) << frameUs;
            }
        }
    }
}

TEST(FramePaceTest, AFixedHundredMillisecondTimerOnTheTickMissesTenthsWhichThePaceFixes) {
    // The fault the pace mends: 109.375 ms a frame, nine frames in most
    // seconds. Each frame draws its own tenth; one tenth a second is skipped.
    const Timing windows{15'625, 0, 150, Counting::Coarse};
    const PaceRun fixed = Simulate(windows, 60, FixedInterval);
    int shortSeconds = 0;
    for (const auto& [second, frames] : fixed.framesInSecond) shortSeconds += frames < 10;
    EXPECT_GT(shortSeconds, 40);
    EXPECT_EQ(fixed.wrongTenths, 0);
}

TEST(FramePaceTest, WhereTimersFireOnTimeTheTimerSettlesAndIsNotSetAgain) {
    // A 1 ms tick (Wine, a raised resolution): after the first second the
    // frames keep one period; set every frame, it was 600 calls a minute.
    for (const Timing& t : {Timing{1'000, 0, 150, Counting::Exact}, Timing{1'000, 123, 900, Counting::Mixed},
                            Timing{1'000, 999'999, 150, Counting::Exact}}) {
        const PaceRun kept = Simulate(t, 60, NextFrameTimer);
        EXPECT_EQ(kept.timersSet, 0) << t.phaseUs;
        EXPECT_EQ(kept.wrongTenths, 0) << t.phaseUs;
        EXPECT_GE(Simulate(t, 60, DelayEveryFrame).timersSet, 590) << t.phaseUs;
    }
}

TEST(FramePaceTest, TheTimerIsLeftRunningOnlyJustPastATenthAtOnePeriodAfterATick) {
    struct Case {
        int millisecond;
        unsigned running, next;
    } cases[] = {
        {2, 100, 0},  {5, 100, 0},   {1002, 100, 0}, {-98, 100, 0},  // just past a tenth, a period: kept
        {6, 100, 96}, {1, 100, 101}, {50, 100, 52},  {99, 100, 3},   // elsewhere: the delay
        {2, 98, 100}, {5, 52, 100},  {3, 0, 100},                    // another period, or no tick: one period
        {60, 0, 42},  {0, 0, 102},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextFrameTimer(c.millisecond, c.running), c.next) << c.millisecond << " " << c.running;
}

TEST(FramePaceTest, TheDelayReachesJustPastTheNextTenth) {
    struct Case {
        int millisecond;
        unsigned delay;
    } cases[] = {{0, 102},   {1, 101},   {2, 100}, {50, 52},  {98, 4},     {99, 3},
                 {100, 102}, {101, 101}, {999, 3}, {950, 52}, {1000, 102}, {-1, 3}};
    for (const Case& c : cases) EXPECT_EQ(NextFrameDelay(c.millisecond), c.delay) << c.millisecond;
}

}  // namespace
}  // namespace vesper
