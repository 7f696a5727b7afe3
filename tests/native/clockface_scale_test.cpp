// The face at other scales (monitor DPI times the chosen size): every length
// of the 96-DPI, 100 % layout scaled before it is rounded, the ticks evenly
// spaced and symmetric, and the designed face untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"
#include "clockface/Frame.h"
#include "tests/support/clockface_recording_canvas.h"
#include "tests/support/clockface_started_state.h"

namespace vesper {
namespace {

using testing::AttachBitmap;
using testing::FixedClock;
using testing::LayeredBitmap;
using testing::RecordingBitmap;
using testing::RecordingCanvas;
using testing::StartedState;

// A monitor DPI and a chosen size.
struct Scale {
    int dpi;
    int size;
};

// Every offered size at the usual display scales (100 %, 125 %, 150 %,
// 200 %), and the larger display scales at 100 %; except the designed face.
std::vector<Scale> ScaledFaces() {
    std::vector<Scale> out;
    for (int dpi : {96, 120, 144, 192})
        for (int size : {75, 100, 150, 200})
            if (dpi != 96 || size != 100) out.push_back({dpi, size});
    for (int dpi : {168, 240, 288}) out.push_back({dpi, 100});
    return out;
}

// Tick i's point, the middle of its block's top-left pixel shifted back by
// the block's growth: the point the offset from the centre was rounded to.
Point TickPoint(const DialGeometry& g, const FaceLayout& l, int i) {
    const Point p = g.TickPoints[static_cast<std::size_t>(i)];
    const int shift = (l.TickSize(i) - 1) / 2;
    return {p.x + shift, p.y + shift};
}

Point Offset(Point p, Point center) {
    return {p.x - center.x, p.y - center.y};
}

class ScaledDial : public ::testing::TestWithParam<Scale> {
protected:
    FaceScale scale() const { return FaceScale(GetParam().dpi, GetParam().size); }
    // Pixels of the face per designed pixel.
    double factor() const { return GetParam().dpi / 96.0 * GetParam().size / 100.0; }
    const FaceLayout& layout() const { return layout_; }
    DialGeometry At(CorrectedTime t, int tenths = 0) const {
        return ComputeDialGeometry(t, tenths, layout_.DialCenter, layout_);
    }
    int Scaled(int v) const { return static_cast<int>(std::lround(v * factor())); }

    FaceLayout layout_ = FaceLayoutAt(scale());
};

TEST_P(ScaledDial, TicksLieOnTheScaledCircle) {
    const DialGeometry g = At({10, 10, 10});
    const Point c = layout().DialCenter;
    const double radius = TickRadius * factor();
    for (int i = 0; i < TickCount; ++i) {
        const Point d = Offset(TickPoint(g, layout(), i), c);
        EXPECT_NEAR(std::hypot(d.x, d.y), radius, 1.0) << "tick " << i;
    }
}

TEST_P(ScaledDial, TicksMirrorExactlyAcrossBothAxesAndTheDiagonal) {
    const DialGeometry g = At({0, 0, 0});
    const Point c = layout().DialCenter;
    auto d = [&](int i) { return Offset(TickPoint(g, layout(), i % TickCount), c); };
    for (int i = 0; i < TickCount; ++i) {
        EXPECT_EQ(d(60 - i), (Point{-d(i).x, d(i).y})) << "tick " << i << " across the 12-6 line";
        EXPECT_EQ(d((90 - i) % 60), (Point{d(i).x, -d(i).y})) << "tick " << i << " across the 3-9 line";
        EXPECT_EQ(d((75 - i) % 60), (Point{-d(i).y, -d(i).x})) << "tick " << i << " across the diagonal";
    }
    // The designed table itself is not quite symmetric: ticks 20 and 40 sit
    // on a half pixel and fall different ways.
    const DialGeometry designed = ComputeDialGeometry({0, 0, 0}, 0, {51, 51});
    EXPECT_EQ(designed.TickPoints[20], (Point{92, 75}));
    EXPECT_EQ(designed.TickPoints[40], (Point{10, 74}));
}

TEST_P(ScaledDial, TicksAreEvenlySpaced) {
    const DialGeometry g = At({0, 0, 0});
    const double step = 2 * M_PI * TickRadius * factor() / TickCount;
    for (int i = 0; i < TickCount; ++i) {
        const Point a = TickPoint(g, layout(), i), b = TickPoint(g, layout(), (i + 1) % TickCount);
        // Two roundings of at most half a pixel in each coordinate.
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), step, std::sqrt(2.0)) << "ticks " << i << "-" << i + 1;
    }
}

