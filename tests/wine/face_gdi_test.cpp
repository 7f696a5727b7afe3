#include <float.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"
#include "clockface/Frame.h"
#include "tests/support/clockface_started_state.h"
#include "win32/GdiCanvas.h"
#include "win32/SystemClock.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper {
namespace {

using testing::StartedState;
using win::GdiBitmap;

// Draws 10:10:10 (or the given time) on bitmap.
void Draw(GdiBitmap& bitmap, const ClockState& s, CorrectedTime t = {10, 10, 10}, int tenths = 0) {
    DrawFace(bitmap.GetCanvas(), ComputeDialGeometry(t, tenths, s.DialCenter), s, "28");
}

std::vector<Color> Snapshot(const GdiBitmap& b) {
    std::vector<Color> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) v.push_back(b.Pixel(x, y));
    return v;
}

class FacePixels : public ::testing::Test {
protected:
    GdiBitmap bitmap{210, 210};
};

TEST_F(FacePixels, TickZeroIsATwoByTwoBlockAndTickOneASinglePixel) {
    Draw(bitmap, StartedState(clNavy));
    for (auto [x, y] : {std::pair{51, 4}, {52, 4}, {51, 5}, {52, 5}})
        EXPECT_EQ(bitmap.Pixel(x, y), clNavy) << x << "," << y;
    for (auto [x, y] : {std::pair{50, 4}, {53, 4}, {51, 3}, {52, 6}})
        EXPECT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
    EXPECT_EQ(bitmap.Pixel(56, 4), clNavy);
    for (auto [x, y] : {std::pair{55, 4}, {57, 4}, {56, 3}, {56, 5}})
        EXPECT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
}

TEST_F(FacePixels, BackgroundIsExactlyTheKeyWhite) {
    Draw(bitmap, StartedState(clNavy));
    int outside = 0;
    for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 210; ++x)
            if (x >= 100 || y >= 100 || (x < 3 && y < 3)) {
                ASSERT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
                ++outside;
            }
    EXPECT_GT(outside, 30000);
}

TEST_F(FacePixels, OnlyTheFaceColoursAppear) {
    // No grey fringes: text and lines are drawn without smoothing.
    Draw(bitmap, StartedState(clNavy));
    const std::vector<Color> pixels = Snapshot(bitmap);
    const std::set<Color> colours(pixels.begin(), pixels.end());
    EXPECT_EQ(colours, (std::set<Color>{clWhite, clNavy, clBlack, KeySafeWhite}));
}

TEST_F(FacePixels, NumeralsAreDrawnInHandColour) {
    Draw(bitmap, StartedState(clNavy));
    // The cells of "3" (85,44) and "9" (9,44), 16 pixels high.
    for (Point at : {Point{85, 44}, Point{9, 44}}) {
        int ink = 0;
        for (int y = at.y; y < at.y + 16; ++y)
            for (int x = at.x; x < at.x + 8; ++x) ink += bitmap.Pixel(x, y) == clNavy;
        EXPECT_GT(ink, 15) << at.x;
    }
}

// The box interior without the day's ink and the bevel's diagonals.
std::multiset<Color> DateBoxColours(const GdiBitmap& b) {
    std::multiset<Color> c;
    for (int y = DateBoxRect.top; y < DateBoxRect.bottom; ++y)
        for (int x = DateBoxRect.left; x < DateBoxRect.right; ++x) c.insert(b.Pixel(x, y));
    return c;
}

TEST_F(FacePixels, DateBoxIsWhiteWithoutCorrectionAndRedWithOne) {
    ClockState s = StartedState(clNavy);
    Draw(bitmap, s);
    auto plain = DateBoxColours(bitmap);
    EXPECT_GT(plain.count(clWhite), 60u);
    EXPECT_EQ(plain.count(clRed), 0u);
    EXPECT_GT(plain.count(clNavy), 10u);  // the day's digits

    s.MinOffset = -1;
    Draw(bitmap, s);
    auto corrected = DateBoxColours(bitmap);
    EXPECT_EQ(corrected.count(clWhite), 0u);
    EXPECT_EQ(corrected.count(clRed), plain.count(clWhite));
    EXPECT_EQ(corrected.count(clNavy), plain.count(clNavy));
}

