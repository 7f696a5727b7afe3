// The drawing surface the face is drawn on: one pen, one solid brush and one
// font whose settings persist between operations, as on a GDI device context.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "clockface/Color.h"
#include "clockface/Geometry.h"

namespace vesper {

enum class BrushStyle { Solid, Clear };

// Font style flags; the face only ever asks for bold.
enum FontStyle : unsigned { fsNone = 0, fsBold = 1 };

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void SetBrushColor(Color color) = 0;
    virtual void SetBrushStyle(BrushStyle style) = 0;
    virtual void SetPenColor(Color color) = 0;
    virtual void SetPenWidth(int width) = 0;
    // Font name in UTF-8; height is the positive cell height in pixels.
    virtual void SetFontName(std::string_view utf8Name) = 0;
    virtual void SetFontHeight(int height) = 0;
    virtual void SetFontStyle(unsigned styleFlags) = 0;
    virtual void SetFontColor(Color color) = 0;

    // Fills left..right-1 and top..bottom-1 with the brush; no outline.
    virtual void FillRect(const Rect& r) = 0;
    // Text cell's top-left at (x, y); a solid brush fills the cell first.
    virtual void TextAt(int x, int y, std::string_view utf8Text) = 0;
    // Closed outline in the pen, filled with the brush; two points make a line.
    virtual void Polygon(std::span<const Point> points) = 0;
    // Ellipse inscribed in the rectangle, right and bottom exclusive.
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // Copies src's pixels unscaled when the sizes match; clipped to this surface.
    virtual void CopyRect(const Rect& dest, Canvas& src, const Rect& srcRect) = 0;

    // The plain $00BBGGRR this surface draws for color. A surface that knows
    // the system's colours resolves them; this one leaves them as they are.
    virtual Color ToRGB(Color color) const {
        return IsSystemColor(color) ? color
                                    : static_cast<Color>(static_cast<std::uint32_t>(color) & 0x00FFFFFFu);
    }
};

class Bitmap;

// A second bitmap kept beside another between frames, with a note, in its
// user's own words, of what was last drawn on it.
struct BitmapLayer {
    std::unique_ptr<Bitmap> bitmap;
    std::string contents;
};

// An owned off-screen bitmap with its canvas.
class Bitmap {
public:
    virtual ~Bitmap() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual Canvas& GetCanvas() = 0;
    // A layer of the same kind and size whose canvas can be copied into this
    // one, made on first use and released with this bitmap; null where this
    // kind keeps none.
    virtual BitmapLayer* Layer() { return nullptr; }
};

}  // namespace vesper
