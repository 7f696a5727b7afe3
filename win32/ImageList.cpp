#include "win32/ImageList.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "win32/Handles.h"
#include "win32/Win32Error.h"

namespace vesper::win {

ImageList::ImageList(int width, int height)
    : list_(Check(::ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 8, 8), "ImageList_Create")) {}

ImageList::ImageList(ImageList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}

ImageList& ImageList::operator=(ImageList&& other) noexcept {
    if (this != &other) {
        if (list_) ::ImageList_Destroy(list_);
        list_ = std::exchange(other.list_, nullptr);
    }
    return *this;
}

ImageList::~ImageList() {
    if (list_) ::ImageList_Destroy(list_);
}

ImageList ImageList::FromResource(HINSTANCE instance, int resourceId, int width, COLORREF maskColor,
                                  int size) {
    ImageList list;
    if (size <= 0 || size == width) {
        list.list_ = ::ImageList_LoadImageW(instance, MAKEINTRESOURCEW(resourceId), width, 0, maskColor,
                                            IMAGE_BITMAP, LR_CREATEDIBSECTION);
        return list;
    }
    UniqueBitmap art(static_cast<HBITMAP>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!art) return list;
    BITMAP info{};
    if (!::GetObjectW(art.get(), sizeof info, &info) || info.bmWidth < width || info.bmHeight <= 0)
        return list;
    const int count = info.bmWidth / width;
    const int artHeight = info.bmHeight;
    const int height = ::MulDiv(artHeight, size, width);
    std::vector<std::uint32_t> from(static_cast<std::size_t>(info.bmWidth) * artHeight);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -artHeight;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    WindowDc screen(nullptr);
    if (::GetDIBits(screen.get(), art.get(), 0, static_cast<UINT>(artHeight), from.data(), &format,
                    DIB_RGB_COLORS) != artHeight)
        throw Win32Error("GetDIBits", 0);
    // Nearest neighbour, sampled at each new pixel's centre: every pixel is
    // one of the art's, never a blend with the mask colour, so the mask
    // stays exact.
    const int stripWidth = count * size;
    format.bmiHeader.biWidth = stripWidth;
    format.bmiHeader.biHeight = -height;
    void* bits = nullptr;
    UniqueBitmap strip(Check(::CreateDIBSection(screen.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0),
                             "CreateDIBSection"));
    auto* to = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        const int ay = (2 * y + 1) * artHeight / (2 * height);
        for (int x = 0; x < stripWidth; ++x) {
            const int image = x / size;
            const int ax = image * width + (2 * (x % size) + 1) * width / (2 * size);
            to[static_cast<std::size_t>(y) * stripWidth + x] =
                from[static_cast<std::size_t>(ay) * info.bmWidth + ax];
        }
    }
    list = ImageList(size, height);
    list.AddMasked(strip.get(), maskColor);
    return list;
}

void ImageList::AddMasked(HBITMAP strip, COLORREF maskColor) {
    if (::ImageList_AddMasked(list_, strip, maskColor) < 0) throw Win32Error("ImageList_AddMasked", 0);
}

void ImageList::AddFrom(const ImageList& source, int index) {
    UniqueIcon icon(Check(::ImageList_GetIcon(source.list_, index, ILD_TRANSPARENT), "ImageList_GetIcon"));
    if (::ImageList_AddIcon(list_, icon.get()) < 0) throw Win32Error("ImageList_AddIcon", 0);
}

int ImageList::Count() const noexcept {
    return list_ ? ::ImageList_GetImageCount(list_) : 0;
}

int ImageList::Width() const noexcept {
    int cx = 0, cy = 0;
    if (list_) ::ImageList_GetIconSize(list_, &cx, &cy);
    return cx;
}

int ImageList::Height() const noexcept {
    int cx = 0, cy = 0;
    if (list_) ::ImageList_GetIconSize(list_, &cx, &cy);
    return cy;
}

void ImageList::Draw(int index, HDC dc, int x, int y) const noexcept {
    if (!list_ || index < 0 || index >= Count()) return;
    ::ImageList_Draw(list_, index, dc, x, y, ILD_TRANSPARENT);
}

}  // namespace vesper::win

namespace vesper::win {

namespace {
// A width x height 32-bit top-down DIB section and its pixels.
UniqueBitmap MakeDib(int width, int height, std::uint32_t*& pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap dib(
        Check(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), "CreateDIBSection"));
    pixels = static_cast<std::uint32_t*>(bits);
    return dib;
}
}  // namespace

UniqueBitmap ImageList::PremultipliedBitmap(int index) const {
    if (!list_ || index < 0 || index >= Count()) return {};
    const int w = Width(), h = Height();
    // The image drawn through its mask once on black and once on white: a
    // pixel that comes out the same on both is the image's own, one that
    // differs is background showing through. (Drawing the mask alone with
    // ILD_MASK leaves the target untouched for lists loaded from a resource
    // under Wine.)
    std::uint32_t* onBlack = nullptr;
    std::uint32_t* onWhite = nullptr;
    UniqueBitmap result = MakeDib(w, h, onBlack);
    UniqueBitmap white = MakeDib(w, h, onWhite);
    std::fill(onBlack, onBlack + w * h, 0x00000000u);
    std::fill(onWhite, onWhite + w * h, 0x00FFFFFFu);
    UniqueMemoryDc dc(Check(::CreateCompatibleDC(nullptr), "CreateCompatibleDC"));
    for (HBITMAP target : {result.get(), white.get()}) {
        SelectedObject selected(dc.get(), target);
        Check(::ImageList_Draw(list_, index, dc.get(), 0, 0, ILD_TRANSPARENT), "ImageList_Draw");
    }
    ::GdiFlush();  // the pixels are read and written directly below
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t colour = onBlack[i] & 0x00FFFFFFu;
        const bool transparent = colour != (onWhite[i] & 0x00FFFFFFu);
        // Opaque pixels carry full alpha, so their colours need no scaling.
        onBlack[i] = transparent ? 0u : (colour | 0xFF000000u);
    }
    return result;
}

}  // namespace vesper::win
