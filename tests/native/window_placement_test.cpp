// Where a stored clock position ends up: kept while a monitor shows at least
// 30 x 30 pixels of the disc's square, moved onto the nearest work area when
// none does (nothing of the disc, or a sliver too thin to see or grab).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "placement/Placement.h"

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
const Rect kDisc96 = ClockDiscBounds(FaceLayoutAt(FaceScale(96, 100)), {3, 3});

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
    EXPECT_EQ(ClockDiscBounds(FaceLayoutAt(FaceScale(144, 100)), {5, 5}), (Rect{8, 8, 158, 158}));
    EXPECT_EQ(ClockDiscBounds(FaceLayoutAt(FaceScale(192, 100)), {4, 6}), (Rect{8, 10, 208, 210}));
}

// A size chosen from the menu grows or shrinks the disc about its centre:
// the window's corner moves by half the change, both ways, so that going
// there and back puts the window where it was.
TEST(ClockPlacement, ASizeChangeKeepsTheDiscsCentre) {
    struct Case {
        int dpi, from, to;
        Point frame;
    };
    for (const Case& c :
         {Case{96, 100, 200, {3, 3}}, Case{96, 100, 75, {3, 3}}, Case{96, 75, 150, {3, 3}},
          Case{144, 100, 200, {5, 5}}, Case{144, 150, 75, {5, 5}}, Case{192, 200, 75, {4, 6}}}) {
        const Rect before = ClockDiscBounds(FaceLayoutAt(FaceScale(c.dpi, c.from)), c.frame);
        const Rect after = ClockDiscBounds(FaceLayoutAt(FaceScale(c.dpi, c.to)), c.frame);
        for (const Point corner : {Point{400, 300}, Point{-37, -1200}}) {
            const Point moved = KeepDiscCentre(corner, before, after);
            // The centres, doubled, differ by at most one (half a pixel).
            const std::int64_t cx2 = 2 * std::int64_t{corner.x} + before.left + before.right;
            const std::int64_t mx2 = 2 * std::int64_t{moved.x} + after.left + after.right;
            const std::int64_t cy2 = 2 * std::int64_t{corner.y} + before.top + before.bottom;
            const std::int64_t my2 = 2 * std::int64_t{moved.y} + after.top + after.bottom;
            EXPECT_LE(std::abs(cx2 - mx2), 1) << c.dpi << " DPI " << c.from << " -> " << c.to << " %";
            EXPECT_LE(std::abs(cy2 - my2), 1) << c.dpi << " DPI " << c.from << " -> " << c.to << " %";
            EXPECT_EQ(KeepDiscCentre(moved, after, before), corner) << "and back";
        }
    }
    // At 96 DPI, 100 to 200 %: the 100-pixel disc at (5,5) becomes the
    // 200-pixel one at (7,7); its centre stays at (455, 355) on the screen.
    const Rect d100 = ClockDiscBounds(FaceLayoutAt(FaceScale(96, 100)), {3, 3});
    const Rect d200 = ClockDiscBounds(FaceLayoutAt(FaceScale(96, 200)), {3, 3});
    EXPECT_EQ(d200, (Rect{7, 7, 207, 207}));
    EXPECT_EQ(KeepDiscCentre({400, 300}, d100, d200), (Point{348, 248}));
}

