// The clock's program-wide state: one instance for the whole run, touched only
// from the GUI thread. Every field starts zero, null or false; the main
// window's creation handler gives them their working values.
#pragma once

#include <cstdint>
#include <memory>

#include "clockface/Canvas.h"
#include "clockface/Color.h"
#include "clockface/Geometry.h"

namespace vesper {

struct ClockState {
    std::int32_t SecOffset = 0;   // -59..59
    std::int32_t MinOffset = 0;   // -59..59
    std::int32_t HourOffset = 0;  // -59..59
    Color HandColor = 0;
    Color FaceColor = 0;
    Color OffsetDateColor = 0;
    // Run-time binding of the layered-window call. The main window owns the
    // module; these are views of it, null when layered windows are missing.
    void* User32Module = nullptr;
    void* LayeredProc = nullptr;
    Color KeyColor = 0;
    std::int32_t Alpha = 0;
    std::int32_t LayerMode = 0;  // 1 colour key, 2 alpha, 3 both
    bool IsTransparent = false;
    std::unique_ptr<Bitmap> FaceBitmap;  // 210x210, null once released
    Rect FaceRect{};
    Point DialCenter{};
    std::int32_t Dpi = 0;  // of the face's monitor; 0 draws the designed 96
    std::int32_t TenthStep = 0;
    std::int32_t TenthCount = 0;
    std::int32_t LastSecond = 0;
    Point DragStart{};
    bool DragArmed = false;
    void* ClockRegion = nullptr;  // handed to the window, which then owns it
};

}  // namespace vesper