TEST_F(FacePixels, BevelIsDarkAboveAndLeftLightBelowAndRight) {
    ClockState s = StartedState(clNavy);
    s.SecOffset = 5;  // the bevel does not depend on the box colour
    for (int pass = 0; pass < 2; ++pass) {
        Draw(bitmap, s, {7, 35, 0});  // all hands clear of the box
        for (int x = 64; x <= 80; ++x) EXPECT_EQ(bitmap.Pixel(x, 45), clBlack) << "top " << x;
        for (int y = 45; y <= 57; ++y) EXPECT_EQ(bitmap.Pixel(64, y), clBlack) << "left " << y;
        for (int x = 65; x <= 80; ++x) EXPECT_EQ(bitmap.Pixel(x, 57), KeySafeWhite) << "bottom " << x;
        for (int y = 46; y <= 57; ++y) EXPECT_EQ(bitmap.Pixel(80, y), KeySafeWhite) << "right " << y;
        s.SecOffset = 0;
    }
}

TEST_F(FacePixels, HandsRunFromTipToTail) {
    ClockState s = StartedState(clNavy);
    const DialGeometry g = ComputeDialGeometry({7, 35, 0}, 0, s.DialCenter);
    Draw(bitmap, s, {7, 35, 0});
    for (Point p : {g.HourTip, g.MinuteTip, g.SecondTip, g.SecondTail, s.DialCenter})
        EXPECT_EQ(bitmap.Pixel(p.x, p.y), clNavy) << p.x << "," << p.y;
    // The hub fills its 10x10 rectangle's middle and stays inside it.
    EXPECT_EQ(bitmap.Pixel(46, 51), clNavy);
    EXPECT_EQ(bitmap.Pixel(55, 51), clNavy);
    EXPECT_EQ(bitmap.Pixel(55, 46), clWhite);
}

TEST_F(FacePixels, OffWhiteHandsKeepEveryInkPixelOffTheKey) {
    // Hand pixels drawn in navy and in the off-white must cover the same places.
    Draw(bitmap, StartedState(clNavy), {4, 45, 118}, 7);
    const std::vector<Color> navy = Snapshot(bitmap);
    // $FFFFFE as the colour dialog stores white, and hand-edited colours that
    // GDI would draw as the key's white: these must not vanish.
    ASSERT_EQ(::GetSysColor(COLOR_WINDOW), RGB(255, 255, 255)) << "a white system";
    const std::pair<const char*, Color> hands[] = {{"$FFFFFE", KeySafeWhite},
                                                   {"clWhite", clWhite},
                                                   {"-1", -1},
                                                   {"clWindow", static_cast<Color>(0x80000005)}};
    for (const auto& [name, hand] : hands) {
        SCOPED_TRACE(name);
        Draw(bitmap, StartedState(hand), {4, 45, 118}, 7);
        const std::vector<Color> light = Snapshot(bitmap);
        int ink = 0;
        for (std::size_t i = 0; i < navy.size(); ++i) {
            if (navy[i] == clNavy) {
                ++ink;
                ASSERT_EQ(light[i], KeySafeWhite) << "pixel " << i % 210 << "," << i / 210;
            }
        }
        EXPECT_GT(ink, 400);
    }
}

TEST_F(FacePixels, SameInputsSamePixels) {
    ClockState s = StartedState(clNavy);
    Draw(bitmap, s, {6, 30, 45}, 9);
    const std::vector<Color> first = Snapshot(bitmap);

    GdiBitmap other(210, 210);
    ClockState changed = StartedState(clLime);
    changed.HourOffset = 3;
    Draw(other, changed, {1, 2, 3}, 4);
    Draw(other, s, {6, 30, 45}, 9);
    EXPECT_EQ(Snapshot(other), first);
}

