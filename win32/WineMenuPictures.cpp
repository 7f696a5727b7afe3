/*
 * Sizes and draws menu pictures from the same image list, so the space requested at measuring fits
 * the image drawn later.
 */
#include "win32/WineMenuPictures.h"

#include "clockface/RectMath.h"
#include "win32/ImageList.h"
#include "win32/RectConversion.h"
#include "win32/Wine.h"

namespace vesper::win {

bool MenuOwnerDrawsPictures() {
    return RunningOnWine();
}

void MeasureMenuPicture(MEASUREITEMSTRUCT& item, const ImageList& images) noexcept {
    item.itemWidth = static_cast<UINT>(images.Width());
    item.itemHeight = static_cast<UINT>(images.Height());
}

void DrawMenuPicture(const DRAWITEMSTRUCT& item, const ImageList& images, int index) noexcept {
    // The cell can exceed the measured size: a 16-pixel image in a 20-pixel cell starts 2 pixels
    // in.
    const Rect at = CentredIn(Rect{0, 0, images.Width(), images.Height()}, ToRect(item.rcItem));
    images.Draw(index, item.hDC, at.left, at.top);
}

}  // namespace vesper::win
