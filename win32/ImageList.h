// A list of equally sized images drawn through a transparency mask, for menu
// items and button pictures.
#pragma once

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include "win32/Handles.h"

namespace vesper::win {

class ImageList {
public:
    ImageList() = default;
    // An empty masked list of width x height images (4-bit colour is enough
    // for the pictures here; 24-bit keeps anything else intact).
    ImageList(int width, int height);
    ImageList(ImageList&& other) noexcept;
    ImageList& operator=(ImageList&& other) noexcept;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    ~ImageList();

    // A strip of images width pixels wide side by side from a bitmap
    // resource; pixels of the mask colour become transparent. With a size
    // other than width, each image is scaled to size pixels wide (pixel
    // blocks, as at 120, 144 and 192 DPI the art's 16 pixels become 20, 24
    // and 32). Empty (no list) when the resource is missing.
    static ImageList FromResource(HINSTANCE instance, int resourceId, int width, COLORREF maskColor,
                                  int size = 0);

    // Appends the images of a strip bitmap (the caller keeps the bitmap).
    void AddMasked(HBITMAP strip, COLORREF maskColor);

    // Appends image index of source, mask included.
    void AddFrom(const ImageList& source, int index);

    HIMAGELIST get() const noexcept { return list_; }
    explicit operator bool() const noexcept { return list_ != nullptr; }
    int Count() const noexcept;
    int Width() const noexcept;
    int Height() const noexcept;

    // Draws image index with its top-left at (x, y); out-of-range indexes
    // draw nothing.
    void Draw(int index, HDC dc, int x, int y) const noexcept;

    // Image index as a 32-bit top-down DIB section with premultiplied alpha:
    // transparent (all zero) where the mask says, opaque colours elsewhere.
    // Themed menus draw such a bitmap as it is and keep their look.
    UniqueBitmap PremultipliedBitmap(int index) const;

private:
    HIMAGELIST list_ = nullptr;
};

}  // namespace vesper::win
