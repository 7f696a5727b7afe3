// Wine only: repairs of the clock window's shape that Windows does not need.
// Off Wine every operation here does nothing.
//
// Wine (8) shapes a colour-keyed layered window by its pixels of other
// colours and ignores the window region, so the window's pixels outside the
// disc, which the region keeps from ever being painted, show as black
// corners; and when the colour key is taken away it drops the shape
// altogether, leaving a square. So, on Wine only, once a frame is in the
// window after it was shown or its attributes changed: with a colour key,
// lift the region for one full repaint, frame included (white around the
// disc, keyed out as on Windows); then set the disc region afresh. The frame
// itself is painted in the key colour for the same reason.
//
// Wine keeps a window's pixels in a surface the size of the part of the
// window on the virtual screen: when a move changes that part (a drag past
// the screen's edge and back, a start from a place partly off screen), it
// makes a new surface, black where nothing is painted, which the region
// keeps the corners from ever being. So the repair runs again after such a
// move.
#pragma once

#include <windows.h>

namespace vesper {

class Tformmein;

class WineShapeRepair {
public:
    explicit WineShapeRepair(Tformmein& window) : window_(window) {}

    // The window was shown or its layered attributes changed: refresh the
    // shape after the next frame.
    void ShapeChanged() noexcept { pending_ = true; }
    // The window moved or changed size (WM_WINDOWPOSCHANGED): the shape is
    // refreshed after the next frame when the part of the window on the
    // virtual screen changed.
    void WindowMoved() noexcept;
    // A frame is in the window.
    void FrameShown();
    // WM_NCPAINT: true when the frame was painted here.
    bool PaintFrame();

private:
    Tformmein& window_;
    bool pending_ = true;
    // The part of the window on the virtual screen, in window coordinates,
    // when it was last looked at.
    RECT onScreen_{};
};

}  // namespace vesper
