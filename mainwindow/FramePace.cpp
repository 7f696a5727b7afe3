#include "mainwindow/FramePace.h"

namespace vesper {

unsigned NextFrameDelay(int millisecond) noexcept {
    int into = millisecond % FramePeriodMs;
    if (into < 0) into += FramePeriodMs;
    return static_cast<unsigned>(FramePeriodMs - into + FrameMarginMs);
}

unsigned NextFrameTimer(int millisecond, unsigned runningMs) noexcept {
    int into = millisecond % FramePeriodMs;
    if (into < 0) into += FramePeriodMs;
    if (into >= FrameMarginMs && into < FrameMarginMs + FrameKeepMs)
        return runningMs == static_cast<unsigned>(FramePeriodMs) ? 0 : FramePeriodMs;
    return NextFrameDelay(millisecond);
}

}  // namespace vesper
