// The correction dialog's rows, driven through an up-down that behaves like
// the common control: an arrow press at a limit still reports one step
// beyond it, and a position set from code raises the change event first.
#include "correction/setei_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vesper {
namespace {

class FakeUpDown : public UpDownModel {
public:
    using Handler = std::function<void(bool&, std::int16_t, UpDownDirection)>;
    Handler onChangingEx;
    std::vector<int> reported;  // every NewValue the handler saw

    std::int32_t Position() const override { return pos_; }
    void SetPosition(std::int32_t value) override {
        if (value == pos_) return;
        Raise(value, UpDownDirection::None);
    }
    void Press(bool up) {
        const int next = pos_ + (up ? 1 : -1);
        const bool inside = next >= kCorrectionMin && next <= kCorrectionMax;
        Raise(next, inside ? (up ? UpDownDirection::Up : UpDownDirection::Down) : UpDownDirection::None);
    }

private:
    void Raise(int value, UpDownDirection direction) {
        bool allow = true;
        reported.push_back(value);
        onChangingEx(allow, static_cast<std::int16_t>(value), direction);
        if (allow && value >= kCorrectionMin && value <= kCorrectionMax) pos_ = value;
    }
    std::int32_t pos_ = 0;
};

class FakeEdit : public TextModel {
public:
    void SetText(const std::string& utf8) override { text = utf8; }
    std::string Text() const override { return text; }
    std::string text = "0";
};

class SeteiRowsTest : public ::testing::TestWithParam<int> {
protected:
    SeteiRowsTest() {
        upDown[0].onChangingEx = [this](bool& a, std::int16_t v, UpDownDirection d) {
            rows.UpDown1ChangingEx(a, v, d);
        };
        upDown[1].onChangingEx = [this](bool& a, std::int16_t v, UpDownDirection d) {
            rows.UpDown2ChangingEx(a, v, d);
        };
        upDown[2].onChangingEx = [this](bool& a, std::int16_t v, UpDownDirection d) {
            rows.UpDown3ChangingEx(a, v, d);
        };
    }

    std::int32_t& Correction(int row) {
        return row == 0 ? state.SecOffset : row == 1 ? state.MinOffset : state.HourOffset;
    }
    void Reset(int row) {
        if (row == 0) rows.BitBtn1Click();
        if (row == 1) rows.BitBtn2Click();
        if (row == 2) rows.BitBtn3Click();
    }
    // Position, edit text and correction agree, and the other rows stay 0.
    void ExpectRow(int row, int value) {
        EXPECT_EQ(upDown[row].Position(), value);
        EXPECT_EQ(edit[row].Text(), std::to_string(value));
        EXPECT_EQ(Correction(row), value);
        for (int other = 0; other < 3; ++other) {
            if (other == row) continue;
            EXPECT_EQ(upDown[other].Position(), 0);
            EXPECT_EQ(Correction(other), 0);
        }
    }

