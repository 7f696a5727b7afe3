// Wine only: menu pictures drawn by the menu's owner.
//
// Windows alpha-blends a 32-bit premultiplied bitmap given as an item's
// picture, and themed menus keep their look with it. Wine (8) copies the
// bitmap as it is, so its transparent pixels show as a black square, and
// inverts it on the highlighted item. On Wine the items get
// HBMMENU_CALLBACK instead and the owner draws each picture through the
// image list's mask; Wine's menus have no themed look to lose.
#pragma once

#include <windows.h>

namespace vesper::win {

class ImageList;

// True where the menu's owner must draw the pictures (on Wine).
bool MenuOwnerDrawsPictures();

// WM_MEASUREITEM for a picture item: the image list's image size.
void MeasureMenuPicture(MEASUREITEMSTRUCT& item, const ImageList& images) noexcept;

// WM_DRAWITEM for a picture item: image index centred in the item's cell.
void DrawMenuPicture(const DRAWITEMSTRUCT& item, const ImageList& images, int index) noexcept;

}  // namespace vesper::win
