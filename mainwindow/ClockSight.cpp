#include "mainwindow/ClockSight.h"

namespace vesper {

SightChange ClockSight::Set(bool& flag, bool value) noexcept {
    const bool before = Seen();
    flag = value;
    const bool after = Seen();
    if (before == after) return SightChange::None;
    return after ? SightChange::Regained : SightChange::Lost;
}

void StartTenthsAfresh(ClockState& state) noexcept {
    // No corrected second equals this, as at start.
    state.LastSecond = -999;
    state.TenthCount = 0;
}

}  // namespace vesper
