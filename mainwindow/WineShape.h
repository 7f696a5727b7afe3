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
    // A frame is in the window.
    void FrameShown();
    // WM_NCPAINT: true when the frame was painted here.
    bool PaintFrame();

private:
    Tformmein& window_;
    bool pending_ = true;
};

}  // namespace vesper
