// The face at other DPIs: every length of the 96-DPI layout scaled before it
// is rounded, the ticks evenly spaced and symmetric, and 96 DPI untouched.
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

// 125 %, 150 %, 175 %, 200 %, 250 % and 300 %.
const int ScaledDpis[] = {120, 144, 168, 192, 240, 288};

double ScaleOf(int dpi) {
    return dpi / 96.0;
}

// Tick i's point, the middle of its block's top-left pixel shifted back by
// the block's growth: the point the offset from the centre was rounded to.
Point TickPoint(const DialGeometry& g, int i) {
    const Point p = g.TickPoints[static_cast<std::size_t>(i)];
    const int shift = (TickSize(i, g.Dpi) - 1) / 2;
    return {p.x + shift, p.y + shift};
}

Point Offset(Point p, Point center) {
    return {p.x - center.x, p.y - center.y};
}

class ScaledDial : public ::testing::TestWithParam<int> {
protected:
    int dpi() const { return GetParam(); }
    FaceLayout layout() const { return FaceLayoutAt(dpi()); }
    DialGeometry At(CorrectedTime t, int tenths = 0) const {
        return ComputeDialGeometry(t, tenths, layout().DialCenter, dpi());
    }
};

TEST_P(ScaledDial, TicksLieOnTheScaledCircle) {
    const DialGeometry g = At({10, 10, 10});
    const Point c = layout().DialCenter;
    const double radius = TickRadius * ScaleOf(dpi());
    for (int i = 0; i < TickCount; ++i) {
        const Point d = Offset(TickPoint(g, i), c);
        EXPECT_NEAR(std::hypot(d.x, d.y), radius, 1.0) << "tick " << i;
    }
}

TEST_P(ScaledDial, TicksMirrorExactlyAcrossBothAxesAndTheDiagonal) {
    const DialGeometry g = At({0, 0, 0});
    const Point c = layout().DialCenter;
    auto d = [&](int i) { return Offset(TickPoint(g, i % TickCount), c); };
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
    const double step = 2 * M_PI * TickRadius * ScaleOf(dpi()) / TickCount;
    for (int i = 0; i < TickCount; ++i) {
        const Point a = TickPoint(g, i), b = TickPoint(g, (i + 1) % TickCount);
        // Two roundings of at most half a pixel in each coordinate.
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), step, std::sqrt(2.0)) << "ticks " << i << "-" << i + 1;
    }
}

TEST_P(ScaledDial, TickBlocksGrowWithTheScaleAndKeepTheirMiddle) {
    const DialGeometry g = At({0, 0, 0});
    const int big = TickSize(0, dpi()), small = TickSize(1, dpi());
    EXPECT_EQ(big, static_cast<int>(std::lround(2 * ScaleOf(dpi()))));
    EXPECT_EQ(small, std::max(1, static_cast<int>(std::lround(ScaleOf(dpi())))));
    EXPECT_GT(big, small);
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
    const double s = ScaleOf(dpi());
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
    RecordingCanvas canvas;
    DrawFace(canvas, At({10, 10, 10}), s, "05");
    auto scaled = [&](int v) { return std::to_string(ScaleToDpi(v, dpi())); };
    auto width = [&](int v) { return "Pen.Width " + std::to_string(ScaleWidthToDpi(v, dpi())); };

    EXPECT_EQ(Lines(canvas, "FillRect")[0], "FillRect (0,0," + scaled(210) + "," + scaled(210) + ")");
    // The day's cell never reaches over the box's light lower edge.
    const int dayHeight = std::min(ScaleToDpi(11, dpi()),
                                   ScaleToDpi(56, dpi()) + ScaleWidthToDpi(1, dpi()) - ScaleToDpi(46, dpi()));
    EXPECT_GE(dayHeight, ScaleToDpi(11, dpi()) - 1);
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
    EXPECT_EQ(Lines(canvas, "Polygon").size(), 2u * ScaleWidthToDpi(1, dpi()) + 3u);
    for (const std::string& w : Lines(canvas, "Pen.Width")) EXPECT_GE(std::stoi(w.substr(10)), 1);
    const int hub = ScaleToDpi(5, dpi());
    const Point c = l.DialCenter;
    EXPECT_EQ(Lines(canvas, "Ellipse")[0],
              "Ellipse " + RecordingCanvas::Box(c.x - hub, c.y - hub, c.x + hub, c.y + hub));
    // The ticks are the blocks of the geometry at their scaled size.
    const std::vector<std::string> fills = Lines(canvas, "FillRect");
    ASSERT_EQ(fills.size(), 2u + TickCount);
    const DialGeometry g = At({10, 10, 10});
    for (int i = 0; i < TickCount; ++i) {
        const Point p = g.TickPoints[static_cast<std::size_t>(i)];
        const int n = TickSize(i, dpi());
        EXPECT_EQ(fills[2 + static_cast<std::size_t>(i)],
                  "FillRect " + RecordingCanvas::Box(p.x, p.y, p.x + n, p.y + n));
    }
}

TEST_P(ScaledDial, LayoutScalesTheWindowTheImageAndTheDisc) {
    const FaceLayout l = layout();
    const double s = ScaleOf(dpi());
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
    EXPECT_LT(TickRadius * s + TickSize(0, dpi()), l.Disc.Width() / 2.0);
}

INSTANTIATE_TEST_SUITE_P(Dpis, ScaledDial, ::testing::ValuesIn(ScaledDpis),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Dpi" + std::to_string(info.param);
                         });

TEST(DesignedDial, NinetySixDpiIsTheDesignedLayout) {
    for (int dpi : {0, 96}) {
        const FaceLayout l = FaceLayoutAt(dpi);
        EXPECT_EQ(l.FaceRect, (Rect{0, 0, 210, 210}));
        EXPECT_EQ(l.DialCenter, (Point{51, 51}));
        EXPECT_EQ(l.ImageSize, 150);
        EXPECT_EQ(l.WindowSize, 125);
        EXPECT_EQ(l.Disc, (Rect{2, 2, 102, 102}));
    }
    for (int v : {-7, 0, 1, 2, 5, 11, 16, 43, 51, 210}) {
        EXPECT_EQ(ScaleToDpi(v, 96), v);
    }
    EXPECT_EQ(ScaleWidthToDpi(0, 96), 1);
}

TEST(DesignedDial, ExplicitNinetySixDrawsTodaysFrame) {
    // Another scale in between must not leak into the designed one.
    (void)ComputeDialGeometry({1, 2, 3}, 0, {77, 77}, 144);
    ClockState unset = StartedState();
    ClockState set = StartedState();
    set.Dpi = 96;
    RecordingCanvas a, b;
    DrawFace(a, ComputeDialGeometry({9, 15, 30}, 5, {51, 51}), unset, "28");
    DrawFace(b, ComputeDialGeometry({9, 15, 30}, 5, {51, 51}, set.Dpi), set, "28");
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(ComputeDialGeometry({2, 30, -5}, 0, {51, 51}, 96).TickPoints,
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
    s.Dpi = 192;  // the same face rectangle and centre: only the scale differs
    EXPECT_TRUE(redraws());
    EXPECT_EQ(Lines(face->LayerCanvas(), "Font.Height")[0], "Font.Height 32");
    EXPECT_FALSE(redraws());
    s.Dpi = 96;
    EXPECT_TRUE(redraws());
    EXPECT_EQ(Lines(face->LayerCanvas(), "Font.Height")[0], "Font.Height 16");
}

}  // namespace
}  // namespace vesper