TEST_P(ScaledDial, TickBlocksGrowWithTheScaleAndKeepTheirMiddle) {
    const DialGeometry g = At({0, 0, 0});
    const int big = layout().TickSize(0), small = layout().TickSize(1);
    EXPECT_EQ(big, std::max(1, static_cast<int>(std::lround(2 * factor()))));
    EXPECT_EQ(small, std::max(1, static_cast<int>(std::lround(factor()))));
    EXPECT_GE(big, small);
    // Tick 0 at twelve: its block straddles the centre line as at 96 DPI.
    const Point c = layout().DialCenter;
    const Point top = g.TickPoints[0];
    EXPECT_LE(top.x, c.x);
    EXPECT_GE(top.x + big, c.x + 1);
}

// The worked hand table at 96 DPI, taken to the scale: each tip keeps its
// direction and lies at the scaled radius.
struct Hands {
    CorrectedTime time;
    int tenths;
};
const Hands WorkedTimes[] = {{{12, 0, 0}, 0},  {{3, 0, 0}, 0},   {{9, 15, 30}, 5},  {{10, 10, 10}, 0},
                             {{2, 30, -5}, 0}, {{6, 30, 45}, 9}, {{12, 59, 59}, 9}, {{4, 45, 118}, 0}};

TEST_P(ScaledDial, HandTipsLieAtTheScaledRadiiInTheirDirections) {
    const Point c = layout().DialCenter;
    const double s = factor();
    for (const Hands& h : WorkedTimes) {
        const DialGeometry g = At(h.time, h.tenths);
        struct Tip {
            const char* name;
            Point at;
            double angle;
            int radius;
        };
        for (const Tip& t : {Tip{"second", g.SecondTip, g.SecondAngle, SecondRadius},
                             Tip{"tail", g.SecondTail, g.SecondTailAngle, SecondTailRadius},
                             Tip{"minute", g.MinuteTip, g.MinuteAngle, MinuteRadius},
                             Tip{"hour", g.HourTip, g.HourAngle, HourRadius}}) {
            const double x = t.radius * s * std::cos(t.angle), y = -t.radius * s * std::sin(t.angle);
            EXPECT_LE(std::abs(t.at.x - c.x - x), 0.5 + 1e-9)
                << t.name << " at " << h.time.Hour << ":" << h.time.Minute << ":" << h.time.Second;
            EXPECT_LE(std::abs(t.at.y - c.y - y), 0.5 + 1e-9) << t.name;
        }
    }
    // Straight up at noon: the tips sit exactly on the centre line.
    const DialGeometry noon = At({12, 0, 0});
    // (Half pixels go to the even one, as at 96 DPI.)
    EXPECT_EQ(noon.SecondTip, (Point{c.x, c.y - static_cast<int>(std::nearbyint(SecondRadius * s))}));
    EXPECT_EQ(noon.MinuteTip, (Point{c.x, c.y - static_cast<int>(std::nearbyint(MinuteRadius * s))}));
    EXPECT_EQ(noon.HourTip.x, c.x);
}

