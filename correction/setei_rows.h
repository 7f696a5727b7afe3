// The time correction dialog's three rows (seconds, minutes, hours) without
// any window: each row is an up-down, a read-only edit and one correction of
// the clock state, and the handlers keep the three equal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "clockface/ClockState.h"

namespace vesper {

enum class UpDownDirection { None, Up, Down };

// What the rows need of an up-down control. Setting a position that differs
// from the current one raises the change event first (with direction None),
// as an arrow press does.
class UpDownModel {
public:
    virtual ~UpDownModel() = default;
    virtual std::int32_t Position() const = 0;
    virtual void SetPosition(std::int32_t value) = 0;
};

// What the rows need of an edit: its text, UTF-8.
class TextModel {
public:
    virtual ~TextModel() = default;
    virtual void SetText(const std::string& utf8) = 0;
    virtual std::string Text() const = 0;
};

// The range every row's up-down and correction keep to.
inline constexpr std::int32_t kCorrectionMin = -59;
inline constexpr std::int32_t kCorrectionMax = 59;

// The handlers of the correction dialog, bound to its controls and to the
// clock state. Row 1 is seconds, row 2 minutes, row 3 hours.
class SeteiRows {
public:
    SeteiRows(ClockState& state, UpDownModel& upDown1, TextModel& edit1, UpDownModel& upDown2,
              TextModel& edit2, UpDownModel& upDown3, TextModel& edit3);

    // Each showing refreshes the edits from the up-downs.
    void FormShow();

    // All three rows at once, as a user could have set them (each -59..59):
    // position, edit and correction, through the rows' change handlers; then
    // the face's shift beyond what the fields show.
    void SetCorrections(std::int32_t seconds, std::int32_t minutes, std::int32_t hours, FaceShift shift = {});
    // The same with a fixed rest (100 ns ticks) and no rate.
    void SetCorrections(std::int32_t seconds, std::int32_t minutes, std::int32_t hours, std::int64_t rest) {
        SetCorrections(seconds, minutes, hours, FaceShift{0, rest, 0});
    }

    // A change by hand, a step or a reset, drops the shift: the face then
    // shows exactly what the fields say.
    void BitBtn1Click() { Reset(rows_[0]); }
    void BitBtn2Click() { Reset(rows_[1]); }
    void BitBtn3Click() { Reset(rows_[2]); }

    // NewValue is the position the up-down is about to take; at a limit the
    // control reports one step beyond it and then stays where it is.
    void UpDown1ChangingEx(bool& AllowChange, std::int16_t NewValue, UpDownDirection Direction) {
        Step(rows_[0], AllowChange, NewValue, Direction);
    }
    void UpDown2ChangingEx(bool& AllowChange, std::int16_t NewValue, UpDownDirection Direction) {
        Step(rows_[1], AllowChange, NewValue, Direction);
    }
    void UpDown3ChangingEx(bool& AllowChange, std::int16_t NewValue, UpDownDirection Direction) {
        Step(rows_[2], AllowChange, NewValue, Direction);
    }

private:
    struct Row {
        UpDownModel& upDown;
        TextModel& edit;
        std::int32_t& correction;
    };

    void Reset(Row& row);
    static void SetTo(Row& row, std::int32_t value);
    void Step(Row& row, bool& allowChange, std::int16_t newValue, UpDownDirection direction);

    Row rows_[3];
    FaceShift& shift_;
};

}  // namespace vesper
