// The drift model: a line of offset against PC time learnt from the answers,
// its ± as a bound that ages with the rate's uncertainty, outliers left out,
// and a fresh start when the PC's clock was stepped. Hand-made answers for
// the arithmetic; a simulated PC clock and server (tests/support) for the
// behaviour over hours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tests/support/timesync_clock_sim.h"
#include "timesync/DriftModel.h"

namespace vesper::timesync {
namespace {

using sim::kMs;
using sim::kSecond;
using sim::kStart;
using Added = DriftModel::Added;

// The shown time must stay this close to the best the path allows.
constexpr Ticks kGoal = 10 * kMs;

Sample At(Ticks sinceStart, Ticks offset, Ticks uncertainty, Ticks roundTrip = 0) {
    return {kStart + sinceStart, offset, roundTrip == 0 ? 2 * uncertainty : roundTrip, uncertainty};
}

TEST(TimeSyncDriftModel, OneAnswerIsItsOffsetWithTheUnknownRateTolerance) {
    DriftModel m;
    EXPECT_TRUE(m.Empty());
    EXPECT_EQ(m.OffsetAt(kStart), 0);
    EXPECT_EQ(m.Add(At(0, 4985 * kSecond + 372 * kMs, 2 * kMs)), Added::First);
    EXPECT_FALSE(m.Empty());
    EXPECT_FALSE(m.RateKnown());
    EXPECT_EQ(m.Current().reference, kStart);
    EXPECT_EQ(m.Current().offset, 4985 * kSecond + 372 * kMs);
    EXPECT_EQ(m.Current().rate, 0);
    EXPECT_EQ(m.LastAnswerAt(), kStart);
    EXPECT_EQ(m.OffsetAt(kStart + 3600 * kSecond), 4985 * kSecond + 372 * kMs);
    // 15 ppm of the age on top of the answer's own ±, either way in time.
    EXPECT_EQ(m.UncertaintyAt(kStart), 2 * kMs);
    EXPECT_EQ(m.UncertaintyAt(kStart + 1000 * kSecond), 2 * kMs + 15 * kMs);
    EXPECT_EQ(m.UncertaintyAt(kStart - 1000 * kSecond), 2 * kMs + 15 * kMs);
    m.Reset();
    EXPECT_TRUE(m.Empty());
    EXPECT_EQ(m.UncertaintyAt(kStart), 0);
}

TEST(TimeSyncDriftModel, AResetMayKeepTheLearntRateForTheNextAnswer) {
    struct Case {
        const char* name;
        int keepingResets, plainResets;
        double rate;
    } cases[] = {
        {"a plain reset forgets the rate", 0, 1, 0},
        {"a change of time keeps it", 1, 0, 100e-6},
        {"and a resume right after too", 2, 0, 100e-6},
        {"a plain reset after that forgets it", 1, 1, 0},
    };
    for (const Case& c : cases) {
        DriftModel m;
        for (int i = 0; i < 5; ++i) m.Add(At(i * 100 * kSecond, i * 10 * kMs, 1 * kMs));
        ASSERT_TRUE(m.RateKnown());
        for (int i = 0; i < c.keepingResets; ++i) m.Reset(true);
        for (int i = 0; i < c.plainResets; ++i) m.Reset();
        EXPECT_TRUE(m.Empty()) << c.name;
        EXPECT_EQ(m.Add(At(7200 * kSecond, 3 * kSecond, 1 * kMs)), Added::First) << c.name;
        EXPECT_FALSE(m.RateKnown()) << c.name;
        EXPECT_NEAR(m.Current().rate, c.rate, 1e-12) << c.name;
        EXPECT_EQ(m.OffsetAt(kStart + 7300 * kSecond),
                  3 * kSecond + static_cast<Ticks>(c.rate * 100 * kSecond))
            << c.name;
        // The ± still grows at 15 ppm: the next answer says whether the rate held.
        EXPECT_EQ(m.UncertaintyAt(kStart + 8200 * kSecond), 1 * kMs + 15 * kMs) << c.name;
    }
}

TEST(TimeSyncDriftModel, TwoAnswersGiveTheRateAndItsBound) {
    DriftModel m;
    m.Add(At(0, 0, 1 * kMs));
    // 100 s later the server is 10 ms further ahead: 100 ppm.
    EXPECT_EQ(m.Add(At(100 * kSecond, 10 * kMs, 1 * kMs)), Added::Fitted);
    EXPECT_NEAR(m.Current().rate, 100e-6, 1e-12);
    EXPECT_EQ(m.Current().reference, kStart + 100 * kSecond);
    EXPECT_EQ(m.Current().offset, 10 * kMs);
    EXPECT_EQ(m.OffsetAt(kStart + 200 * kSecond), 20 * kMs);
    // Each answer's ±1 ms lets the rate be 20 ppm either way (2 ms in 100 s),
    // and the crystal may wander 1 ppm more: 100 s later the ± is the last
    // answer's 1 ms plus 21 ppm of 100 s.
    EXPECT_NEAR(m.RateUncertainty(), 21e-6, 1e-12);
    EXPECT_EQ(m.UncertaintyAt(kStart + 100 * kSecond), 1 * kMs);
    EXPECT_EQ(m.UncertaintyAt(kStart + 200 * kSecond), 1 * kMs + 2100 * 10);
}

TEST(TimeSyncDriftModel, TheWeightIsOneOverTheSquareOfTheAnswersUncertainty) {
    // Three answers on a line of 50 ppm, the middle one 3 ms off it with a
    // ± of 3 ms: it weighs a ninth of each of the others.
    DriftModel m;
    m.Add(At(0, 0, 1 * kMs));
    m.Add(At(100 * kSecond, 5 * kMs + 3 * kMs, 3 * kMs));
    m.Add(At(200 * kSecond, 10 * kMs, 1 * kMs));
    // Weights 1, 1/9, 1: the mean time is the middle, the mean offset
    // (0 + 8/9 + 10) / (19/9) ms; the slope is that of the outer two.
    const double mean = (0 + 8.0 / 9 + 10) / (19.0 / 9);
    EXPECT_NEAR(m.Current().rate, 50e-6, 1e-12);
    EXPECT_NEAR(static_cast<double>(m.OffsetAt(kStart + 100 * kSecond)) / kMs, mean, 1e-3);
}

TEST(TimeSyncDriftModel, OutliersByRoundTripStayOutOfTheFit) {
    DriftModel m;
    for (int i = 0; i < 4; ++i) ASSERT_NE(m.Add(At(i * 64 * kSecond, 0, 10 * kMs, 20 * kMs)), Added::Outlier);
    const DriftModel::Line before = m.Current();
    // Round trip 200 ms, offset 80 ms off: within its own ± of 100 ms, but a
    // long queue says little.
    EXPECT_EQ(m.Add(At(320 * kSecond, 80 * kMs, 100 * kMs, 200 * kMs)), Added::Outlier);
    EXPECT_EQ(m.Current().offset, before.offset);
    EXPECT_EQ(m.Current().rate, before.rate);
    EXPECT_EQ(m.Count(), 4u);
    // Just under twice the best plus 2 ms is no outlier.
    EXPECT_EQ(m.Add(At(384 * kSecond, 0, 21 * kMs, 42 * kMs)), Added::Fitted);
    // A path that became slower for good: after three outliers in a row the
    // fourth answer is taken.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.Add(At((448 + 64 * i) * kSecond, 0, 50 * kMs, 100 * kMs)), Added::Outlier);
    EXPECT_EQ(m.Add(At(640 * kSecond, 0, 50 * kMs, 100 * kMs)), Added::Fitted);
    EXPECT_EQ(m.Count(), 6u);
}

TEST(TimeSyncDriftModel, AnAnswerBeyondTheScatterSoFarIsRefitted) {
    // Eight answers within 0.1 ms of a 30 ppm line, each with a ± of 5 ms
    // (a long but steady path): the line is known far better than its ±.
    struct Case {
        const char* name;
        Ticks off;  // from the line
        Added expect;
    } cases[] = {
        {"on the line", 500, Added::Fitted},
        {"within a millisecond, which no face shows", 9 * kMs / 10, Added::Fitted},
        {"3 ms off: the rate moved", 3 * kMs, Added::Refitted},
        {"3 ms off the other way", -3 * kMs, Added::Refitted},
    };
    for (const Case& c : cases) {
        DriftModel m;
        for (int i = 0; i < 8; ++i) {
            const Ticks wobble = (i % 2 == 0 ? 1 : -1) * 1000;
            m.Add(At(i * 64 * kSecond, static_cast<Ticks>(30e-6 * i * 64 * kSecond) + wobble, 5 * kMs));
        }
        const Ticks t = 8 * 64 * kSecond;
        EXPECT_EQ(m.Add(At(t, static_cast<Ticks>(30e-6 * t) + c.off, 5 * kMs)), c.expect) << c.name;
        EXPECT_EQ(m.Count(), 9u) << c.name;
        EXPECT_TRUE(m.RateKnown()) << c.name;
    }
}

TEST(TimeSyncDriftModel, AnswersThatCannotFitRestartTheModel) {
    struct Case {
        const char* name;
        Sample next;
    } cases[] = {
        // 800 ppm from the first answer: no PC clock runs that far off.
        {"a rate beyond 500 ppm", At(64 * kSecond + 192 * kSecond, 800e-6 * 256 * kSecond, 1 * kMs)},
        // 30 ms off a line good to 2 ms.
        {"a step of the PC's clock", At(256 * kSecond, 30 * kMs, 1 * kMs)},
        {"a step back of the PC's clock", At(256 * kSecond, -1 * kSecond, 1 * kMs)},
        // An answer from before the newest: the PC's clock went back.
        {"an earlier PC time", At(100 * kSecond, 0, 1 * kMs)},
    };
    for (const Case& c : cases) {
        DriftModel m;
        for (int i = 0; i < 4; ++i) ASSERT_NE(m.Add(At(i * 64 * kSecond, 0, 1 * kMs)), Added::Restarted);
        ASSERT_TRUE(m.RateKnown());
        EXPECT_EQ(m.Add(c.next), Added::Restarted) << c.name;
        EXPECT_EQ(m.Count(), 1u) << c.name;
        EXPECT_FALSE(m.RateKnown()) << c.name;
        EXPECT_EQ(m.Current().offset, c.next.offset) << c.name;
        EXPECT_EQ(m.Current().rate, 0) << c.name;
    }
}

TEST(TimeSyncDriftModel, AChangeOfRateStartsAgainFromTheNewOne) {
    // 0 ppm for 16 minutes, then 20 ppm (the system's time service began to
    // slew the PC's clock): one restart, and the new rate is learnt.
    DriftModel m;
    for (int i = 0; i <= 15; ++i) m.Add(At(i * 64 * kSecond, 0, 100 * 10));
    int restarts = 0;
    Ticks offset = 0;
    for (int i = 16; i <= 18; ++i) {
        offset += static_cast<Ticks>(20e-6 * 64 * kSecond);
        restarts += m.Add(At(i * 64 * kSecond, offset, 100 * 10)) == Added::Restarted;
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(m.Count(), 3u);
    EXPECT_NEAR(m.Current().rate, 20e-6, 1e-6);
}

TEST(TimeSyncDriftModel, AnyAnswersLeaveASaneLine) {
    // Whatever the answers (zero round trips, equal times, offsets of days,
    // jumps either way), the line stays finite, the ± never negative, and
    // the fit never holds more than it keeps.
    sim::Random random(7);
    DriftModel m;
    Ticks t = kStart;
    for (int i = 0; i < 5000; ++i) {
        const double r = random.Uniform();
        if (r < 0.1) {
            // same PC time again
        } else if (r < 0.15) {
            t -= static_cast<Ticks>(random.Uniform() * 3600 * kSecond);
        } else {
            t += static_cast<Ticks>(random.Uniform() * 2000 * kSecond);
        }
        const Ticks offset = random.Uniform() < 0.05 ? static_cast<Ticks>((random.Uniform() - 0.5) * 4e12)
                                                     : static_cast<Ticks>((random.Uniform() - 0.5) * 2e6);
        const Ticks trip = random.Uniform() < 0.1 ? 0 : static_cast<Ticks>(random.Uniform() * 5e6);
        m.Add({t, offset, trip, trip / 2});
        ASSERT_FALSE(m.Empty());
        ASSERT_LE(m.Count(), DriftModel::kMaxSamples);
        ASSERT_TRUE(std::isfinite(m.Current().rate));
        ASSERT_LE(std::abs(m.Current().rate), 2 * DriftModel::kMaxRate);
        ASSERT_GE(m.UncertaintyAt(t), 0);
        ASSERT_GE(m.UncertaintyAt(t + 86400 * kSecond), m.UncertaintyAt(t));
        ASSERT_GT(m.RateUncertainty(), 0);
    }
}

// The simulated service over a few hours: from the second answer on, the
// shown time stays within the goal of the best the path allows (its
// lopsidedness, which no client can see) and the ± always covers the true
// error.
struct SimCase {
    const char* name;
    double ppm;
    sim::Path path;
    double wanderPpm = 0;  // a sine of 6 h: the crystal warming and cooling
    Ticks goal = kGoal;    // beyond the path's limit, at worst
};

TEST(TimeSyncDriftModel, SimulatedHoursStayTrueAndCovered) {
    const SimCase cases[] = {
        {"0 ppm, loopback", 0, {500, 500, 500, 0, 100, 0}},
        {"+50 ppm, 10 ms ± 4 ms", 50, {10 * kMs, 10 * kMs, 4 * kMs, 0, 1000, 5000}},
        {"-50 ppm, 10 ms ± 4 ms, 20 % loss", -50, {10 * kMs, 10 * kMs, 4 * kMs, 0.2, 1000, 5000}},
        {"+500 ppm, loopback", 500, {500, 500, 500, 0, 100, 0}},
        {"-500 ppm, 10/30 ms ± 5 ms", -500, {10 * kMs, 30 * kMs, 5 * kMs, 0, 1000, 5000}},
        // One exchange here may be lopsided by up to half the jitter (15 ms);
        // the least lopsided of a query's three (2 s apart, as servers' rate
        // limits ask) is not always under 10 ms.
        {"+500 ppm, 150 ms ± 30 ms", 500, {150 * kMs, 150 * kMs, 30 * kMs, 0, 1000, 5000}, 0, 20 * kMs},
        {"+50 ppm wandering ±5 ppm every 6 h", 50, {10 * kMs, 10 * kMs, 4 * kMs, 0, 1000, 5000}, 5},
    };
    for (const SimCase& c : cases) {
        sim::Run run;
        run.pc.rate = c.ppm * 1e-6;
        run.pc.wander = c.wanderPpm * 1e-6;
        run.path = c.path;
        run.length = 4 * 3600 * kSecond;
        Ticks worst = 0;
        int uncovered = 0, looks = 0;
        const sim::Result r = sim::Simulate(run, [&](const sim::Look& l) {
            if (l.answers < 2) return;
            ++looks;
            worst = std::max(worst, std::abs(l.error - c.path.Bias()));
            if (std::abs(l.error) > l.uncertainty) ++uncovered;
        });
        EXPECT_GT(looks, 3 * 3600) << c.name;
        EXPECT_LE(worst, c.goal) << c.name;
        EXPECT_EQ(uncovered, 0) << c.name;
        // Polite: the intervals reached the longest.
        EXPECT_LT(r.queries, 4 * 3600 / 1024 + 20) << c.name;
        for (Added a : r.added) EXPECT_NE(a, Added::Restarted) << c.name;
        for (Added a : r.added) EXPECT_NE(a, Added::Outlier) << c.name;
    }
}

TEST(TimeSyncDriftModel, SilenceKeepsTheLearntRate) {
    // 500 ppm fast, the server silent after 5 minutes: minutes later the
    // shown time is still within a tenth, and the ± still covers it for hours.
    sim::Run run;
    run.pc.rate = 500e-6;
    run.path = {10 * kMs, 10 * kMs, 4 * kMs, 0, 1000, 5000};
    run.length = 6 * 3600 * kSecond;
    run.silences = {{5 * 60 * kSecond, run.length}};
    Ticks lastAnswer = 0;
    int uncovered = 0;
    Ticks errorTenMinutesOn = 0;
    const sim::Result r = sim::Simulate(run, [&](const sim::Look& l) {
        if (l.answers < 2) return;
        if (std::abs(l.error) > l.uncertainty) ++uncovered;
        if (l.since == 15 * 60 * kSecond) errorTenMinutesOn = l.error;
    });
    for (std::size_t i = 0; i < r.queryTimes.size(); ++i)
        if (r.queryTimes[i] < 5 * 60 * kSecond) lastAnswer = r.queryTimes[i];
    EXPECT_GE(r.answered, 4);
    EXPECT_LE(lastAnswer, 5 * 60 * kSecond);
    EXPECT_LT(std::abs(errorTenMinutesOn), 10 * kMs);
    EXPECT_EQ(uncovered, 0);
    // Failures are retried from 64 s, doubling to 1024 s: about 20 an hour at most.
    EXPECT_LT(r.queries, 6 * 3600 / 1024 + 20);
}

TEST(TimeSyncDriftModel, AStepOfThePcClockRestartsAndIsLearntAgain) {
    // (A step within the answers' ± cannot be told from a lopsided path;
    // the system announces its steps, and the service starts afresh then.)
    for (Ticks by : {200 * kMs, -2 * kSecond, 50 * kMs}) {
        sim::Run run;
        run.pc.rate = 50e-6;
        run.path = {10 * kMs, 10 * kMs, 2 * kMs, 0, 1000, 5000};
        run.length = 3 * 3600 * kSecond;
        run.steps = {{3600 * kSecond, by}};
        // From the first answer after the step on (until then the step is
        // there for all to see); the rate learnt before it still holds.
        Ticks worstLater = 0;
        bool restarted = false;
        const sim::Result r = sim::Simulate(run, [&](const sim::Look& l) {
            if (l.since < 3600 * kSecond) return;
            if (l.answers == 1) restarted = true;
            if (restarted) worstLater = std::max(worstLater, std::abs(l.error));
        });
        int restarts = 0;
        for (Added a : r.added) restarts += a == Added::Restarted;
        EXPECT_EQ(restarts, 1) << by;
        EXPECT_TRUE(restarted) << by;

        EXPECT_LE(worstLater, kGoal) << by;
    }
}

}  // namespace
}  // namespace vesper::timesync
