#include "win32/GdiCanvas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "win32/ColorRef.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {

std::atomic<long> g_liveObjects{0};

// One owner (a UniqueHandle) whose handle also counts in LiveGdiObjects.
template <typename Owner>
class Counted {
public:
    using pointer = typename Owner::pointer;

    Counted() noexcept = default;
    // A null handle is held but not counted, matching the test in Drop, so additions and
    // subtractions stay balanced.
    explicit Counted(pointer h) noexcept : owner_(h) {
        if (owner_) ++g_liveObjects;
    }
    // The count travels with the handle, so the total is not touched here. This relies on the
    // moved-from owner testing false in Drop.
    Counted(Counted&& other) noexcept : owner_(std::move(other.owner_)) {}
    Counted& operator=(Counted&& other) noexcept {
        // Without this test a self-move would delete the very handle it is meant to keep.
        if (this != &other) {
            Drop();
            owner_ = std::move(other.owner_);
        }
        return *this;
    }
    ~Counted() { Drop(); }

    pointer get() const noexcept { return owner_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(owner_); }

private:
    void Drop() noexcept {
        if (owner_) {
            owner_.reset();
            --g_liveObjects;
        }
    }
    Owner owner_;
};

// A small least-recently-used cache of GDI objects keyed by their settings.
// The face uses five pens, three brushes and two fonts; the limit only matters
// when the user keeps choosing new hand colours.
template <typename Key, typename Owner>
class ObjectCache {
public:
    // The limit holds for each cache separately, so one canvas keeps at most 8 pens, 8 brushes and
    // 8 fonts, 24 objects in all.
    static constexpr std::size_t Limit = 8;

    // Returns the object for key, making it with make() when it is not cached.
    // The entry returned is never the one evicted next.
    template <typename Make>
    typename Owner::pointer Get(const Key& key, Make make) {
        // Entries run from the least recently used at the front to the most recent at the back.
        auto it =
            std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
        if (it != entries_.end()) {
            // Moves the hit to the back and closes the gap: with A B C D and a hit on B the order
            // becomes A C D B.
            if (it + 1 != entries_.end()) std::rotate(it, it + 1, entries_.end());
            return entries_.back().second.get();
        }
        // Made before anything is evicted, so a make() that throws leaves the cache as it was. For
        // a moment a full cache and the new object together hold nine.
        Counted<Owner> made(make());
        // The newest entry is the one selected into the DC; the oldest is not.
        if (entries_.size() >= Limit) entries_.erase(entries_.begin());
        // Growing the vector moves the owners but not the GDI handles, so a handle returned
        // earlier stays valid until its own entry is evicted. Callers borrow it and must not
        // delete it.
        entries_.emplace_back(key, std::move(made));
        return entries_.back().second.get();
    }
    std::size_t Size() const noexcept { return entries_.size(); }

private:
    std::vector<std::pair<Key, Counted<Owner>>> entries_;
};

// The pen style is not part of the key because RealizePen makes solid pens only.
struct PenKey {
    COLORREF color;
    int width;
    friend bool operator==(const PenKey&, const PenKey&) = default;
};

