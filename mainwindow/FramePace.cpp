#include "mainwindow/FramePace.h"

namespace vesper {

unsigned NextFrameDelay(int millisecond) noexcept {
    int into = millisecond % FramePeriodMs;
    if (into < 0) into += FramePeriodMs;
    return static_cast<unsigned>(FramePeriodMs - into + FrameMarginMs);
}

}  // namespace vesper
