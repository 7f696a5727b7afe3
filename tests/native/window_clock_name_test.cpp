// The clock in words: the accessible name and the tray tip at rest, from the
// time a frame shows and the corrections in force.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "clockface/ClockState.h"
#include "mainwindow/ClockName.h"
#include "texts/Texts.h"
#include "tray/TaskTrayMini.h"

namespace vesper {
namespace {

constexpr std::int64_t kSecond = 10'000'000;

struct NameCase {
    CorrectedTime shown;
    std::int32_t hours, minutes, seconds;  // the corrections
    std::int64_t shiftTicks;               // a time server's rest
    const char* name;
};

TEST(ClockName, TellsTheShownTimeAndItsCorrection) {
    const NameCase cases[] = {
        {{10, 8, 5}, 0, 0, 0, 0, "10時08分"},
        {{10, 8, 5}, 0, 1, 41, 0, "10時08分 (+1分41秒 補正)"},
        {{10, 8, 5}, 0, -1, -41, 0, "10時08分 (-1分41秒 補正)"},
        {{10, 8, 5}, 0, 1, -1, 0, "10時08分 (+59秒 補正)"},
        {{10, 8, 5}, 2, 0, 3, 0, "10時08分 (+2時間3秒 補正)"},
        {{10, 8, 5}, 0, 0, 0, kSecond / 2, "10時08分 (+1秒 補正)"},
        {{10, 8, 5}, 0, 0, 0, kSecond / 2 - 1, "10時08分"},
        {{10, 8, 5}, 0, 0, 1, -3 * kSecond / 2, "10時08分 (-1秒 補正)"},
        // The face's fields run past their ranges with a correction: the
        // words wrap them into the day.
        {{23, 59, 70}, 0, 0, 0, 0, "0時00分"},
        {{0, -1, 0}, 0, 0, 0, 0, "23時59分"},
        {{9, 5, -1}, 0, 0, 0, 0, "9時04分"},
        {{26, 0, 0}, 0, 0, 0, 0, "2時00分"},
    };
    for (const NameCase& c : cases) {
        ClockState state;
        state.HourOffset = c.hours;
        state.MinOffset = c.minutes;
        state.SecOffset = c.seconds;
        state.Shift.Offset = c.shiftTicks;
        EXPECT_EQ(ClockNameText(WordsOf(c.shown, state, 0)), c.name)
            << c.shown.Hour << ":" << c.shown.Minute << ":" << c.shown.Second << " shift " << c.shiftTicks;
    }
}

TEST(ClockName, WordsChangeWithTheMinuteNotTheSecond) {
    ClockState state;
    const ClockWords at = WordsOf({10, 8, 0}, state, 0);
    EXPECT_EQ(WordsOf({10, 8, 59}, state, 0), at);
    EXPECT_NE(WordsOf({10, 9, 0}, state, 0), at);
    state.SecOffset = 1;
    EXPECT_NE(WordsOf({10, 8, 0}, state, 0), at) << "a new correction is new words";
}

TEST(ClockName, LearntRateCountsAtTheReadingsTime) {
    ClockState state;
    state.Shift = {0, 0, 0.001};  // 1 ms a second
    EXPECT_EQ(WordsOf({10, 0, 0}, state, 0).CorrectionSeconds, 0);
    EXPECT_EQ(WordsOf({10, 0, 0}, state, 2000 * kSecond).CorrectionSeconds, 2);
}

TEST(ClockName, WeekdaysOfDates) {
    struct {
        int y, m, d, weekday;
    } const dates[] = {{2027, 1, 5, 2}, {2026, 12, 5, 6}, {2000, 2, 29, 2},
                       {2024, 3, 1, 5}, {1970, 1, 1, 4},  {2100, 3, 1, 1}};
    for (const auto& d : dates)
        EXPECT_EQ(WeekdayOf(d.y, d.m, d.d), d.weekday) << d.y << "-" << d.m << "-" << d.d;
}

TEST(ClockName, TrayTipPutsTimeAndDateBeforeThePlainTip) {
    ClockState state;
    EXPECT_EQ(TrayTipAt(WordsOf({10, 8, 0}, state, 0), 2027, 1, 5),
              "10時08分　1月5日(火)\n" + std::string(Utf8Text(TextId::TrayTip)));
}

TEST(ClockName, TrayTipAtTheLongestFitsTheTip) {
    // The longest time and date the tip can carry are not cut.
    ClockState state;
    const std::string tip = TrayTipAt(WordsOf({23, 59, 0}, state, 0), 2026, 12, 31);
    EXPECT_LE(Cp932Length(tip), kTrayTipBytes) << tip;
    EXPECT_EQ(CutTipToCp932(tip), tip);
}

}  // namespace
}  // namespace vesper