// At 144 DPI the disc spans window pixels 8..157 (a 5-pixel frame): the rule
// judges and moves that disc, not the designed 100-pixel one.
TEST(ClockPlacement, JudgesAndMovesTheDiscAtTheWindowsDpi) {
    const Rect disc = ClockDiscBounds(FaceLayoutAt(FaceScale(144, 100)), {5, 5});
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

// ---- The program's other windows: wholly on a work area, clear of the disc.

// A laptop at 125 %: 1366 x 768 with its taskbar, and a monitor above and to
// the left of it in negative coordinates (taskbar on its left edge).
const std::vector<MonitorArea> kLaptopAndUpperLeft = {
    {{0, 0, 1366, 768}, {0, 0, 1366, 708}},
    {{-1920, -1080, 0, 0}, {-1860, -1080, 0, 0}},
};

Rect At(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return Rect{left, top, left + width, top + height};
}

bool Inside(const Rect& r, const Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(FormPlacement, MonitorOfIsTheOneOverlappedMostElseTheNearest) {
    struct Row {
        const char* what;
        Rect window;
        int monitor;
    };
    const Row rows[] = {
        {"inside the laptop", At(100, 100, 300, 200), 0},
        {"inside the negative one", At(-800, -600, 300, 200), 1},
        {"mostly on the negative one", At(-250, -150, 300, 200), 1},
        {"mostly on the laptop", At(-50, -50, 300, 200), 0},
        {"below everything", At(200, 900, 300, 200), 0},
        {"far left of everything", At(-3000, -700, 300, 200), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(MonitorOf(r.window, kLaptopAndUpperLeft), &kLaptopAndUpperLeft[r.monitor]);
    }
    EXPECT_EQ(MonitorOf(At(0, 0, 10, 10), {}), nullptr);
}

// The dialog at 96 DPI: 293 x 247 outside, centred on a 1366 x 768 monitor.
const Rect kCentredDialog = At((1366 - 293) / 2, (768 - 247) / 2, 293, 247);

TEST(FormPlacement, ADialogClearOfTheDiscStays) {
    const Rect disc = At(20, 20, 100, 100);
    EXPECT_EQ(BesideClear(kCentredDialog, disc, {0, 0, 1366, 708}), kCentredDialog);
    EXPECT_EQ(PlaceForm(kCentredDialog, &disc, kLaptopAndUpperLeft), kCentredDialog);
    EXPECT_EQ(PlaceForm(kCentredDialog, nullptr, kLaptopAndUpperLeft), kCentredDialog);
}

TEST(FormPlacement, ADialogCoveringTheDiscGoesBesideItOnTheNearestSideWithRoom) {
    const Rect work{0, 0, 1366, 708};
    struct Row {
        const char* what;
        Rect window;
        Rect disc;
        Rect expected;
    };
    const Row rows[] = {
        // The disc in the middle: every side has room; below is the shortest move.
        {"clock in the middle", kCentredDialog, At(633, 304, 100, 100), At(536, 412, 293, 247)},
        {"clock a little right of the middle", kCentredDialog, At(660, 304, 100, 100),
         At(563, 412, 293, 247)},
        // At the left edge the left has no room: to its right, centred on it.
        {"clock at the left edge", At(0, 200, 293, 247), At(0, 250, 100, 100), At(108, 176, 293, 247)},
        {"clock at the right edge", At(1073, 200, 293, 247), At(1266, 250, 100, 100), At(965, 176, 293, 247)},
        // Beside a clock in a corner the dialog is kept inside the area,
        // still clear of the disc.
        {"clock in the top-left corner", At(0, 0, 293, 247), At(0, 0, 100, 100), At(108, 0, 293, 247)},
        {"clock at the top, middle", At(536, 0, 293, 247), At(633, 0, 100, 100), At(536, 108, 293, 247)},
        {"clock at the bottom, middle", At(536, 461, 293, 247), At(633, 608, 100, 100),
         At(536, 353, 293, 247)},
        // A wide dialog has no room left or right: above or below.
        {"wide dialog, clock in the middle", At(183, 230, 1000, 247), At(633, 304, 100, 100),
         At(183, 49, 1000, 247)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Rect placed = BesideClear(r.window, r.disc, work);
        EXPECT_EQ(placed, r.expected);
        EXPECT_TRUE(Inside(placed, work));
        EXPECT_FALSE(Overlap(placed, r.disc));
        EXPECT_EQ(placed.Width(), r.window.Width());
        EXPECT_EQ(placed.Height(), r.window.Height());
        // The same layout on a monitor above and left of this one, at odd
        // negative coordinates, lands on the same pixels of that monitor.
        const Point by{-1367, -709};
        EXPECT_EQ(BesideClear(Offset(r.window, by), Offset(r.disc, by), Offset(work, by)),
                  Offset(r.expected, by));
    }
}

TEST(FormPlacement, NoSideWithRoomLeavesTheDialog) {
    // A work area hardly larger than the dialog: it cannot clear the disc.
    const Rect work{0, 0, 320, 260};
    const Rect dialog = At(13, 6, 293, 247);
    EXPECT_EQ(BesideClear(dialog, At(110, 80, 100, 100), work), dialog);
}

TEST(FormPlacement, OnTheClocksMonitorInNegativeCoordinates) {
    // The clock on the upper-left monitor at its right edge; a dialog left
    // there over it moves left of it, on that monitor's work area.
    const Rect disc = At(-100, -540, 100, 100);
    const Rect placed = PlaceForm(At(-250, -600, 293, 247), &disc, kLaptopAndUpperLeft);
    // Centred on the disc's rows -540..-441 and rounded down, as it would
    // be on the primary monitor: top -614, not -613.
    EXPECT_EQ(placed, At(-401, -614, 293, 247));
    EXPECT_TRUE(Inside(placed, kLaptopAndUpperLeft[1].workArea));
    EXPECT_FALSE(Overlap(placed, disc));
}

TEST(FormPlacement, FittedFirstThenClearOfTheDisc) {
    // The version window taller than the laptop's work area, over a clock.
    const Rect disc = At(600, 300, 100, 100);
    const Rect placed = PlaceForm(At(346, 13, 674, 742), &disc, kLaptopAndUpperLeft);
    EXPECT_TRUE(Inside(placed, kLaptopAndUpperLeft[0].workArea));
    EXPECT_EQ(placed.Height(), 708);
    // 674 wide: no side of the disc has room on a 1366-pixel area, so it
    // stays fitted (the disc may be covered).
    EXPECT_EQ(placed, At(346, 0, 674, 708));
}

}  // namespace
}  // namespace vesper
