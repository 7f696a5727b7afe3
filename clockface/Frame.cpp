#include "clockface/Frame.h"

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"

namespace vesper {

bool DrawFrame(ClockState& state, WallClock& clock) {
    // After the close query has released the bitmap, a late request (the
    // colour command) must not draw on it.
    if (!state.FaceBitmap) return false;

    const LocalDateTime now = clock.Now();
    const CorrectedTime shown = CorrectTime(now.hour, now.minute, now.second, state);
    AdvanceTenths(state, shown.Second);
    const DialGeometry geometry = ComputeDialGeometry(shown, state.TenthCount, state.DialCenter);

    // The day is read afresh and never corrected: corrections move the hands only.
    const std::string day = DayText(clock.Now().day);
    DrawFace(state.FaceBitmap->GetCanvas(), geometry, state, day);
    return true;
}

}  // namespace vesper
