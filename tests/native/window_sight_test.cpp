// When the clock can be seen, and so ticks: the show/hide command, a locked
// session and a display switched off each take it out of sight; only when
// none of them holds does it tick. And the first frame back in sight shows
// the time as a fresh start would.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clockface/Frame.h"
#include "tests/support/clockface_recording_canvas.h"
#include "tests/support/clockface_started_state.h"
#include "watch/ClockSight.h"

namespace vesper {
namespace {

using testing::RecordingBitmap;
using testing::StartedState;

enum class Event {
    Hide,
    Show,
    Lock,
    Unlock,
    DisplayOff,
    DisplayOn,
    DisplayDimmed,
    DisplayUnknown,
    Cover,
    Uncover
};

SightChange Apply(ClockSight& sight, Event e) {
    switch (e) {
        case Event::Hide:
            return sight.SetHidden(true);
        case Event::Show:
            return sight.SetHidden(false);
        case Event::Lock:
            return sight.SetLocked(true);
        case Event::Unlock:
            return sight.SetLocked(false);
        case Event::DisplayOff:
            return sight.SetDisplay(DisplayState::Off);
        case Event::DisplayOn:
            return sight.SetDisplay(DisplayState::On);
        case Event::DisplayDimmed:
            return sight.SetDisplay(DisplayState::Dimmed);
        case Event::DisplayUnknown:
            return sight.SetDisplay(static_cast<DisplayState>(7));
        case Event::Cover:
            return sight.SetCovered(true);
        case Event::Uncover:
            return sight.SetCovered(false);
    }
    return SightChange::None;
}

struct Step {
    Event event;
    SightChange change;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    bool seenAtEnd;
    bool hiddenAtEnd;
};

constexpr SightChange kNone = SightChange::None;
constexpr SightChange kLost = SightChange::Lost;
constexpr SightChange kBack = SightChange::Regained;

TEST(ClockSight, EachReasonAloneAndTogether) {
    const Case cases[] = {
        {"hide and show", {{Event::Hide, kLost}, {Event::Show, kBack}}, true, false},
        {"lock and unlock", {{Event::Lock, kLost}, {Event::Unlock, kBack}}, true, false},
        {"display off and on", {{Event::DisplayOff, kLost}, {Event::DisplayOn, kBack}}, true, false},
        {"a dimmed display still shows the clock", {{Event::DisplayDimmed, kNone}}, true, false},
        {"dimmed after off is seen again",
         {{Event::DisplayOff, kLost}, {Event::DisplayDimmed, kBack}},
         true,
         false},
        {"an unknown display state counts as on",
         {{Event::DisplayOff, kLost}, {Event::DisplayUnknown, kBack}},
         true,
         false},
        {"hidden, then locked and unlocked: still hidden, no tick",
         {{Event::Hide, kLost}, {Event::Lock, kNone}, {Event::Unlock, kNone}},
         false,
         true},
        {"locked, hidden meanwhile, unlocked: still hidden",
         {{Event::Lock, kLost}, {Event::Hide, kNone}, {Event::Unlock, kNone}, {Event::Show, kBack}},
         true,
         false},
        {"locked with the display off: back only when both end",
         {{Event::Lock, kLost},
          {Event::DisplayOff, kNone},
          {Event::DisplayOn, kNone},
          {Event::Unlock, kBack}},
         true,
         false},
        {"display off then locked, unlocked first",
         {{Event::DisplayOff, kLost},
          {Event::Lock, kNone},
          {Event::Unlock, kNone},
          {Event::DisplayOn, kBack}},
         true,
         false},
        {"the same event twice changes nothing the second time",
         {{Event::Lock, kLost}, {Event::Lock, kNone}, {Event::Unlock, kBack}, {Event::Unlock, kNone}},
         true,
         false},
        {"an unlock without a lock (registered while locked) changes nothing",
         {{Event::Unlock, kNone}, {Event::DisplayOn, kNone}, {Event::Show, kNone}},
         true,
         false},
        {"a full-screen program in front and gone",
         {{Event::Cover, kLost}, {Event::Uncover, kBack}},
         true,
         false},
        {"hidden behind a full-screen program, shown: still covered, no tick until it goes",
         {{Event::Hide, kLost}, {Event::Cover, kNone}, {Event::Show, kNone}, {Event::Uncover, kBack}},
         true,
         false},
        {"covered, then locked: back only when both end",
         {{Event::Cover, kLost}, {Event::Lock, kNone}, {Event::Uncover, kNone}, {Event::Unlock, kBack}},
         true,
         false},
        {"all three, undone in another order",
         {{Event::Hide, kLost},
          {Event::Lock, kNone},
          {Event::DisplayOff, kNone},
          {Event::Show, kNone},
          {Event::DisplayOn, kNone},
          {Event::Unlock, kBack}},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClockSight sight;
        EXPECT_TRUE(sight.Seen());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(Apply(sight, c.steps[i].event), c.steps[i].change) << "step " << i;
        EXPECT_EQ(sight.Seen(), c.seenAtEnd);
        EXPECT_EQ(sight.Hidden(), c.hiddenAtEnd);
    }
}

class SetClock : public WallClock {
public:
    LocalDateTime now{};
    LocalDateTime Now() override { return now; }
};

std::vector<std::string> FrameAt(ClockState& state, SetClock& clock, const LocalDateTime& t) {
    auto bitmap = std::make_unique<RecordingBitmap>();
    RecordingBitmap* raw = bitmap.get();
    state.FaceBitmap = std::move(bitmap);
    clock.now = t;
    EXPECT_TRUE(DrawFrame(state, clock));
    return raw->canvas.log;
}

// Out of sight in one second, back in the same second of a later minute (and
// of the corrected time), or back at a corrected second 0: the first frame
// back is the one a fresh start draws, the second with no tenths, not the
// tenths it had reached before. Second 0 catches a restart that would leave
// the last second at 0 instead of a value no second has.
TEST(ClockSight, TheFirstFrameBackInSightIsTheFrameOfAFreshStart) {
    const LocalDateTime before{2026, 12, 5, 10, 15, 30, 0};
    struct Case {
        int secOffset;
        int secondBack;  // the wall clock's second when it is seen again
    };
    for (const Case c : {Case{0, 30}, Case{7, 30}, Case{0, 0}, Case{7, 53}}) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.secOffset << ", back at second " << c.secondBack);
        const int secOffset = c.secOffset;
        const LocalDateTime after{2026, 12, 5, 10, 21, c.secondBack, 0};
        SetClock clock;
        ClockState running = StartedState();
        running.SecOffset = secOffset;
        for (int i = 0; i < 4; ++i) {
            LocalDateTime t = before;
            t.millisecond = 100 * i;
            FrameAt(running, clock, t);
        }
        ASSERT_EQ(running.TenthCount, 3);

        ClockSight sight;
        ASSERT_EQ(sight.SetLocked(true), SightChange::Lost);
        ASSERT_EQ(sight.SetLocked(false), SightChange::Regained);
        StartTenthsAfresh(running);
        const std::vector<std::string> back = FrameAt(running, clock, after);

        ClockState fresh = StartedState();
        fresh.SecOffset = secOffset;
        EXPECT_EQ(back, FrameAt(fresh, clock, after));
        EXPECT_EQ(running.TenthCount, 0);
        EXPECT_EQ(running.LastSecond, fresh.LastSecond);
    }
}

TEST(SessionLockFlags, TheLockStateAtStartWithTheFlagsWindows7Swaps) {
    struct Case {
        std::int32_t flags;
        bool swapped;
        std::optional<bool> locked;
    } cases[] = {
        {0, false, true},          {1, false, false},
        {-1, false, std::nullopt}, {0, true, false},
        {1, true, true},           {-1, true, std::nullopt},
        {2, false, std::nullopt},  {0x7FFFFFFF, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionLockedFromFlags(c.flags, c.swapped), c.locked)
            << c.flags << (c.swapped ? " swapped" : "");
}

TEST(RegistrationRetry, OnlyTheEarlyLogOnRefusalIsRetriedAndOnlySoOften) {
    RegistrationRetry retry;
    for (std::uint32_t final : {5u /* access denied */, 1722u /* RPC server unavailable */, 0u})
        EXPECT_FALSE(retry.Failed(final)) << final;
    EXPECT_EQ(retry.Retries(), 0);
    int due = 0;
    while (retry.Failed(RegistrationRetry::RpcInvalidBinding) && due < 1000) ++due;
    EXPECT_EQ(due, RegistrationRetry::MaxRetries);
    EXPECT_GE(RegistrationRetry::MaxRetries * RegistrationRetry::IntervalMs,
              30'000u);  // covers a slow log-on
    retry.Reset();
    EXPECT_TRUE(retry.Failed(RegistrationRetry::RpcInvalidBinding));
}

}  // namespace
}  // namespace vesper