TEST(FaceFont, ResolvesToAnInstalledGothicWithTheRightCellHeights) {
    const std::wstring face = win::ResolveFontFace(L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
    const std::set<std::wstring> gothics = {L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", L"MS Gothic",
                                            L"IPAGothic", L"Noto Sans Mono CJK JP"};
    EXPECT_TRUE(gothics.count(face)) << win::Narrow(face);
    EXPECT_EQ(win::ResolveFontFace(L"Some Font That Is Not Here"), L"Some Font That Is Not Here");

    GdiBitmap bitmap(32, 32);
    Canvas& canvas = bitmap.GetCanvas();
    canvas.SetFontName(FaceFontName);
    canvas.SetFontStyle(fsBold);
    for (int height : {NumeralFontHeight, DayFontHeight}) {
        canvas.SetFontHeight(height);
        canvas.TextAt(0, 0, "1");  // selects the font
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(bitmap.Dc(), &tm));
        EXPECT_EQ(tm.tmHeight, height);
        EXPECT_GE(tm.tmWeight, FW_BOLD);
        wchar_t selected[LF_FACESIZE] = {};
        GetTextFaceW(bitmap.Dc(), LF_FACESIZE, selected);
        EXPECT_EQ(std::wstring(selected), face);
    }
}

// Counts pixels of colour c inside r.
int Count(const GdiBitmap& b, Rect r, Color c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += b.Pixel(x, y) == c;
    return n;
}

// A system without the Japanese fonts (an English Windows installs them only
// on demand): the face's numerals take Consolas, then Courier New, never
// the proportional face the font mapper would pick; the dialogs' font has
// no monospaced stand-in.
TEST(FaceFont, WithoutAJapaneseGothicTheNumeralsTakeAMonospacedFace) {
    const std::wstring gothic = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
    const std::wstring pgothic = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
    const struct {
        std::wstring requested;
        std::set<std::wstring> installed;
        std::wstring chosen;
    } cases[] = {
        {gothic, {gothic, L"Consolas"}, gothic},
        {gothic, {L"IPAGothic", L"Consolas", L"Courier New"}, L"IPAGothic"},
        {gothic, {L"Consolas", L"Courier New", L"Segoe UI", L"Arial"}, L"Consolas"},
        {gothic, {L"Courier New", L"Segoe UI", L"Arial"}, L"Courier New"},
        {gothic, {L"Segoe UI", L"Arial"}, gothic},  // nothing better: the font mapper's choice
        {pgothic, {L"Consolas", L"Courier New", L"Segoe UI"}, pgothic},
        {pgothic, {L"IPAPGothic", L"Consolas"}, L"IPAPGothic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::Narrow(c.requested) + " -> " + win::Narrow(c.chosen));
        int asked = 0;
        EXPECT_EQ(win::ResolveFontFaceAmong(c.requested,
                                            [&](const std::wstring& face) {
                                                ++asked;
                                                return c.installed.count(face) > 0;
                                            }),
                  c.chosen);
        EXPECT_GT(asked, 0);
    }
}

TEST(GdiSurface, FillRectAndEllipseLeaveRightAndBottomOut) {
    GdiBitmap b(20, 20);
    Canvas& c = b.GetCanvas();
    c.SetBrushColor(clBlack);
    c.SetBrushStyle(BrushStyle::Solid);
    c.FillRect({2, 3, 6, 8});
    EXPECT_EQ(Count(b, {0, 0, 20, 20}, clBlack), 4 * 5);
    EXPECT_EQ(Count(b, {2, 3, 6, 8}, clBlack), 4 * 5);

    GdiBitmap e(20, 20);
    e.GetCanvas().SetBrushColor(clRed);
    e.GetCanvas().SetPenColor(clRed);
    e.GetCanvas().SetPenWidth(1);
    e.GetCanvas().Ellipse(5, 5, 15, 15);
    EXPECT_EQ(Count(e, {5, 5, 15, 15}, clRed), Count(e, {0, 0, 20, 20}, clRed));
    EXPECT_EQ(e.Pixel(10, 5), clRed);
    EXPECT_EQ(e.Pixel(14, 10), clRed);
}

TEST(GdiSurface, TextAtFillsItsCellOnlyWithASolidBrush) {
    for (BrushStyle style : {BrushStyle::Solid, BrushStyle::Clear}) {
        GdiBitmap b(40, 40);
        Canvas& c = b.GetCanvas();
        c.SetBrushColor(clBlack);
        c.SetBrushStyle(BrushStyle::Solid);
        c.FillRect({0, 0, 40, 40});
        c.SetBrushColor(clRed);
        c.SetBrushStyle(style);
        c.SetFontName(FaceFontName);
        c.SetFontHeight(NumeralFontHeight);
        c.SetFontStyle(fsBold);
        c.SetFontColor(clLime);
        c.TextAt(10, 10, "1");
        const Rect cell{10, 10, 14, 10 + NumeralFontHeight};  // the left part of the cell
        EXPECT_GT(Count(b, cell, clLime), 0);
        if (style == BrushStyle::Solid) {
            EXPECT_EQ(Count(b, cell, clBlack), 0);
            EXPECT_EQ(b.Pixel(10, 10 + NumeralFontHeight), clBlack);  // the cell ends there
        } else {
            EXPECT_EQ(Count(b, {0, 0, 40, 40}, clRed), 0);
        }
    }
}

TEST(GdiSurface, CopyRectDropsWhatFallsOutside) {
    GdiBitmap face(210, 210);
    Draw(face, StartedState(clNavy));
    GdiBitmap image(150, 150);
    image.GetCanvas().CopyRect({0, 0, 210, 210}, face.GetCanvas(), {0, 0, 210, 210});
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) ASSERT_EQ(image.Pixel(x, y), face.Pixel(x, y)) << x << "," << y;
}

