// When the clock asks its server by itself: 64 s apart until the rate is
// known, doubling to 1024 s while answers agree, failures retried from 64 s
// doubling, the per-server rules' waits, and nothing while unticked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "timesync/QuerySchedule.h"
#include "timesync/TimeSync.h"

namespace vesper::timesync {
namespace {

constexpr std::int64_t kSecond = 1000;

// One event of a run: what happened at the time the schedule said, and the
// interval to the next query that must follow.
enum class Event { Answer, AnswerRateUnknown, AnswerDisagreed, Failure };
struct Step {
    Event event;
    std::int64_t expectNextS;
};

void Apply(QuerySchedule& s, Event e, std::int64_t now) {
    switch (e) {
        case Event::Answer:
            s.Answered(now, true, true);
            break;
        case Event::AnswerRateUnknown:
            s.Answered(now, false, true);
            break;
        case Event::AnswerDisagreed:
            s.Answered(now, true, false);
            break;
        case Event::Failure:
            s.Failed(now);
            break;
    }
}

TEST(TimeSyncSchedule, IntervalsFollowTheAnswers) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"64 s until the rate is known, then doubling to the cap",
         {{Event::AnswerRateUnknown, 64},
          {Event::AnswerRateUnknown, 64},
          {Event::AnswerRateUnknown, 64},
          {Event::Answer, 128},
          {Event::Answer, 256},
          {Event::Answer, 512},
          {Event::Answer, 1024},
          {Event::Answer, 1024},
          {Event::Answer, 1024}}},
        {"a disagreeing answer starts the doubling again",
         {{Event::Answer, 128}, {Event::Answer, 256}, {Event::AnswerDisagreed, 64}, {Event::Answer, 128}}},
        {"a lost rate starts it again too",
         {{Event::Answer, 128}, {Event::Answer, 256}, {Event::AnswerRateUnknown, 64}, {Event::Answer, 128}}},
        {"failures retried at 64 s doubling to the cap, the answers' interval kept",
         {{Event::Answer, 128},
          {Event::Answer, 256},
          {Event::Failure, 64},
          {Event::Failure, 128},
          {Event::Failure, 256},
          {Event::Failure, 512},
          {Event::Failure, 1024},
          {Event::Failure, 1024},
          {Event::Answer, 512},
          {Event::Failure, 64}}},
    };
    for (const Case& c : cases) {
        QuerySchedule s;
        s.Restart(5 * kSecond);
        std::int64_t now = 5 * kSecond;
        ASSERT_EQ(s.DueAt(), now) << c.name;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            Apply(s, c.steps[i].event, now);
            ASSERT_TRUE(s.DueAt()) << c.name;
            EXPECT_EQ(*s.DueAt() - now, c.steps[i].expectNextS * kSecond) << c.name << ", step " << i;
            now = *s.DueAt();
        }
    }
}

TEST(TimeSyncSchedule, RestartMakesAQueryDueNowFromTheShortestInterval) {
    QuerySchedule s;
    EXPECT_FALSE(s.DueAt()) << "nothing is due before the first start";
    s.Restart(0);
    for (int i = 0; i < 6; ++i) s.Answered(0, true, true);
    s.Failed(0);
    s.Failed(0);
    ASSERT_EQ(s.IntervalMs(), QuerySchedule::kMaxIntervalMs);
    // A resume, a change of the PC's time, the network back.
    s.Restart(700 * kSecond);
    EXPECT_EQ(s.DueAt(), 700 * kSecond);
    s.Failed(700 * kSecond);
    EXPECT_EQ(s.DueAt(), 764 * kSecond) << "the failures' doubling starts again";
    s.Answered(764 * kSecond, true, true);
    EXPECT_EQ(s.DueAt(), 892 * kSecond) << "the answers' doubling starts again";
}

TEST(TimeSyncSchedule, StoppedNothingIsEverDue) {
    QuerySchedule s;
    s.Restart(0);
    s.Stop();
    EXPECT_FALSE(s.DueAt());
    // A query asked by hand while unticked is answered, fails or waits.
    s.Answered(10 * kSecond, true, true);
    s.Failed(20 * kSecond);
    s.Deferred(30 * kSecond, 1000);
    EXPECT_FALSE(s.DueAt());
    EXPECT_FALSE(s.Running());
    s.Restart(40 * kSecond);
    EXPECT_EQ(s.DueAt(), 40 * kSecond);
}

