// Frame times of the clock window, kept when VESPER_FRAME_LOG names a file
// and written there when the window goes away (scripts/startup-time and the
// soak figures read it): median, 90th percentile and longest frame, and the
// time from process creation to the first frame on screen. With
// VESPER_FRAME_STARTS naming a file too, each frame goes there, one a line,
// for scripts/frame-pace: its start on the wall clock (the local time the
// frame read, milliseconds since midnight), a blank, and the time its face
// shows (((hour * 60 + minute) * 60 + second) * 1000 + tenths * 100 of the
// corrected time as drawn, unnormalised).
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vesper {

class FrameLog {
public:
    // Null when VESPER_FRAME_LOG is unset or empty.
    static std::unique_ptr<FrameLog> FromEnvironment();

    // A frame starts now.
    static LONGLONG Now() noexcept;
    // The frame that started at `start` is done; the first one is counted
    // once `shownIn` has painted it. `wallMs`: the wall clock's time the
    // frame read, in milliseconds since midnight; `shownMs`: the time its
    // face shows, in the same unit (-1: not known).
    void FrameDone(LONGLONG start, HWND shownIn, long wallMs = -1, long shownMs = -1);
    // Writes the figures to the file.
    void Write() const;

private:
    std::wstring file_;
    // Made once: timing must not allocate per frame.
    std::vector<double> micros_;
    std::wstring startsFile_;
    struct Start {
        long wallMs, shownMs;
    };
    std::vector<Start> starts_;  // reserved like micros_, only with startsFile_
    std::size_t frames_ = 0;
    double firstFrameMs_ = -1;  // from process creation to the first frame painted
    LARGE_INTEGER frequency_{};
};

}  // namespace vesper
