// The one rule for how the program's windows are layered: from the stored
// layer mode, whether layered windows can be had and the stored opacity to
// the extended styles a window carries and what SetLayeredWindowAttributes
// is given (portable: the values are Windows', checked where windows.h is).
#pragma once

#include <cstdint>

#include "clockface/ClockState.h"

namespace vesper {

// WS_EX_TOOLWINDOW, WS_EX_LAYERED; LWA_COLORKEY, LWA_ALPHA.
inline constexpr std::uint32_t kExToolWindow = 0x00000080;
inline constexpr std::uint32_t kExLayered = 0x00080000;
inline constexpr std::uint32_t kLayeredColorKey = 0x1;
inline constexpr std::uint32_t kLayeredAlpha = 0x2;

struct WindowLayers {
    // Extended styles beyond the border's.
    std::uint32_t exStyle = 0;
    // SetLayeredWindowAttributes' flags and alpha; no flags: no call.
    std::uint32_t layeredFlags = 0;
    std::uint8_t alpha = 255;
    friend bool operator==(const WindowLayers&, const WindowLayers&) = default;
};

// The clock window: a tool window (not in Alt+Tab, Task View or the
// taskbar; on every virtual desktop), layered when layered windows are
// there, keyed, faded or both as the mode applies (AppliedLayerMode), at the
// stored opacity (LayeredAlpha).
WindowLayers ClockWindowLayers(std::int32_t layerMode, bool layeredWindows, std::int32_t alpha) noexcept;

// The program's hidden application window: a tool window too, so the
// program never shows a taskbar button.
inline constexpr std::uint32_t kApplicationWindowExStyle = kExToolWindow;

// Whether the clock is see-through as the menu's 透明/不透明 toggles it: the
// face's white keyed out and nothing faded (keyed and faded counts as the
// opaque side, which the toggle leaves for the key alone).
bool IsTransparent(const ClockState& state) noexcept;

}  // namespace vesper
