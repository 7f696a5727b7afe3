// A Canvas that writes down every setting and operation as a line of text,
// so a test can compare a whole drawing sequence at once, and face bitmaps
// drawn on such canvases.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clockface/Canvas.h"
#include "clockface/ClockState.h"

namespace vesper::testing {

inline std::string Hex(Color c) {
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(c));
    return text;
}

class RecordingCanvas : public Canvas {
public:
    std::vector<std::string> log;

    void SetBrushColor(Color c) override { log.push_back("Brush.Color " + Hex(c)); }
    void SetBrushStyle(BrushStyle s) override {
        log.push_back(s == BrushStyle::Solid ? "Brush.Style bsSolid" : "Brush.Style bsClear");
    }
    void SetPenColor(Color c) override { log.push_back("Pen.Color " + Hex(c)); }
    void SetPenWidth(int w) override { log.push_back("Pen.Width " + std::to_string(w)); }
    void SetFontName(std::string_view n) override { log.push_back("Font.Name " + std::string(n)); }
    void SetFontHeight(int h) override { log.push_back("Font.Height " + std::to_string(h)); }
    void SetFontStyle(unsigned s) override {
        log.push_back(s == fsBold ? "Font.Style fsBold" : "Font.Style none");
    }
    void SetFontColor(Color c) override { log.push_back("Font.Color " + Hex(c)); }

    void FillRect(const Rect& r) override {
        log.push_back("FillRect " + Box(r.left, r.top, r.right, r.bottom));
    }
    void TextAt(int x, int y, std::string_view t) override {
        log.push_back("TextOut " + Pair(x, y) + " " + std::string(t));
    }
    void Polygon(std::span<const Point> pts) override {
        std::string line = "Polygon";
        for (const Point& p : pts) line += " " + Pair(p.x, p.y);
        log.push_back(line);
    }
    void Ellipse(int x1, int y1, int x2, int y2) override { log.push_back("Ellipse " + Box(x1, y1, x2, y2)); }
    void CopyRect(const Rect& d, Canvas&, const Rect& s) override {
        log.push_back("CopyRect " + Box(d.left, d.top, d.right, d.bottom) + " from " +
                      Box(s.left, s.top, s.right, s.bottom));
    }

    // The system's colours by index, as GetSysColor would answer; the rest read 0.
    std::map<int, Color> systemColors = {
        {5, clWhite} /* window */, {8, clBlack} /* window text */, {15, 0xF0F0F0} /* button face */};
    Color ToRGB(Color c) const override {
        if (!IsSystemColor(c)) return Canvas::ToRGB(c);
        auto found = systemColors.find(static_cast<int>(c & 0xFF));
        return found == systemColors.end() ? clBlack : found->second;
    }

    static std::string Pair(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
    static std::string Box(int a, int b, int c, int d) {
        return "(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
               std::to_string(d) + ")";
    }
};

class RecordingBitmap : public Bitmap {
public:
    RecordingCanvas canvas;
    int Width() const override { return 210; }
    int Height() const override { return 210; }
    Canvas& GetCanvas() override { return canvas; }
};

// A recording bitmap with a recording layer.
class LayeredBitmap : public RecordingBitmap {
public:
    LayeredBitmap() { layer.bitmap = std::make_unique<RecordingBitmap>(); }
    BitmapLayer* Layer() override { return &layer; }
    RecordingCanvas& LayerCanvas() { return static_cast<RecordingBitmap&>(*layer.bitmap).canvas; }
    BitmapLayer layer;
};

// Gives the state a new face bitmap of type B, which it owns; the bitmap
// stays reachable for the test's look at what was drawn.
template <class B = RecordingBitmap>
B& AttachBitmap(ClockState& state) {
    auto bitmap = std::make_unique<B>();
    B& attached = *bitmap;
    state.FaceBitmap = std::move(bitmap);
    return attached;
}

}  // namespace vesper::testing
