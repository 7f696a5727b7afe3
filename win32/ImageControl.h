// A windowless image inside a Panel: a picture of its own size, shown
// unscaled from its top-left corner, empty (showing the panel) until first
// drawn on; mouse events; a hint shown as a tooltip.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32/GdiCanvas.h"

namespace vesper::win {

class Panel;

enum class MouseButton { Left, Right, Middle };

// Keys and buttons held during a mouse event.
using ShiftState = unsigned;
inline constexpr ShiftState ssShift = 1;
inline constexpr ShiftState ssAlt = 2;
inline constexpr ShiftState ssCtrl = 4;
inline constexpr ShiftState ssLeft = 8;
inline constexpr ShiftState ssRight = 16;
inline constexpr ShiftState ssMiddle = 32;

// The shift state of a mouse message's key flags, with Alt from the keyboard.
ShiftState ShiftFromMouseKeys(WPARAM keys) noexcept;

class ImageControl {
public:
    ImageControl(int left, int top, int width, int height);
    ~ImageControl();
    ImageControl(const ImageControl&) = delete;
    ImageControl& operator=(const ImageControl&) = delete;

    const RECT& Bounds() const noexcept { return bounds_; }
    int Width() const noexcept { return bounds_.right - bounds_.left; }
    int Height() const noexcept { return bounds_.bottom - bounds_.top; }

    // Moves and sizes the image; the picture goes, and the next use of the
    // canvas makes one of the new size.
    void SetBounds(int left, int top, int width, int height);

    // The picture's canvas; the first use makes the picture (Width x Height).
    GdiCanvas& Canvas();
    bool HasPicture() const noexcept { return static_cast<bool>(picture_); }
    // Pixel (x, y) of the picture as $00BBGGRR; the picture must exist.
    Color Pixel(int x, int y) const;
    // Schedules a repaint of what changed in the picture since the last call
    // (all of it the first time, or after the image joined a panel).
    void Invalidate() noexcept;
    // Draws the picture into the panel's DC at the image's place.
    void Paint(HDC dc) const noexcept;

    const std::string& Hint() const noexcept { return hint_; }
    void SetHint(std::string utf8);
    bool ShowHint() const noexcept { return showHint_; }
    void SetShowHint(bool show);

    // Coordinates are image pixels.
    std::function<void(MouseButton, ShiftState, int, int)> OnMouseDown;
    std::function<void(MouseButton, ShiftState, int, int)> OnMouseUp;
    std::function<void(ShiftState, int, int)> OnMouseMove;

private:
    friend class Panel;
    RECT bounds_;
    std::unique_ptr<GdiBitmap> picture_;
    // The picture as it was at the last Invalidate; empty when the whole
    // image must be repainted.
    std::vector<std::uint32_t> shown_;
    std::string hint_;
    bool showHint_ = false;
    Panel* parent_ = nullptr;
};

}  // namespace vesper::win