// Holds every font setting that varies. A further LOGFONTW field made variable in RealizeFont must
// be added here too, or the cache would return a font made with another value.
struct FontKey {
    std::wstring face;
    int height;
    bool bold;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

bool IsInstalled(HDC dc, const std::wstring& face) {
    LOGFONTW query{};
    // Matches the face whatever character sets it supports.
    query.lfCharSet = DEFAULT_CHARSET;
    // LF_FACESIZE is 32 and includes the terminator, so 31 units is the longest name that fits.
    // The zeroed query supplies the terminator after the copy.
    if (face.size() >= LF_FACESIZE) return false;
    std::copy(face.begin(), face.end(), query.lfFaceName);
    bool found = false;
    ::EnumFontFamiliesExW(
        dc, &query,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            // Zero ends the enumeration: one match is enough.
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The face font, the dialogs' font and the faces that stand in for each,
// in the order tried. Where no Japanese Gothic is installed (an English
// Windows has the Japanese fonts only on demand), the numerals still get a
// monospaced face: the face asks by cell height, which these fill alike,
// while the font mapper would choose a proportional one.
const std::array<const wchar_t*, 6> GothicFallbacks = {
    L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",  // ＭＳ ゴシック
    L"MS Gothic",
    L"IPAGothic",
    L"Noto Sans Mono CJK JP",
    L"Consolas",
    L"Courier New",
};
const std::array<const wchar_t*, 4> PGothicFallbacks = {
    L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",  // ＭＳ Ｐゴシック
    L"MS PGothic",
    L"IPAPGothic",
    L"Noto Sans CJK JP",
};

template <std::size_t N>
std::optional<std::wstring> FindIn(const FaceInstalled& installed, const std::array<const wchar_t*, N>& faces,
                                   const std::wstring& requested) {
    if (std::find(faces.begin(), faces.end(), requested) == faces.end()) return std::nullopt;
    for (const wchar_t* face : faces)
        if (installed(face)) return std::wstring(face);
    return std::nullopt;
}

std::wstring FindFace(const std::wstring& requested) {
    WindowDc screen(nullptr);
    return ResolveFontFaceAmong(requested,
                                [&](const std::wstring& face) { return IsInstalled(screen.get(), face); });
}

}  // namespace

std::wstring ResolveFontFaceAmong(std::wstring_view requested, const FaceInstalled& installed) {
    const std::wstring name(requested);
    if (installed(name)) return name;
    if (auto face = FindIn(installed, GothicFallbacks, name)) return *face;
    if (auto face = FindIn(installed, PGothicFallbacks, name)) return *face;
    return name;  // let the font mapper choose
}

// Covers the objects held through Counted: cached pens, brushes and fonts, and the bitmaps with
// their memory DCs. The stock null brush is not included.
long LiveGdiObjects() noexcept {
    return g_liveObjects.load();
}

// Looks up each name once per process and remembers the answer, even when no installed face was
// found, so a font installed later is not noticed for a name already asked for. The result is
// copied out before the guard releases the lock.
std::wstring ResolveFontFace(std::wstring_view requested) {
    static SRWLOCK lock = SRWLOCK_INIT;
    // The transparent comparison lets find take the string_view directly; a string is built only
    // for a new name.
    static std::map<std::wstring, std::wstring, std::less<>> resolved;
    // Releases the lock on every way out, including an exception from the font search or from an
    // allocation.
    struct Guard {
        Guard() { ::AcquireSRWLockExclusive(&lock); }
        ~Guard() { ::ReleaseSRWLockExclusive(&lock); }
    } guard;
    auto it = resolved.find(requested);
    if (it == resolved.end()) {
        std::wstring key(requested);
        it = resolved.emplace(key, FindFace(key)).first;
    }
    return it->second;
}

// ---------------------------------------------------------------------------

struct GdiCanvas::Impl {
    HDC dc;

    // What the caller asked for.
    COLORREF brushColor = RGB(255, 255, 255);
    BrushStyle brushStyle = BrushStyle::Solid;
    COLORREF penColor = RGB(0, 0, 0);
    int penWidth = 1;
    // The name as requested, kept beside the resolved face so that SetFontName can recognise a
    // repeated request.
    std::string fontNameUtf8;
    std::wstring fontFace;
    int fontHeight = 0;
    bool fontBold = false;
    COLORREF fontColor = RGB(0, 0, 0);

    // What is selected into the DC now, and what was there before us.
    HGDIOBJ selectedPen = nullptr;
    HGDIOBJ selectedBrush = nullptr;
    HGDIOBJ selectedFont = nullptr;
    // Null until the first successful selection of that kind, which tells the destructor whether
    // there is anything to put back.
    HGDIOBJ originalPen = nullptr;
    HGDIOBJ originalBrush = nullptr;
    HGDIOBJ originalFont = nullptr;

    ObjectCache<PenKey, UniquePen> pens;
    ObjectCache<COLORREF, UniqueBrush> brushes;
    ObjectCache<FontKey, UniqueFont> fonts;

    explicit Impl(HDC d) : dc(d) {}

    ~Impl() {
        // Give the DC its own objects back before the caches delete ours.
        if (originalPen) ::SelectObject(dc, originalPen);
        if (originalBrush) ::SelectObject(dc, originalBrush);
        if (originalFont) ::SelectObject(dc, originalFont);
    }

    // Skips the GDI call when the object is already in place, which holds only while nobody else
    // changes the selection in this DC. The records change only after success, so a failed
    // selection leaves them in step with the DC.
    void Select(HGDIOBJ obj, HGDIOBJ& selected, HGDIOBJ& original) {
        if (obj == selected) return;
        HGDIOBJ previous = ::SelectObject(dc, obj);
        if (!previous || previous == HGDI_ERROR) throw Win32Error("SelectObject", ::GetLastError());
        // Only the first object replaced belongs to the DC; later ones come from the caches or
        // from stock.
        if (!original) original = previous;
        selected = obj;
    }

    void RealizePen() {
        HPEN pen = pens.Get({penColor, penWidth},
                            [&] { return Check(::CreatePen(PS_SOLID, penWidth, penColor), "CreatePen"); });
        Select(pen, selectedPen, originalPen);
    }

    // Any style but Solid selects the stock null brush, which is neither cached nor deleted.
    // Polygon and Ellipse then draw just their outlines.
    HBRUSH RealizeBrush() {
        HBRUSH brush;
        if (brushStyle == BrushStyle::Solid) {
            brush = brushes.Get(brushColor,
                                [&] { return Check(::CreateSolidBrush(brushColor), "CreateSolidBrush"); });
        } else {
            brush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
        }
        Select(brush, selectedBrush, originalBrush);
        return brush;
    }

    void RealizeFont() {
        HFONT font = fonts.Get({fontFace, fontHeight, fontBold}, [&] {
            LOGFONTW lf{};
            lf.lfHeight = fontHeight;  // positive: the cell height
            lf.lfWeight = fontBold ? FW_BOLD : FW_NORMAL;
            lf.lfCharSet = DEFAULT_CHARSET;
            lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
            lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
            // Grey fringe pixels of smoothed glyphs would survive the white
            // colour key as a halo around every numeral.
            lf.lfQuality = NONANTIALIASED_QUALITY;
            lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
            // Cuts a longer name to 31 units, leaving the last zero of the cleared structure as
            // the terminator.
            const std::size_t n = std::min<std::size_t>(fontFace.size(), LF_FACESIZE - 1);
            std::copy_n(fontFace.begin(), n, lf.lfFaceName);
            return Check(::CreateFontIndirectW(&lf), "CreateFontIndirectW");
        });
        Select(font, selectedFont, originalFont);
    }
};

// Impl is built before the null check, but it only stores the handle and its destructor selects
// nothing while no original object is recorded.
GdiCanvas::GdiCanvas(HDC dc) : dc_(dc), impl_(std::make_unique<Impl>(dc)) {
    if (!dc) throw std::invalid_argument("GdiCanvas needs a device context");
}

GdiCanvas::~GdiCanvas() = default;

// The colour is converted now, not at drawing time, so the stored value stays the same until the
// next call. The other colour setters work the same way.
void GdiCanvas::SetBrushColor(Color color) {
    impl_->brushColor = ColorToRGB(color);
}
void GdiCanvas::SetBrushStyle(BrushStyle style) {
    impl_->brushStyle = style;
}
void GdiCanvas::SetPenColor(Color color) {
    impl_->penColor = ColorToRGB(color);
}
// Zero and negative widths become 1.
void GdiCanvas::SetPenWidth(int width) {
    impl_->penWidth = std::max(width, 1);
}
void GdiCanvas::SetFontName(std::string_view utf8Name) {
    // The face runs through the fallback lookup only when the name changes.
    if (utf8Name == impl_->fontNameUtf8 && !impl_->fontFace.empty()) return;
    impl_->fontNameUtf8 = std::string(utf8Name);
    impl_->fontFace = ResolveFontFace(Widen(utf8Name));
}
void GdiCanvas::SetFontHeight(int height) {
    impl_->fontHeight = height;
}
// Only the bold bit is read; other style flags have no effect.
void GdiCanvas::SetFontStyle(unsigned styleFlags) {
    impl_->fontBold = (styleFlags & fsBold) != 0;
}
void GdiCanvas::SetFontColor(Color color) {
    impl_->fontColor = ColorToRGB(color);
}

// The right and bottom edges are excluded: 0, 0, 10, 5 fills columns 0 to 9 and rows 0 to 4.
// Without a solid brush nothing is painted.
void GdiCanvas::FillRect(const Rect& r) {
    HBRUSH brush = impl_->RealizeBrush();
    if (impl_->brushStyle != BrushStyle::Solid) return;
    const RECT rc{r.left, r.top, r.right, r.bottom};
    Check(::FillRect(dc_, &rc, brush), "FillRect");
}

// The point is the top left corner of the first character cell. A solid brush also fills the cells
// behind the text with its colour; otherwise the background shows through.
void GdiCanvas::TextAt(int x, int y, std::string_view utf8Text) {
    impl_->RealizeFont();
    impl_->RealizeBrush();
    ::SetTextColor(dc_, impl_->fontColor);
    if (impl_->brushStyle == BrushStyle::Solid) {
        ::SetBkMode(dc_, OPAQUE);
        ::SetBkColor(dc_, impl_->brushColor);
    } else {
        ::SetBkMode(dc_, TRANSPARENT);
    }
    ::SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const std::wstring text = Widen(utf8Text);
    Check(::TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size())), "TextOutW");
}