TEST(TimeSyncSchedule, DeferredWaitsWhatTheServerRulesSay) {
    QuerySchedule s;
    s.Restart(0);
    s.Answered(0, true, true);
    s.Answered(128 * kSecond, true, true);
    ASSERT_EQ(s.DueAt(), 384 * kSecond);
    // Due, but the rules say wait (RATE's back-off): later, intervals unchanged.
    s.Deferred(384 * kSecond, 500 * kSecond);
    EXPECT_EQ(s.DueAt(), 884 * kSecond);
    s.Answered(884 * kSecond, true, true);
    EXPECT_EQ(s.DueAt(), (884 + 512) * kSecond);
    // A wait already over: due now, never in the past.
    s.Deferred(1500 * kSecond, -5);
    EXPECT_EQ(s.DueAt(), 1500 * kSecond);
}

TEST(TimeSyncSchedule, NeverSoonerThanTheServerRulesAllow) {
    // The schedule's shortest interval is the rules' minimum for automatic
    // queries, so a query it makes due is never waiting on that rule.
    EXPECT_EQ(QuerySchedule::kMinIntervalMs, ServerPolicy::kMinInterval);
    ServerPolicy p;
    QuerySchedule s;
    s.Restart(0);
    std::int64_t now = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.MayAsk("a", now, true).verdict, ServerPolicy::Verdict::Ask) << i;
        p.Asked("a", now);
        s.Failed(now);
        now = *s.DueAt();
    }
}

// The service's part, in a few lines: a due query asks the server the
// rules allow, else waits what they say.
struct Service {
    QuerySchedule schedule;
    ServerPolicy policy;
    std::vector<std::int64_t> asked;

    // Runs the schedule until `until`; `kiss(n)` says whether the n-th
    // query asked gets a RATE kiss instead of an answer.
    template <typename Kiss>
    void RunUntil(std::int64_t until, Kiss kiss) {
        while (schedule.DueAt() && *schedule.DueAt() <= until) {
            const std::int64_t now = *schedule.DueAt();
            const ServerPolicy::Check c = policy.MayAsk("a", now, true);
            if (c.verdict == ServerPolicy::Verdict::Waiting) {
                schedule.Deferred(now, c.waitMs);
                continue;
            }
            policy.Asked("a", now);
            asked.push_back(now);
            if (kiss(asked.size())) {
                policy.Kissed("a", KissCode::Rate, now);
                schedule.Failed(now);
            } else {
                schedule.Answered(now, asked.size() >= 4, true);
            }
        }
    }
};

TEST(TimeSyncSchedule, RateKissesAndTheNetworkBackKeepToTheServerRules) {
    Service s;
    s.schedule.Restart(0);
    // The 2nd and 3rd queries are kissed: the rules' waits (64 s, then 128 s)
    // and the schedule's retries (64 s, then 128 s) agree, so nothing is
    // deferred; the 4th answer knows the rate, and the interval doubles.
    s.RunUntil(600 * kSecond, [](std::size_t n) { return n == 2 || n == 3; });
    ASSERT_GE(s.asked.size(), 5u);
    const std::vector<std::int64_t> expect = {0, 64 * kSecond, 128 * kSecond, 256 * kSecond, 384 * kSecond};
    for (std::size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(s.asked[i], expect[i]) << i;
    // The network back 10 s after an answer: due at once, but the rules'
    // 64 s for automatic queries hold, so it goes out 64 s after the last.
    const std::int64_t last = s.asked.back();
    s.schedule.Restart(last + 10 * kSecond);
    s.RunUntil(last + 64 * kSecond, [](std::size_t) { return false; });
    EXPECT_EQ(s.asked.back(), last + 64 * kSecond);
    // A fourth RATE: the rules now wait 512 s; the schedule's retry is only
    // 64 s, so the query is deferred to the rules' time.
    s.policy.Kissed("a", KissCode::Rate, s.asked.back());
    s.policy.Kissed("a", KissCode::Rate, s.asked.back());
    const std::int64_t kissed = s.asked.back();
    s.schedule.Failed(kissed);
    s.RunUntil(kissed + 2000 * kSecond, [](std::size_t) { return false; });
    const auto next =
        std::find_if(s.asked.begin(), s.asked.end(), [&](std::int64_t t) { return t > kissed; });
    ASSERT_NE(next, s.asked.end());
    EXPECT_EQ(*next, kissed + 512 * kSecond);
}

}  // namespace
}  // namespace vesper::timesync
