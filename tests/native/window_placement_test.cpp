// Where a stored clock position ends up: kept while some of the disc is on a
// monitor, moved onto the nearest work area when none of it is.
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

struct Case {
    const char* what;
    Point stored;
    Point expected;
};

TEST(ClockPlacement, KeepsPositionsWithSomeOfTheDiscOnAMonitor) {
    const Case cases[] = {
        {"inside", {312, -20}, {312, -20}},
        {"negative, disc partly on screen", {-80, -60}, {-80, -60}},
        {"on the second monitor", {2000, 500}, {2000, 500}},
        {"astride both monitors", {1230, 300}, {1230, 300}},
        {"only the bottom pixel row of the disc on screen", {100, -104}, {100, -104}},
        {"below the work area but on the monitor", {600, 990}, {600, 990}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepDiscOnScreen(c.stored, kTwoMonitors), c.expected) << c.what;
}

TEST(ClockPlacement, MovesAPositionWithNoneOfTheDiscVisibleOntoTheNearestWorkArea) {
    const Case cases[] = {
        // The disc spans window pixels 5..104; fully inside means left in [-5, wa.right - 105].
        {"far left", {-500, 300}, {-5, 300}},
        {"above", {400, -200}, {400, -5}},
        {"a removed monitor further right", {3000, 200}, {2304 - 105, 200}},
        {"below the second monitor, nearer to it", {2000, 900}, {2000, 768 - 105}},
        {"far below the first", {100, 5000}, {100, 984 - 105}},
        {"only the bounding square's corner on screen", {-100, -100}, {-5, -5}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepDiscOnScreen(c.stored, kTwoMonitors), c.expected) << c.what;
}

TEST(ClockPlacement, DiscTouchesUsesTheDiscNotItsSquare) {
    const Rect disc{0, 0, 100, 100};
    EXPECT_TRUE(DiscTouches(disc, {99, 49, 200, 51}));    // rightmost pixel column, middle
    EXPECT_FALSE(DiscTouches(disc, {96, 96, 200, 200}));  // the square's corner only
    EXPECT_FALSE(DiscTouches(disc, {100, 0, 200, 100}));  // just right of it
    EXPECT_FALSE(DiscTouches(disc, {10, 10, 10, 20}));    // empty area
}

TEST(ClockPlacement, NoMonitorsKeepsThePosition) {
    EXPECT_EQ(KeepDiscOnScreen({-9000, 9000}, {}), (Point{-9000, 9000}));
}

}  // namespace
}  // namespace vesper
