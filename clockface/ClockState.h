// The clock's program-wide state: one instance for the whole run, touched only
// from the GUI thread. Every field starts zero, null or false; the main
// window's creation handler gives them their working values.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "clockface/Canvas.h"
#include "clockface/Color.h"
#include "clockface/FaceLayout.h"
#include "clockface/Geometry.h"

namespace vesper {

// The layered-window modes of ClockState::LayerMode, stored in the settings
// file as these integers.
inline constexpr std::int32_t LayerColorKey = 1;
inline constexpr std::int32_t LayerAlpha = 2;
inline constexpr std::int32_t LayerColorKeyAndAlpha = 3;

// The mode that ClockState::LayerMode gives the layered window. The settings
// file keeps any integer; one outside 1..3 (only a file edited by hand holds
// one) is the colour key, the default: a layered window that never gets
// attributes is never drawn, which would leave the clock out of sight.
constexpr std::int32_t AppliedLayerMode(std::int32_t mode) {
    return mode >= LayerColorKey && mode <= LayerColorKeyAndAlpha ? mode : LayerColorKey;
}

// The opacity that ClockState::Alpha gives the layered window. The settings
// file keeps any integer; one outside 0..255 (a value raised past the top by
// hand) is fully opaque, never its low byte, which would make 256 invisible.
constexpr std::uint8_t LayeredAlpha(std::int32_t alpha) {
    return alpha >= 0 && alpha <= 255 ? static_cast<std::uint8_t>(alpha) : 255;
}

// The time server settings ([time] in the settings file): the servers the
// user named (empty: the system's) and whether to ask at every start.
struct TimeSyncSettings {
    std::string Servers;
    bool SyncAtStart = false;
};

// What the face adds to the PC's clock beyond the corrections' whole
// seconds, in 100 ns ticks: at PC time t (UTC, 100 ns ticks since 1601) it
// is Offset + Rate * (t - Reference). Rate is in seconds per second (a PC
// clock 50 ppm slow against the server has +0.00005). All zero: nothing.
struct FaceShift {
    std::int64_t Reference = 0;
    std::int64_t Offset = 0;
    double Rate = 0;
    friend bool operator==(const FaceShift&, const FaceShift&) = default;
};

// The shift at PC time `utc`: arithmetic only, no call to the system. The
// learned part is bounded to a day, so that a PC clock set years away from
// the reference cannot overflow it.
// A reading without its PC time (utc 0: a clock that does not know it) takes
// the offset alone, as the rate's part needs the time run since the reference.
inline std::int64_t ShiftAt(const FaceShift& shift, std::int64_t utc) noexcept {
    if (shift.Rate == 0 || utc == 0) return shift.Offset;
    constexpr double kDay = 86'400.0 * 10'000'000.0;
    const double learned = shift.Rate * static_cast<double>(utc - shift.Reference);
    return shift.Offset + (learned >= kDay    ? static_cast<std::int64_t>(kDay)
                           : learned <= -kDay ? -static_cast<std::int64_t>(kDay)
                                              : std::llround(learned));
}

// The settings record: what the settings file keeps across a restart
// (settings/SettingsTable.h reads and writes it, the main window's position
// apart). Every field starts zero, empty or false until the file is read.
struct Settings {
    Color HandColor = 0;
    std::int32_t Alpha = 0;
    // As stored; AppliedLayerMode gives the mode in force, IsTransparent
    // (WindowLayers.h) whether the face is see-through.
    std::int32_t LayerMode = 0;
    // The size the user chose, in percent (0 until the settings are read:
    // 100).
    std::int32_t FaceSize = 0;
    // Whether the clock stays over a full-screen program in front on its
    // monitor ("fullscreen=0" in [form]) instead of stepping out of its way.
    bool StayOverFullScreen = false;
    TimeSyncSettings TimeSync;
    // The language of the texts as the file names it ("ja", "en"; empty:
    // Windows' display language; ReadLanguage reads it before the first
    // window), and whether a drag by the face leaves the clock where it is
    // (位置を固定).
    std::string LanguageName;
    bool PositionLocked = false;
};

// The clock's state: the settings record and what the frames and the window
// keep beside it. The window's own means (the run-time bound layered-window
// call and the window region) belong to the main window, not to this state.
struct ClockState : Settings {
    std::int32_t SecOffset = 0;   // -59..59
    std::int32_t MinOffset = 0;   // -59..59
    std::int32_t HourOffset = 0;  // -59..59
    // What a time server's answers add beyond the corrections' whole
    // seconds: the face runs this much ahead of the PC's clock before the
    // corrections apply. Set with the corrections by an answer, dropped by
    // any change by hand; never stored.
    FaceShift Shift;
    Color FaceColor = 0;
    Color OffsetDateColor = 0;
    Color KeyColor = 0;
    std::unique_ptr<Bitmap> FaceBitmap;  // 210x210, null once released
    Rect FaceRect{};
    Point DialCenter{};
    // The DPI of the monitor the face is on (0 until the window has read
    // it: the designed 96). The face is drawn at its product with FaceSize.
    std::int32_t MonitorDpi = 0;
    // The face's layout at FaceScaleOf(*this), made when the scale changes
    // (SetFaceScale); the frame only reads it.
    FaceLayout Layout = DesignedLayout();
    // The second hand. TenthStep is its step in tenths of a second (1: every
    // tenth). TenthCount, LastSecond, LastMinute and LastHour are the place
    // the last frame drew (LastSecond is -999 before the first frame and to
    // start afresh, which no corrected second equals); LastShownMs and
    // LastReadUtc are what that frame read of the shown clock (milliseconds
    // of its corrected fields) and of the PC's clock, to tell a shown clock
    // that moved back from one that only ran on.
    std::int32_t TenthStep = 0;
    std::int32_t TenthCount = 0;
    std::int32_t LastSecond = 0;
    std::int32_t LastMinute = 0;
    std::int32_t LastHour = 0;
    std::int64_t LastShownMs = 0;
    std::int64_t LastReadUtc = 0;
    Point DragStart{};
    bool DragArmed = false;
};

// The scale the state's DPI and size give.
inline FaceScale FaceScaleOf(const ClockState& state) noexcept {
    return FaceScale(state.MonitorDpi, state.FaceSize);
}

// The one way the face's scale changes: a new monitor DPI or a new size.
// Makes the layout afresh when the scale differs from the layout's; true
// when it did.
bool SetFaceScale(ClockState& state, std::int32_t monitorDpi, std::int32_t faceSize);

}  // namespace vesper
