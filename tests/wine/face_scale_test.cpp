// The face drawn through GDI at other scales (monitor DPI times the chosen
// size): the pixels of the scaled layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"
#include "tests/support/clockface_started_state.h"
#include "win32/GdiCanvas.h"

namespace vesper {
namespace {

using testing::StartedState;
using win::GdiBitmap;

struct Scale {
    int dpi, size;
};

class ScaledFacePixels : public ::testing::TestWithParam<Scale> {
protected:
    // The DPI whose face at 100 % this one is (a whole number for every case).
    int dpi() const { return GetParam().dpi * GetParam().size / 100; }
    FaceScale scale() const { return FaceScale(GetParam().dpi, GetParam().size); }
    ClockState State(Color hand = clNavy) const {
        ClockState s = StartedState(hand);
        SetFaceScale(s, GetParam().dpi, GetParam().size);
        s.FaceRect = s.Layout.FaceRect;
        s.DialCenter = s.Layout.DialCenter;
        return s;
    }
    DialGeometry Geometry(const ClockState& s, CorrectedTime t) const {
        return ComputeDialGeometry(t, 0, s.DialCenter, s.Layout);
    }
    // 7:35:00 keeps every hand clear of the date box.
    void Draw(const ClockState& s, CorrectedTime t = {7, 35, 0}) {
        DrawFace(bitmap.GetCanvas(), Geometry(s, t), s, "28");
    }
    int Scaled(int v) const { return scale().Length(v); }

    GdiBitmap bitmap{FaceLayoutAt(scale()).FaceRect.right, FaceLayoutAt(scale()).FaceRect.bottom};
};

TEST_P(ScaledFacePixels, OnlyTheFaceColoursAppear) {
    // No grey around numerals or hands: text and lines stay unsmoothed.
    Draw(State());
    std::set<Color> colours;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) colours.insert(bitmap.Pixel(x, y));
    // Comparing whole sets works both ways: a blended shade fails, and so does a face colour that
    // was not drawn.
    EXPECT_EQ(colours, (std::set<Color>{clWhite, clNavy, clBlack, KeySafeWhite}));
}

TEST_P(ScaledFacePixels, EveryTickIsAFullBlockInTheHandColour) {
    const ClockState s = State();
    Draw(s);
    const DialGeometry g = Geometry(s, {7, 35, 0});
    for (int i = 0; i < TickCount; ++i) {
        const Point p = g.TickPoints[static_cast<std::size_t>(i)];
        const int n = s.Layout.TickSize(i);
        for (int y = p.y; y < p.y + n; ++y)
            for (int x = p.x; x < p.x + n; ++x) EXPECT_EQ(bitmap.Pixel(x, y), clNavy) << "tick " << i;
        // Nothing drawn just outside the block on the side away from the centre.
        const int outX = p.x + (p.x < s.DialCenter.x ? -1 : n), outY = p.y + (p.y < s.DialCenter.y ? -1 : n);
        if (std::abs(p.x + n / 2 - s.DialCenter.x) > n && std::abs(p.y + n / 2 - s.DialCenter.y) > n) {
            EXPECT_EQ(bitmap.Pixel(outX, outY), clWhite) << "beyond tick " << i;
        }
    }
}

TEST_P(ScaledFacePixels, HandsReachTheirScaledTips) {
    const ClockState s = State();
    Draw(s);
    const DialGeometry g = Geometry(s, {7, 35, 0});
    for (Point p : {g.HourTip, g.MinuteTip, g.SecondTip, g.SecondTail, s.DialCenter})
        EXPECT_EQ(bitmap.Pixel(p.x, p.y), clNavy) << p.x << "," << p.y;
    // The hour hand is as thick as its scaled pen: across the line's middle.
    const Point mid{(g.HourTip.x + s.DialCenter.x) / 2, (g.HourTip.y + s.DialCenter.y) / 2};
    int ink = 0;
    for (int d = -5 * dpi() / 96; d <= 5 * dpi() / 96; ++d) ink += bitmap.Pixel(mid.x + d, mid.y) == clNavy;
    EXPECT_GE(ink, scale().Width(3) - 1);
}

TEST_P(ScaledFacePixels, DateBoxIsRedWhileCorrectedAndItsBevelFramesIt) {
    ClockState s = State();
    s.MinOffset = 3;
    Draw(s);
    const Rect box{Scaled(DateBoxRect.left), Scaled(DateBoxRect.top), Scaled(DateBoxRect.right),
                   Scaled(DateBoxRect.bottom)};
    int red = 0, white = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            red += bitmap.Pixel(x, y) == clRed;
            white += bitmap.Pixel(x, y) == clWhite;
        }
    EXPECT_EQ(white, 0);
    EXPECT_GT(red, box.Width() * box.Height() / 3);
    // Dark above and to the left, light below and to the right.
    const int mx = (box.left + box.right) / 2, my = (box.top + box.bottom) / 2;
    EXPECT_EQ(bitmap.Pixel(mx, box.top - 1), clBlack);
    EXPECT_EQ(bitmap.Pixel(box.left - 1, my), clBlack);
    int lightBelow = 0, lightRight = 0;
    for (int d = 0; d <= scale().Width(1) + 1; ++d) {
        lightBelow += bitmap.Pixel(mx, box.bottom + d) == KeySafeWhite;
        lightRight += bitmap.Pixel(box.right + d, my) == KeySafeWhite;
    }
    EXPECT_GE(lightBelow, 1);
    EXPECT_GE(lightRight, 1);
}

TEST_P(ScaledFacePixels, NumeralsAreScaledAndOutsideTheDiscIsWhite) {
    Draw(State());
    // The cell of "3", at its scaled place and height, holds ink.
    int ink = 0;
    for (int y = Scaled(44); y < Scaled(44 + 16); ++y)
        for (int x = Scaled(85); x < Scaled(85 + 8); ++x) ink += bitmap.Pixel(x, y) == clNavy;
    EXPECT_GT(ink, 15 * dpi() / 96);
    const Rect disc = FaceLayoutAt(scale()).Disc;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (x >= disc.right || y >= disc.bottom) {
                ASSERT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFacePixels,
                         ::testing::Values(Scale{120, 100}, Scale{144, 100}, Scale{192, 100}, Scale{288, 100},
                                           Scale{96, 75}, Scale{96, 200}, Scale{144, 150}, Scale{120, 200}),
                         [](const ::testing::TestParamInfo<Scale>& info) {
                             return "Dpi" + std::to_string(info.param.dpi) + "Size" +
                                    std::to_string(info.param.size);
                         });

}  // namespace
}  // namespace vesper