TEST(GdiSurface, FramesCreateNothingAfterTheFirst) {
    const long before = win::LiveGdiObjects();
    {
        ClockState s = StartedState(clNavy);
        s.FaceBitmap = std::make_unique<GdiBitmap>(210, 210);
        EXPECT_EQ(win::LiveGdiObjects(), before + 2);  // the DIB section and its DC
        win::SystemClock clock;
        s.SecOffset = 1;  // a red date box too
        ASSERT_TRUE(DrawFrame(s, clock));
        const long afterOne = win::LiveGdiObjects();
        // The dial's layer (a DIB section and its DC) with two pens (black,
        // off-white), three brushes and two fonts; on the face itself three
        // pens (the hand widths) and the hand brush.
        EXPECT_EQ(afterOne, before + 2 + 2 + 7 + 4);
        for (int i = 0; i < 200; ++i) {
            s.SecOffset = i % 3 - 1;
            ASSERT_TRUE(DrawFrame(s, clock));
        }
        EXPECT_EQ(win::LiveGdiObjects(), afterOne);
        // New hand colours are bounded by the cache, not by the number of choices.
        for (int i = 0; i < 50; ++i) {
            s.HandColor = 0x010101 * i;
            ASSERT_TRUE(DrawFrame(s, clock));
        }
        EXPECT_LE(win::LiveGdiObjects(), before + 2 + 2 + 2 * 3 * 8);
        s.FaceBitmap.reset();
        EXPECT_FALSE(DrawFrame(s, clock));
    }
    EXPECT_EQ(win::LiveGdiObjects(), before);
}

// A face bitmap that keeps no layer, so every frame is drawn whole.
class WholeBitmap : public GdiBitmap {
public:
    WholeBitmap() : GdiBitmap(210, 210) {}
    BitmapLayer* Layer() override { return nullptr; }
};

