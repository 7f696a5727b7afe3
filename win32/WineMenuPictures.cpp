#include "win32/WineMenuPictures.h"

#include "win32/ImageList.h"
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
    const RECT& r = item.rcItem;
    images.Draw(index, item.hDC, r.left + (r.right - r.left - images.Width()) / 2,
                r.top + (r.bottom - r.top - images.Height()) / 2);
}

}  // namespace vesper::win
