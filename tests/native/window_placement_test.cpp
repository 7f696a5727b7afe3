// Where a stored clock position ends up: kept while a monitor shows at least
// 30 x 30 pixels of the disc's square, moved onto the nearest work area when
// none does (nothing of the disc, or a sliver too thin to see or grab).
#include <gtest/gtest.h>

#include <vector>

#include "mainwindow/Placement.h"

namespace vesper {
namespace {

// Two monitors side by side: 1280x1024 with a taskbar at the bottom, and a
// 1024x768 one to its right, top-aligned.
const std::vector<MonitorArea> kTwoMonitors = {
    {{0, 0, 1280, 1024}, {0, 0, 1280, 984}},
    {{1280, 0, 2304, 768}, {1280, 0, 2304, 768}},
};

// One 1024x768 monitor with a 40-pixel taskbar at the bottom.
const std::vector<MonitorArea> kOneMonitor = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}}};

// The designed window: the 96-DPI disc behind a 3-pixel frame.
const Rect kDisc96 = ClockDiscBounds(96, {3, 3});

struct Case {
    const char* what;
    Point stored;
    Point expected;
};

// The disc's square spans window pixels 5..104, so a window at left L shows
// screen columns L + 5 .. L + 104 of it.
TEST(ClockPlacement, KeepsPositionsShowingAtLeastThirtyByThirtyOfTheDisc) {
    const Case cases[] = {
        {"inside", {312, -20}, {312, -20}},
        {"negative, disc partly on screen", {-60, -40}, {-60, -40}},
        {"negative, exactly 30 x 30 at the top-left corner", {-75, -75}, {-75, -75}},
        {"exactly 30 x 30 at the bottom-right corner", {994 - 5, 738 - 5}, {989, 733}},
        {"30 columns at the right edge, whole height", {989, 300}, {989, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepDiscOnScreen(c.stored, kDisc96, kOneMonitor), c.expected) << c.what;
}

TEST(ClockPlacement, MovesASliverOntoTheWorkArea) {
    // Whole disc inside the work area: left in [-5, 1024 - 105], top in [-5, 728 - 105].
    const Case cases[] = {
        {"left=1018: one column of the square, a few keyed pixels of disc", {1018, 300}, {919, 300}},
        {"29 x 30 at the bottom-right corner", {995 - 5, 738 - 5}, {919, 623}},
        {"30 x 29 at the bottom-right corner", {994 - 5, 739 - 5}, {919, 623}},
        {"negative, 29 x 30 at the top-left corner", {-76, -75}, {-5, -5}},
        {"negative, 25 columns of the square at the left edge", {-80, -60}, {-5, -5}},
        {"wholly off to the left", {-500, 300}, {-5, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepDiscOnScreen(c.stored, kDisc96, kOneMonitor), c.expected) << c.what;
}

TEST(ClockPlacement, KeepsPositionsShowingEnoughOnOneOfTwoMonitors) {
    const Case cases[] = {
        {"on the second monitor", {2000, 500}, {2000, 500}},
        {"astride both monitors", {1230, 300}, {1230, 300}},
        {"below the work area but 30 rows on the monitor", {600, 989}, {600, 989}},
        {"30 columns on the second monitor's right edge", {2304 - 35, 100}, {2269, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepDiscOnScreen(c.stored, kDisc96, kTwoMonitors), c.expected) << c.what;
}

TEST(ClockPlacement, MovesAPositionShowingTooLittleOntoTheNearestWorkArea) {
    const Case cases[] = {
        {"far left", {-500, 300}, {-5, 300}},
        {"above", {400, -200}, {400, -5}},
        {"a removed monitor further right", {3000, 200}, {2304 - 105, 200}},
        {"below the second monitor, nearer to it", {2000, 900}, {2000, 768 - 105}},
        {"far below the first", {100, 5000}, {100, 984 - 105}},
        {"only the bounding square's corner on screen", {-100, -100}, {-5, -5}},
        {"only the bottom pixel row of the square on screen", {100, -104}, {100, -5}},
        {"29 rows at the bottom of the first monitor", {600, 990}, {600, 984 - 105}},
        {"a sliver at the second monitor's right edge", {2304 - 10, 100}, {2304 - 105, 100}},
        {"a sliver below the second monitor, beside the first", {1900, 740}, {1900, 768 - 105}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepDiscOnScreen(c.stored, kDisc96, kTwoMonitors), c.expected) << c.what;
}

TEST(ClockPlacement, TheDiscIsTheFacesDiscBehindTheFrame) {
    // The window region of the designed window.
    EXPECT_EQ(kDisc96, (Rect{5, 5, 105, 105}));
    // 150 pixels across at 144 DPI, behind a 5-pixel frame.
    EXPECT_EQ(ClockDiscBounds(144, {5, 5}), (Rect{8, 8, 158, 158}));
    EXPECT_EQ(ClockDiscBounds(192, {4, 6}), (Rect{8, 10, 208, 210}));
}

// At 144 DPI the disc spans window pixels 8..157 (a 5-pixel frame): the rule
// judges and moves that disc, not the designed 100-pixel one.
TEST(ClockPlacement, JudgesAndMovesTheDiscAtTheWindowsDpi) {
    const Rect disc = ClockDiscBounds(144, {5, 5});
    // Whole disc inside the work area: left in [-8, 1024 - 158], top in [-8, 728 - 158].
    const Case cases[] = {
        {"inside", {400, 300}, {400, 300}},
        {"negative, 60 columns of the disc on screen", {-98, 300}, {-98, 300}},
        {"negative, exactly 30 x 30 at the top-left corner", {-128, -128}, {-128, -128}},
        {"negative, 29 x 30 at the top-left corner", {-129, -128}, {-8, -8}},
        {"30 columns at the right edge", {1024 - 38, 300}, {986, 300}},
        {"29 columns at the right edge", {1024 - 37, 300}, {866, 300}},
        {"wholly off to the right", {3000, 300}, {866, 300}},
        {"far below", {100, 5000}, {100, 570}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepDiscOnScreen(c.stored, disc, kOneMonitor), c.expected) << c.what;
}

TEST(ClockPlacement, ShowsEnoughOfNeedsThirtyPixelsEachWay) {
    const Rect square{0, 0, 100, 100};
    EXPECT_TRUE(ShowsEnoughOf(square, {70, 70, 200, 200}));     // 30 x 30 corner
    EXPECT_FALSE(ShowsEnoughOf(square, {71, 70, 200, 200}));    // 29 x 30
    EXPECT_FALSE(ShowsEnoughOf(square, {70, 71, 200, 200}));    // 30 x 29
    EXPECT_TRUE(ShowsEnoughOf(square, {-500, -500, 30, 500}));  // a 30-wide band
    EXPECT_FALSE(ShowsEnoughOf(square, {100, 0, 200, 100}));    // just right of it
    EXPECT_FALSE(ShowsEnoughOf(square, {10, 10, 10, 80}));      // empty area
}

TEST(ClockPlacement, NoMonitorsKeepsThePosition) {
    EXPECT_EQ(KeepDiscOnScreen({-9000, 9000}, kDisc96, {}), (Point{-9000, 9000}));
}

}  // namespace
}  // namespace vesper
