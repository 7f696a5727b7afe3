#include "win32/ImageControl.h"

#include <optional>

#include "clockface/RectMath.h"
#include "win32/Panel.h"
#include "win32/RectConversion.h"

namespace vesper::win {

ShiftState ShiftFromMouseKeys(WPARAM keys) noexcept {
    ShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

ImageControl::ImageControl(int left, int top, int width, int height)
    : bounds_{left, top, left + width, top + height} {}

ImageControl::~ImageControl() {
    if (parent_) parent_->Remove(*this);
}

void ImageControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = RECT{left, top, left + width, top + height};
    picture_.reset();
    shown_.clear();
    // The hint's area is the image's: it follows a new size.
    if (parent_) parent_->UpdateHints();
}

GdiCanvas& ImageControl::Canvas() {
    if (!picture_) picture_ = std::make_unique<GdiBitmap>(Width(), Height());
    return picture_->Gdi();
}

Color ImageControl::Pixel(int x, int y) const {
    return picture_->Pixel(x, y);
}

void ImageControl::Invalidate() noexcept {
    if (!parent_ || !parent_->Handle()) {
        shown_.clear();  // nothing on screen to compare with
        return;
    }
    RECT dirty = bounds_;
    if (picture_) {
        // Repainting costs far more than comparing (under Wine every
        // repainted pixel goes through the X server): repaint only the
        // rectangle around the pixels that differ.
        std::span<const std::uint32_t> now = picture_->Pixels();
        if (shown_.size() == now.size()) {
            const std::optional<Rect> changed = TakeChangedBounds(now, shown_, Width());
            if (!changed) return;  // nothing changed
            dirty = ToRECT(Offset(*changed, {bounds_.left, bounds_.top}));
        } else {
            shown_.assign(now.begin(), now.end());
        }
    }
    ::InvalidateRect(parent_->Handle(), &dirty, FALSE);
}

void ImageControl::Paint(HDC dc) const noexcept {
    if (!picture_) return;
    ::GdiFlush();
    ::BitBlt(dc, bounds_.left, bounds_.top, Width(), Height(), picture_->Dc(), 0, 0, SRCCOPY);
}

void ImageControl::SetHint(std::string utf8) {
    hint_ = std::move(utf8);
    if (parent_) parent_->UpdateHints();
}

void ImageControl::SetShowHint(bool show) {
    showHint_ = show;
    if (parent_) parent_->UpdateHints();
}

}  // namespace vesper::win
