// The face's drawing surface on GDI: a Canvas over any device context, and a
// 32-bit top-down DIB section with its memory DC and canvas.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "clockface/Canvas.h"
#include "win32/ColorRef.h"
#include "win32/Handles.h"

namespace vesper::win {

// Pens, brushes, fonts, bitmaps and memory DCs currently alive in the owners
// of this file. Wine does not report GetGuiResources, so the owners count
// their own objects; a steady figure across many frames means no leak.
long LiveGdiObjects() noexcept;

// The installed face a requested font name resolves to. The face font
// "ＭＳ ゴシック" falls back, in a fixed order, to another monospaced Japanese
// Gothic of the same cell heights, and the dialogs' "ＭＳ Ｐゴシック" to
// "MS PGothic" and then to other proportional ones; the answer is found once
// per name.
std::wstring ResolveFontFace(std::wstring_view requested);
// The same choice among the faces `installed` says are there, not cached:
// a test plays a system without the Japanese fonts through it. Where no
// Japanese Gothic is installed, "ＭＳ ゴシック" falls to Consolas, then to
// Courier New, so the face's digits never fall to a proportional face.
using FaceInstalled = std::function<bool(const std::wstring& face)>;
std::wstring ResolveFontFaceAmong(std::wstring_view requested, const FaceInstalled& installed);

// Draws on a device context it does not own. Pens, brushes and fonts are made
// when a setting asks for one not seen before and then kept in a small cache,
// so a frame with the usual settings creates nothing. The canvas puts the DC's
// original objects back before it releases its own.
class GdiCanvas : public Canvas {
public:
    explicit GdiCanvas(HDC dc);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    HDC Dc() const noexcept { return dc_; }

    void SetBrushColor(Color color) override;
    void SetBrushStyle(BrushStyle style) override;
    void SetPenColor(Color color) override;
    void SetPenWidth(int width) override;
    void SetFontName(std::string_view utf8Name) override;
    void SetFontHeight(int height) override;
    void SetFontStyle(unsigned styleFlags) override;
    void SetFontColor(Color color) override;

    void FillRect(const Rect& r) override;
    void TextAt(int x, int y, std::string_view utf8Text) override;
    void Polygon(std::span<const Point> points) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    // The source must be a GdiCanvas too.
    void CopyRect(const Rect& dest, Canvas& src, const Rect& srcRect) override;
    // System colours are their current value.
    Color ToRGB(Color color) const override { return static_cast<Color>(ColorToRGB(color)); }

    // Objects this canvas holds in its caches (part of LiveGdiObjects).
    int CachedObjects() const noexcept;

private:
    struct Impl;
    HDC dc_;
    std::unique_ptr<Impl> impl_;
};

// An off-screen 32-bit top-down DIB section (8 bits per channel), selected
// into its own memory DC, with a canvas on that DC. Starts white.
class GdiBitmap : public Bitmap {
public:
    GdiBitmap(int width, int height);
    ~GdiBitmap() override;
    GdiBitmap(const GdiBitmap&) = delete;
    GdiBitmap& operator=(const GdiBitmap&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    Canvas& GetCanvas() override;
    GdiCanvas& Gdi() noexcept { return *canvas_; }

    HDC Dc() const noexcept;
    HBITMAP Handle() const noexcept;
    // Pixel (x, y) as $00BBGGRR, after flushing pending GDI work.
    Color Pixel(int x, int y) const;
    // Row-major pixels, Width() per row, bytes B, G, R and one unused: the
    // low 24 bits read 0xRRGGBB.
    std::span<const std::uint32_t> Pixels() const;

    // Another GdiBitmap of this size, made on first use.
    BitmapLayer* Layer() override;

private:
    struct Impl;
    int width_;
    int height_;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<GdiCanvas> canvas_;
    BitmapLayer layer_;
};

}  // namespace vesper::win