// Fewer than two points draw nothing. GDI joins the last point to the first and fills the inside
// with the current brush.
void GdiCanvas::Polygon(std::span<const Point> points) {
    if (points.size() < 2) return;
    impl_->RealizePen();
    impl_->RealizeBrush();
    // The face draws at most three points; keep the frame free of allocations.
    std::array<POINT, 8> local;
    // Stays empty, and so allocates nothing, for up to eight points; from nine on it holds the
    // converted points.
    std::vector<POINT> heap;
    POINT* pts = local.data();
    if (points.size() > local.size()) {
        heap.resize(points.size());
        pts = heap.data();
    }
    for (std::size_t i = 0; i < points.size(); ++i) pts[i] = {points[i].x, points[i].y};
    Check(::Polygon(dc_, pts, static_cast<int>(points.size())), "Polygon");
}

void GdiCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    impl_->RealizePen();
    impl_->RealizeBrush();
    Check(::Ellipse(dc_, x1, y1, x2, y2), "Ellipse");
}

// The copy needs the source's DC, so a canvas of another kind is refused with an exception.
void GdiCanvas::CopyRect(const Rect& dest, Canvas& src, const Rect& srcRect) {
    auto* source = dynamic_cast<GdiCanvas*>(&src);
    if (!source) throw std::invalid_argument("CopyRect needs a GDI source canvas");
    // Equal sizes copy pixel for pixel. Otherwise COLORONCOLOR drops or repeats rows and columns
    // instead of blending them, so scaling brings in no mixed colours.
    if (dest.Width() == srcRect.Width() && dest.Height() == srcRect.Height()) {
        Check(::BitBlt(dc_, dest.left, dest.top, dest.Width(), dest.Height(), source->dc_, srcRect.left,
                       srcRect.top, SRCCOPY),
              "BitBlt");
    } else {
        ::SetStretchBltMode(dc_, COLORONCOLOR);
        Check(::StretchBlt(dc_, dest.left, dest.top, dest.Width(), dest.Height(), source->dc_, srcRect.left,
                           srcRect.top, srcRect.Width(), srcRect.Height(), SRCCOPY),
              "StretchBlt");
    }
}

