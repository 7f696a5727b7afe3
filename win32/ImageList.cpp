#include "win32/ImageList.h"

#include <utility>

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

ImageList ImageList::FromResource(HINSTANCE instance, int resourceId, int width, COLORREF maskColor) {
    ImageList list;
    list.list_ = ::ImageList_LoadImageW(instance, MAKEINTRESOURCEW(resourceId), width, 0, maskColor,
                                        IMAGE_BITMAP, LR_CREATEDIBSECTION);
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