// The lines of a recorded drawing that start with the prefix.
std::vector<std::string> Lines(const RecordingCanvas& c, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : c.log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

TEST_P(ScaledDial, EveryLengthOfTheDrawingIsScaled) {
    ClockState s = StartedState();
    const FaceLayout l = layout();
    s.FaceRect = l.FaceRect;
    s.DialCenter = l.DialCenter;
    s.Layout = l;
    RecordingCanvas canvas;
    DrawFace(canvas, At({10, 10, 10}), s, "05");
    auto scaled = [&](int v) { return std::to_string(Scaled(v)); };
    auto widthOf = [&](int v) { return std::max(1, Scaled(v)); };
    auto width = [&](int v) { return "Pen.Width " + std::to_string(widthOf(v)); };

    EXPECT_EQ(Lines(canvas, "FillRect")[0], "FillRect (0,0," + scaled(210) + "," + scaled(210) + ")");
    // The day's cell never reaches over the box's light lower edge.
    const int dayHeight = std::min(Scaled(11), Scaled(56) + widthOf(1) - Scaled(46));
    EXPECT_GE(dayHeight, Scaled(11) - 1);
    EXPECT_EQ(
        Lines(canvas, "Font.Height"),
        (std::vector<std::string>{"Font.Height " + scaled(16), "Font.Height " + std::to_string(dayHeight)}));
    EXPECT_EQ(Lines(canvas, "TextOut")[0], "TextOut (" + scaled(43) + "," + scaled(7) + ") 12");
    EXPECT_EQ(Lines(canvas, "TextOut").back(), "TextOut (" + scaled(65) + "," + scaled(46) + ") 05");
    EXPECT_EQ(Lines(canvas, "FillRect")[1],
              "FillRect (" + scaled(65) + "," + scaled(46) + "," + scaled(79) + "," + scaled(56) + ")");
    // Bevel, hour, minute and second hands: never thinner than a pixel. The
    // bevel's edges are as many one-pixel outlines as a pixel grows into.
    EXPECT_EQ(Lines(canvas, "Pen.Width"),
              (std::vector<std::string>{"Pen.Width 1", width(3), width(2), width(1)}));
    EXPECT_EQ(Lines(canvas, "Polygon").size(), 2u * static_cast<unsigned>(widthOf(1)) + 3u);
    for (const std::string& w : Lines(canvas, "Pen.Width")) EXPECT_GE(std::stoi(w.substr(10)), 1);
    const int hub = Scaled(5);
    const Point c = l.DialCenter;
    EXPECT_EQ(Lines(canvas, "Ellipse")[0],
              "Ellipse " + RecordingCanvas::Box(c.x - hub, c.y - hub, c.x + hub, c.y + hub));
    // The ticks are the blocks of the geometry at their scaled size.
    const std::vector<std::string> fills = Lines(canvas, "FillRect");
    ASSERT_EQ(fills.size(), 2u + TickCount);
    const DialGeometry g = At({10, 10, 10});
    for (int i = 0; i < TickCount; ++i) {
        const Point p = g.TickPoints[static_cast<std::size_t>(i)];
        const int n = i % 5 == 0 ? widthOf(2) : widthOf(1);
        EXPECT_EQ(fills[2 + static_cast<std::size_t>(i)],
                  "FillRect " + RecordingCanvas::Box(p.x, p.y, p.x + n, p.y + n));
    }
}

TEST_P(ScaledDial, LayoutScalesTheWindowTheImageAndTheDisc) {
    const FaceLayout l = layout();
    const double s = factor();
    EXPECT_EQ(l.WindowSize, static_cast<int>(std::lround(125 * s)));
    EXPECT_EQ(l.FaceRect,
              (Rect{0, 0, static_cast<int>(std::lround(210 * s)), static_cast<int>(std::lround(210 * s))}));
    EXPECT_EQ(l.ImageSize, static_cast<int>(std::lround(150 * s)));
    EXPECT_NEAR(l.Disc.Width(), 100 * s, 1.0);
    EXPECT_EQ(l.Disc.Width(), l.Disc.Height());
    // As at 96 DPI, the disc is centred on the corner after the dial's centre
    // pixel, and the tick circle lies inside it.
    EXPECT_EQ(l.Disc.left + l.Disc.right, 2 * (l.DialCenter.x + 1));
    EXPECT_EQ(l.Disc.top + l.Disc.bottom, 2 * (l.DialCenter.y + 1));
    EXPECT_LT(TickRadius * s + l.TickSize(0), l.Disc.Width() / 2.0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDial, ::testing::ValuesIn(ScaledFaces()),
                         [](const ::testing::TestParamInfo<Scale>& info) {
                             return "Dpi" + std::to_string(info.param.dpi) + "Size" +
                                    std::to_string(info.param.size);
                         });

// The size and the DPI are one scale: 96 DPI at 200 % is the 192-DPI face,
// 192 DPI at 75 % the 144-DPI one, 192 DPI at 50 % the designed one.
TEST(FaceScales, EqualProductsAreTheSameFace) {
    struct Case {
        Scale a, b;
    };
    for (const Case& c :
         {Case{{96, 200}, {192, 100}}, Case{{192, 75}, {144, 100}}, Case{{144, 200}, {288, 100}},
          Case{{120, 200}, {240, 100}}, Case{{192, 50}, {96, 100}}}) {
        const FaceScale a(c.a.dpi, c.a.size), b(c.b.dpi, c.b.size);
        EXPECT_EQ(a, b) << c.a.dpi << " DPI at " << c.a.size << " %";
        const FaceLayout la = FaceLayoutAt(a), lb = FaceLayoutAt(b);
        EXPECT_EQ(la.WindowSize, lb.WindowSize);
        EXPECT_EQ(la.Disc, lb.Disc);
        EXPECT_EQ(la.TickOffsets, lb.TickOffsets);
        EXPECT_EQ(la.NumeralAt, lb.NumeralAt);
        EXPECT_EQ(la.NumeralHeight, lb.NumeralHeight);
        EXPECT_EQ(la.HourRadius, lb.HourRadius);
        ClockState sa = StartedState(), sb = StartedState();
        sa.Layout = la;
        sb.Layout = lb;
        sa.FaceRect = sb.FaceRect = la.FaceRect;
        sa.DialCenter = sb.DialCenter = la.DialCenter;
        RecordingCanvas ca, cb;
        DrawFace(ca, ComputeDialGeometry({9, 15, 30}, 5, la.DialCenter, la), sa, "28");
        DrawFace(cb, ComputeDialGeometry({9, 15, 30}, 5, lb.DialCenter, lb), sb, "28");
        EXPECT_EQ(ca.log, cb.log) << c.a.dpi << " DPI at " << c.a.size << " %";
    }
    EXPECT_TRUE(FaceScale(192, 50).IsDesigned());
    EXPECT_FALSE(FaceScale(96, 75).IsDesigned());
}

// The window's sizes at each display scale and offered size: what the user
// gets from the menu. At 96 DPI and 200 % the window is 250 pixels, the disc
// 200; a DPI or size not read yet (0) counts as the designed one.
TEST(FaceScales, WindowAndDiscAtEachDpiAndSize) {
    struct Case {
        int dpi, size, window, disc, face;
    };
    for (const Case& c :
         {Case{96, 75, 94, 76, 158}, Case{96, 100, 125, 100, 210}, Case{96, 150, 188, 150, 315},
          Case{96, 200, 250, 200, 420}, Case{120, 75, 117, 94, 197}, Case{120, 100, 156, 126, 263},
          Case{120, 150, 234, 188, 394}, Case{120, 200, 313, 250, 525}, Case{144, 75, 141, 112, 236},
          Case{144, 100, 188, 150, 315}, Case{144, 150, 281, 226, 473}, Case{144, 200, 375, 300, 630},
          Case{192, 75, 188, 150, 315}, Case{192, 100, 250, 200, 420}, Case{192, 150, 375, 300, 630},
          Case{192, 200, 500, 400, 840}, Case{0, 0, 125, 100, 210}}) {
        const FaceLayout l = FaceLayoutAt(FaceScale(c.dpi, c.size));
        EXPECT_EQ(l.WindowSize, c.window) << c.dpi << " DPI at " << c.size << " %";
        EXPECT_EQ(l.Disc.Width(), c.disc) << c.dpi << " DPI at " << c.size << " %";
        EXPECT_EQ(l.FaceRect, (Rect{0, 0, c.face, c.face})) << c.dpi << " DPI at " << c.size << " %";
    }
}

// One path from a new DPI or size to a new layout: made only when the
// product changes.
TEST(FaceScales, SetFaceScaleMakesTheLayoutOnlyWhenTheScaleChanges) {
    ClockState s = StartedState();
    EXPECT_FALSE(SetFaceScale(s, 96, 100)) << "the designed layout is there from the start";
    EXPECT_TRUE(SetFaceScale(s, 96, 200));
    EXPECT_EQ(s.Layout.WindowSize, 250);
    EXPECT_EQ(s.MonitorDpi, 96);
    EXPECT_EQ(s.FaceSize, 200);
    EXPECT_FALSE(SetFaceScale(s, 192, 100)) << "the same face";
    EXPECT_EQ(s.MonitorDpi, 192);
    EXPECT_EQ(s.FaceSize, 100);
    EXPECT_TRUE(SetFaceScale(s, 144, 100));
    EXPECT_EQ(s.Layout.WindowSize, 188);
    EXPECT_EQ(s.Layout.Scale, FaceScale(144, 100));
}

TEST(DesignedDial, NinetySixDpiIsTheDesignedLayout) {
    for (const FaceScale scale : {FaceScale(), FaceScale(0, 0), FaceScale(96, 100), FaceScale(96, 0)}) {
        const FaceLayout l = FaceLayoutAt(scale);
        EXPECT_EQ(l.FaceRect, (Rect{0, 0, 210, 210}));
        EXPECT_EQ(l.DialCenter, (Point{51, 51}));
        EXPECT_EQ(l.ImageSize, 150);
        EXPECT_EQ(l.WindowSize, 125);
        EXPECT_EQ(l.Disc, (Rect{2, 2, 102, 102}));
    }
    for (int v : {-7, 0, 1, 2, 5, 11, 16, 43, 51, 210}) {
        EXPECT_EQ(FaceScale().Length(v), v);
    }
    EXPECT_EQ(FaceScale().Width(0), 1);
    // Half pixels go away from zero: 1.5 and -1.5 at 75 % of 2 and -2.
    EXPECT_EQ(FaceScale(96, 75).Length(2), 2);
    EXPECT_EQ(FaceScale(96, 75).Length(-2), -2);
    EXPECT_EQ(FaceScale(96, 50).Width(1), 1) << "a pen never thinner than a pixel";
}

TEST(DesignedDial, ExplicitNinetySixDrawsTodaysFrame) {
    // Another scale in between must not leak into the designed one.
    (void)FaceLayoutAt(FaceScale(144, 100));
    ClockState unset = StartedState();
    ClockState set = StartedState();
    SetFaceScale(set, 144, 100);
    SetFaceScale(set, 96, 100);
    RecordingCanvas a, b;
    DrawFace(a, ComputeDialGeometry({9, 15, 30}, 5, {51, 51}), unset, "28");
    DrawFace(b, ComputeDialGeometry({9, 15, 30}, 5, {51, 51}, set.Layout), set, "28");
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(ComputeDialGeometry({2, 30, -5}, 0, {51, 51}, FaceLayoutAt(FaceScale(96, 100))).TickPoints,
              ComputeDialGeometry({2, 30, -5}, 0, {51, 51}).TickPoints);
}

TEST(DesignedDial, ANewScaleRedrawsTheDialLayer) {
    ClockState s = StartedState();
    LayeredBitmap* face = &AttachBitmap<LayeredBitmap>(s);
    FixedClock clock;
    auto redraws = [&] {
        face->LayerCanvas().log.clear();
        EXPECT_TRUE(DrawFrame(s, clock));
        return !face->LayerCanvas().log.empty();
    };
    EXPECT_TRUE(redraws());
    EXPECT_FALSE(redraws());
    SetFaceScale(s, 192, 100);  // the same face rectangle and centre: only the scale differs
    EXPECT_TRUE(redraws());
    EXPECT_EQ(Lines(face->LayerCanvas(), "Font.Height")[0], "Font.Height 32");
    EXPECT_FALSE(redraws());
    SetFaceScale(s, 96, 100);
    EXPECT_TRUE(redraws());
    EXPECT_EQ(Lines(face->LayerCanvas(), "Font.Height")[0], "Font.Height 16");
    SetFaceScale(s, 96, 75);  // the size alone
    EXPECT_TRUE(redraws());
    EXPECT_EQ(Lines(face->LayerCanvas(), "Font.Height")[0], "Font.Height 12");
    SetFaceScale(s, 96, 100);
    EXPECT_TRUE(redraws());
    EXPECT_EQ(Lines(face->LayerCanvas(), "Font.Height")[0], "Font.Height 16");
}

}  // namespace
}  // namespace vesper