    ClockState state;
    FakeUpDown upDown[3];
    FakeEdit edit[3];
    SeteiRows rows{state, upDown[0], edit[0], upDown[1], edit[1], upDown[2], edit[2]};
};

TEST_P(SeteiRowsTest, UpperArrowStopsAt59) {
    const int row = GetParam();
    for (int i = 1; i <= 59; ++i) {
        upDown[row].Press(true);
        ExpectRow(row, i);
    }
    upDown[row].Press(true);
    upDown[row].Press(true);
    EXPECT_EQ(upDown[row].reported.back(), 60);  // the platform reports beyond the limit
    ExpectRow(row, 59);
}

TEST_P(SeteiRowsTest, LowerArrowStopsAtMinus59) {
    const int row = GetParam();
    for (int i = 1; i <= 59; ++i) {
        upDown[row].Press(false);
        ExpectRow(row, -i);
    }
    upDown[row].Press(false);
    EXPECT_EQ(upDown[row].reported.back(), -60);
    ExpectRow(row, -59);
    upDown[row].Press(true);  // and it comes back one step at a time
    ExpectRow(row, -58);
}

TEST_P(SeteiRowsTest, ResetFromMinus17) {
    const int row = GetParam();
    for (int i = 0; i < 17; ++i) upDown[row].Press(false);
    ExpectRow(row, -17);
    upDown[row].reported.clear();
    Reset(row);
    EXPECT_EQ(upDown[row].reported, std::vector<int>{0});
    ExpectRow(row, 0);
}

TEST_P(SeteiRowsTest, ResetAtZeroRunsNoChangeHandler) {
    const int row = GetParam();
    edit[row].text = "stale";
    Reset(row);
    EXPECT_TRUE(upDown[row].reported.empty());
    ExpectRow(row, 0);
}

TEST_P(SeteiRowsTest, SetCorrectionsMovesEveryRowAsPressesWould) {
    const int row = GetParam();
    for (int i = 0; i < 17; ++i) upDown[row].Press(false);
    upDown[row].reported.clear();
    const struct {
        int seconds, minutes, hours;
    } cases[] = {{5, 23, 1}, {-5, -23, -1}, {59, 59, 59}, {-59, -59, -59}, {10, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        rows.SetCorrections(c.seconds, c.minutes, c.hours);
        const int want[3] = {c.seconds, c.minutes, c.hours};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(upDown[r].Position(), want[r]);
            EXPECT_EQ(edit[r].Text(), std::to_string(want[r]));
            EXPECT_EQ(Correction(r), want[r]);
        }
    }
    // Each change went through the row's handler, as an arrow press does.
    EXPECT_EQ(upDown[row].reported.front(), row == 0 ? 5 : row == 1 ? 23 : 1);
}

// An answer's shift lasts until the user changes anything by hand
// in any row: an arrow press (an arrow key goes through the same event),
// one at a limit that moves nothing, or a reset, even of a row at 0.
constexpr FaceShift kLearned{133'000'000'000'000'000, 4'500'000, 0.0005};

TEST_P(SeteiRowsTest, AHandChangeDropsTheShift) {
    const int row = GetParam();
    const std::function<void()> changes[] = {
        [&] { upDown[row].Press(true); },
        [&] { upDown[row].Press(false); },
        [&] {
            for (int i = 0; i < 60; ++i) upDown[row].Press(true);
            rows.SetCorrections(59, 59, 59, 4'500'000);
            upDown[row].Press(true);  // at 59: nothing moves, but it is the user's
        },
        [&] { Reset(row); },
        [&] {
            rows.SetCorrections(0, 0, 0, 4'500'000);
            Reset(row);
        },
    };
    for (const auto& change : changes) {
        rows.SetCorrections(5, 23, 1, kLearned);
        ASSERT_EQ(state.Shift, kLearned);
        change();
        EXPECT_EQ(state.Shift, FaceShift{});
    }
}

TEST_P(SeteiRowsTest, EachAnswerSetsFieldsAndShiftAfresh) {
    const int row = GetParam();
    rows.SetCorrections(5, 23, 1, kLearned);
    const FaceShift next{kLearned.Reference + 640'000'000, -4'500'000, -0.00002};
    rows.SetCorrections(-5, -23, -1, next);
    EXPECT_EQ(state.Shift, next);
    EXPECT_EQ(Correction(row), row == 0 ? -5 : row == 1 ? -23 : -1);
    // The same fields again: no change event runs, the shift is still the new one.
    rows.SetCorrections(-5, -23, -1, 1'000'000);
    EXPECT_EQ(state.Shift, (FaceShift{0, 1'000'000, 0}));
    rows.SetCorrections(0, 0, 0);
    EXPECT_EQ(state.Shift, FaceShift{});
}

std::string RowName(const ::testing::TestParamInfo<int>& info) {
    constexpr const char* names[] = {"Seconds", "Minutes", "Hours"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Rows, SeteiRowsTest, ::testing::Values(0, 1, 2), RowName);

TEST(SeteiRows, FormShowRefreshesEditsFromPositions) {
    ClockState state;
    FakeUpDown upDown[3];
    FakeEdit edit[3];
    SeteiRows rows{state, upDown[0], edit[0], upDown[1], edit[1], upDown[2], edit[2]};
    upDown[0].onChangingEx = [&](bool& a, std::int16_t v, UpDownDirection d) {
        rows.UpDown1ChangingEx(a, v, d);
    };
    upDown[1].onChangingEx = [&](bool& a, std::int16_t v, UpDownDirection d) {
        rows.UpDown2ChangingEx(a, v, d);
    };
    upDown[2].onChangingEx = [&](bool& a, std::int16_t v, UpDownDirection d) {
        rows.UpDown3ChangingEx(a, v, d);
    };

    for (auto& e : edit) e.text = "";
    rows.FormShow();
    EXPECT_EQ(edit[0].text, "0");
    EXPECT_EQ(edit[1].text, "0");
    EXPECT_EQ(edit[2].text, "0");

    for (int i = 0; i < 5; ++i) upDown[1].Press(false);
    upDown[2].Press(true);
    for (auto& e : edit) e.text = "";
    rows.FormShow();  // a second showing keeps the values set before
    EXPECT_EQ(edit[0].text, "0");
    EXPECT_EQ(edit[1].text, "-5");
    EXPECT_EQ(edit[2].text, "1");
    EXPECT_EQ(state.MinOffset, -5);
    EXPECT_EQ(state.HourOffset, 1);
}

TEST(SeteiRows, OutOfRangeNewValueChangesNothingAndAllowsChange) {
    ClockState state;
    FakeUpDown upDown[3];
    FakeEdit edit[3];
    SeteiRows rows{state, upDown[0], edit[0], upDown[1], edit[1], upDown[2], edit[2]};
    struct Case {
        std::int16_t value;
        const char* text;
        int correction;
    };
    // Starting from 7 in every row: in-range values land, others leave 7.
    const Case cases[] = {{60, "7", 7}, {-60, "7", 7}, {32767, "7", 7}, {59, "59", 59}, {-59, "-59", -59}};
    for (const Case& c : cases) {
        state.SecOffset = state.MinOffset = state.HourOffset = 7;
        for (auto& e : edit) e.text = "7";
        bool allow[3] = {true, true, true};
        rows.UpDown1ChangingEx(allow[0], c.value, UpDownDirection::None);
        rows.UpDown2ChangingEx(allow[1], c.value, UpDownDirection::None);
        rows.UpDown3ChangingEx(allow[2], c.value, UpDownDirection::None);
        SCOPED_TRACE(c.value);
        for (int r = 0; r < 3; ++r) {
            EXPECT_TRUE(allow[r]);
            EXPECT_EQ(edit[r].text, c.text);
        }
        EXPECT_EQ(state.SecOffset, c.correction);
        EXPECT_EQ(state.MinOffset, c.correction);
        EXPECT_EQ(state.HourOffset, c.correction);
    }
}

}  // namespace
}  // namespace vesper