int GdiCanvas::CachedObjects() const noexcept {
    return static_cast<int>(impl_->pens.Size() + impl_->brushes.Size() + impl_->fonts.Size());
}

// ---------------------------------------------------------------------------

struct GdiBitmap::Impl {
    // Declared so that the bitmap is put back out of the DC, then the DC
    // deleted, then the bitmap.
    Counted<UniqueBitmap> bitmap;
    Counted<UniqueMemoryDc> dc;
    HGDIOBJ originalBitmap = nullptr;
    // Points into the DIB section's memory, which belongs to the bitmap and goes with it.
    std::uint32_t* bits = nullptr;

    // The tests cover a constructor that threw before the bitmap was selected.
    ~Impl() {
        if (dc && originalBitmap) ::SelectObject(dc.get(), originalBitmap);
    }
};

GdiBitmap::GdiBitmap(int width, int height)
    : width_(width), height_(height), impl_(std::make_unique<Impl>()) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("GdiBitmap needs a positive size");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, which is why Pixel and Pixels can treat the memory as
    // width times height consecutive values.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    impl_->bitmap = Counted<UniqueBitmap>(
        Check(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), "CreateDIBSection"));
    impl_->bits = static_cast<std::uint32_t*>(bits);
    impl_->dc = Counted<UniqueMemoryDc>(Check(::CreateCompatibleDC(nullptr), "CreateCompatibleDC"));
    impl_->originalBitmap = ::SelectObject(impl_->dc.get(), impl_->bitmap.get());
    if (!impl_->originalBitmap || impl_->originalBitmap == HGDI_ERROR)
        throw Win32Error("SelectObject", ::GetLastError());
    // Gives a new bitmap a white ground, so parts never drawn on read as white.
    Check(::PatBlt(impl_->dc.get(), 0, 0, width, height, WHITENESS), "PatBlt");
    // Comes last because the canvas draws on whatever the DC has selected, which must already be
    // our bitmap.
    canvas_ = std::make_unique<GdiCanvas>(impl_->dc.get());
}