class SteppedClock : public WallClock {
public:
    LocalDateTime now{2024, 1, 31, 23, 59, 58, 0};
    LocalDateTime Now() override { return now; }
    void Step(int ms) {
        now.millisecond += ms;
        for (; now.millisecond >= 1000; now.millisecond -= 1000) ++now.second;
        for (; now.second >= 60; now.second -= 60) ++now.minute;
        for (; now.minute >= 60; now.minute -= 60) ++now.hour;
        if (now.hour >= 24) {
            now.hour -= 24;
            now.day = now.day == 31 ? 1 : now.day + 1;
        }
    }
};

// The frame copies the dial from its layer and draws only the hands; every
// pixel must be that of the whole drawing, through colour, correction and
// date changes that redraw the layer and frames that reuse it.
TEST(FaceLayer, EveryFrameMatchesTheWholeDrawingPixelForPixel) {
    ClockState layered = StartedState(clNavy);
    layered.FaceBitmap = std::make_unique<GdiBitmap>(210, 210);
    ClockState whole = StartedState(clNavy);
    whole.FaceBitmap = std::make_unique<WholeBitmap>();
    auto& layeredBitmap = static_cast<GdiBitmap&>(*layered.FaceBitmap);
    auto& wholeBitmap = static_cast<GdiBitmap&>(*whole.FaceBitmap);
    ASSERT_NE(layeredBitmap.Layer(), nullptr);

    struct Step {
        const char* change;
        void (*apply)(ClockState&);
    };
    const Step steps[] = {
        {"none", [](ClockState&) {}},
        {"off-white hands", [](ClockState& s) { s.HandColor = KeySafeWhite; }},
        {"red hands", [](ClockState& s) { s.HandColor = clRed; }},
        {"a correction", [](ClockState& s) { s.SecOffset = -7; }},
        {"lime date box", [](ClockState& s) { s.OffsetDateColor = clLime; }},
        {"no correction", [](ClockState& s) { s.SecOffset = 0; }},
        {"a system colour for the hands", [](ClockState& s) { s.HandColor = clBtnFace; }},
        {"white hands, drawn off-white", [](ClockState& s) { s.HandColor = clWhite; }},
        {"black hands", [](ClockState& s) { s.HandColor = clBlack; }},
    };
    SteppedClock clock;
    int frame = 0;
    for (const Step& step : steps) {
        step.apply(layered);
        step.apply(whole);
        // Eight frames a step, 300 ms apart: seconds, minutes, the hour and
        // the day roll over during the run.
        for (int i = 0; i < 8; ++i, ++frame) {
            ASSERT_TRUE(DrawFrame(layered, clock));
            ASSERT_TRUE(DrawFrame(whole, clock));
            ASSERT_EQ(layered.TenthCount, whole.TenthCount);
            const auto a = layeredBitmap.Pixels();
            const auto b = wholeBitmap.Pixels();
            ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()))
                << "frame " << frame << " after " << step.change;
            clock.Step(300);
        }
    }
    EXPECT_EQ(clock.now.day, 1);
}

TEST(DialPrecision, HoldsUnderDoublePrecisionControl) {
    // Some Windows threads run the x87 unit at 53 bits; the dial must not care.
    unsigned short saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    const unsigned short doublePrecision = static_cast<unsigned short>((saved & ~0x0300u) | 0x0200u);
    asm volatile("fldcw %0" : : "m"(doublePrecision));
    // Two hand positions on a half-pixel that 53-bit rounding moves.
    const DialGeometry early = ComputeDialGeometry({2, 30, -5}, 0, {51, 51});
    const DialGeometry late = ComputeDialGeometry({-1, 0, 0}, 0, {51, 51});
    unsigned short during = 0;
    asm volatile("fnstcw %0" : "=m"(during));
    asm volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(during, doublePrecision);  // left as the caller had it
    EXPECT_EQ(early.SecondTip, (Point{29, 14}));
    EXPECT_EQ(late.HourTip, (Point{37, 28}));
}

}  // namespace
}  // namespace vesper
