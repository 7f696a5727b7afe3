#include "correction/setei_rows.h"

namespace vesper {

SeteiRows::SeteiRows(ClockState& state, UpDownModel& upDown1, TextModel& edit1, UpDownModel& upDown2,
                     TextModel& edit2, UpDownModel& upDown3, TextModel& edit3)
    : rows_{{upDown1, edit1, state.SecOffset},
            {upDown2, edit2, state.MinOffset},
            {upDown3, edit3, state.HourOffset}},
      shift_(state.Shift) {}

void SeteiRows::FormShow() {
    for (Row& row : rows_) row.edit.SetText(std::to_string(row.upDown.Position()));
}

void SeteiRows::SetCorrections(std::int32_t seconds, std::int32_t minutes, std::int32_t hours,
                               FaceShift shift) {
    SetTo(rows_[0], seconds);
    SetTo(rows_[1], minutes);
    SetTo(rows_[2], hours);
    shift_ = shift;  // after the change events, which drop it
}

void SeteiRows::Reset(Row& row) {
    shift_ = {};
    SetTo(row, 0);
}

void SeteiRows::SetTo(Row& row, std::int32_t value) {
    // Moving the position raises the change event when it differs.
    row.upDown.SetPosition(value);
    row.edit.SetText(std::to_string(row.upDown.Position()));
    row.correction = row.upDown.Position();
}

void SeteiRows::Step(Row& row, bool& /*allowChange*/, std::int16_t newValue, UpDownDirection /*direction*/) {
    shift_ = {};
    // Outside the range the control stays at its limit, and so do the edit
    // and the correction. AllowChange stays true either way.
    if (newValue < kCorrectionMin || newValue > kCorrectionMax) return;
    row.edit.SetText(std::to_string(newValue));
    row.correction = newValue;
}

}  // namespace vesper