GdiBitmap::~GdiBitmap() {
    canvas_.reset();  // its objects leave the DC before the DC goes
}

Canvas& GdiBitmap::GetCanvas() {
    return *canvas_;
}

HDC GdiBitmap::Dc() const noexcept {
    return impl_->dc.get();
}

// The bitmap stays selected in its own DC for the object's lifetime, and GDI allows a bitmap in
// only one DC at a time. The caller borrows the handle.
HBITMAP GdiBitmap::Handle() const noexcept {
    return impl_->bitmap.get();
}

Color GdiBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("GdiBitmap::Pixel");
    ::GdiFlush();
    // The flush above makes batched GDI drawing reach the memory first. With a width of 100, pixel
    // 3, 2 is element 203. A red pixel reads 0x00FF0000 and is returned as 0x000000FF.
    const std::uint32_t rgb = impl_->bits[static_cast<std::size_t>(y) * width_ + x];
    // Memory holds B, G, R, unused; a Color is $00BBGGRR.
    return static_cast<Color>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// A view of the live memory, top row first, valid while the bitmap exists. The flush covers only
// earlier drawing, so call again after drawing more.
std::span<const std::uint32_t> GdiBitmap::Pixels() const {
    ::GdiFlush();
    return {impl_->bits, static_cast<std::size_t>(width_) * height_};
}

// Made on the first call, at this bitmap's size and white. Later calls return the same layer with
// its contents kept; it stays owned by this bitmap.
BitmapLayer* GdiBitmap::Layer() {
    if (!layer_.bitmap) layer_.bitmap = std::make_unique<GdiBitmap>(width_, height_);
    return &layer_;
}

}  // namespace vesper::win
