// The rectangle arithmetic every window shares: centring, fitting, the middle
// of a rectangle and the bounds of what changed in a picture, on monitors at
// positive and negative coordinates.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "clockface/RectMath.h"

namespace vesper {

// Failures name the edges rather than the bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

Rect At(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return Rect{left, top, left + width, top + height};
}

// Moves that must move a result with them: odd and even, either side of the
// primary monitor's origin.
const Point kShifts[] = {{-1920, -1080}, {-1367, -709}, {-1, -3}, {1366, 0}, {7, 769}};

TEST(RectMath, OffsetMovesEveryEdge) {
    EXPECT_EQ(Offset(Rect{5, 5, 105, 106}, {-60, 3}), (Rect{-55, 8, 45, 109}));
}

// A rectangle and an area: the area's middle (rounded down), where centring
// puts the rectangle (its size kept, an odd pixel of room after it) and where
// fitting puts it (no larger than the area, moved the shortest way in).
TEST(RectMath, MiddleCentredAndFittedInAnArea) {
    // The laptop's whole monitor and its work area; a monitor above and left
    // of it, and the work area of one there left of its own taskbar.
    const Rect screen{0, 0, 1366, 768};
    const Rect work{0, 0, 1366, 708};
    const Rect upperLeft{-1920, -1080, 0, 0};
    const Rect upper{-1860, -1080, 0, 0};
    struct Row {
        const char* what;
        Rect r;
        Rect area;
        Point middle;
        Point centredAt;  // the size is kept
        Rect fitted;
    };
    const Row rows[] = {
        {"even room", At(9, 9, 100, 50), {0, 0, 300, 150}, {150, 75}, {100, 50}, At(9, 9, 100, 50)},
        {"odd room", At(0, 0, 100, 50), {0, 0, 301, 151}, {150, 75}, {100, 50}, At(0, 0, 100, 50)},
        // The version window at 125 % (and at 192 DPI) on the whole monitor.
        {"a form", At(0, 0, 674, 742), screen, {683, 384}, {346, 13}, At(0, 0, 674, 742)},
        {"larger, even", At(0, 0, 1074, 1126), screen, {683, 384}, {146, -179}, At(0, 0, 1074, 768)},
        {"larger by one", At(0, 0, 1367, 769), screen, {683, 384}, {-1, -1}, At(0, 0, 1366, 768)},
        {"negative", At(0, 0, 293, 247), upperLeft, {-960, -540}, {-1107, -664}, At(-293, -247, 293, 247)},
        {"negative, odd room", At(0, 0, 2, 2), {-3, -3, 0, 0}, {-2, -2}, {-3, -3}, At(-2, -2, 2, 2)},
        // A 16 x 16 menu picture in an owner-drawn item of 20 x 19.
        {"menu picture", At(0, 0, 16, 16), At(2, 40, 20, 19), {12, 49}, {4, 41}, At(2, 40, 16, 16)},
        {"empty rectangle", Rect{}, At(4, 6, 3, 3), {5, 7}, {5, 7}, At(4, 6, 0, 0)},
        {"one-pixel area", At(0, 0, 1, 1), At(3, 4, 1, 1), {3, 4}, {3, 4}, At(3, 4, 1, 1)},
        {"empty area", Rect{}, At(7, 8, 0, 0), {7, 8}, {7, 8}, At(7, 8, 0, 0)},
        {"inside stays", At(100, 50, 540, 569), work, {683, 354}, {413, 69}, At(100, 50, 540, 569)},
        {"the area itself", work, work, {683, 354}, {0, 0}, work},
        // Taller than the work area: as tall as it, at its top.
        {"too tall", At(346, 13, 674, 742), work, {683, 354}, {346, -17}, At(346, 0, 674, 708)},
        {"too tall and wide", At(-400, -300, 1074, 1126), work, {683, 354}, {146, -209}, At(0, 0, 1074, 708)},
        {"larger both ways", At(-10, -10, 2000, 1000), work, {683, 354}, {-317, -146}, At(0, 0, 1366, 708)},
        {"over the edges", At(1200, 600, 300, 200), work, {683, 354}, {533, 254}, At(1066, 508, 300, 200)},
        {"partly off the left", At(-50, 100, 300, 200), work, {683, 354}, {533, 254}, At(0, 100, 300, 200)},
        // On the work area of the monitor at negative coordinates.
        {"off top-left",
         At(-1900, -1100, 540, 1200),
         upper,
         {-930, -540},
         {-1200, -1140},
         At(-1860, -1080, 540, 1080)},
        {"off right", At(-100, -500, 300, 200), upper, {-930, -540}, {-1080, -640}, At(-300, -500, 300, 200)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CentreOf(row.area), row.middle);
        const Rect centred = At(row.centredAt.x, row.centredAt.y, row.r.Width(), row.r.Height());
        EXPECT_EQ(CentredIn(row.r, row.area), centred);
        EXPECT_EQ(CentredStart(row.area.left, row.area.right, row.r.Width()), centred.left);
        EXPECT_EQ(CentredStart(row.area.top, row.area.bottom, row.r.Height()), centred.top);
        EXPECT_EQ(FitInside(row.r, row.area), row.fitted);
        // Rounding that depends on where the area stands would move a
        // layout on another monitor by a pixel.
        for (Point by : kShifts) {
            EXPECT_EQ(CentreOf(Offset(row.area, by)), (Point{row.middle.x + by.x, row.middle.y + by.y}))
                << "moved by " << by.x << ", " << by.y;
            EXPECT_EQ(CentredIn(row.r, Offset(row.area, by)), Offset(centred, by))
                << "moved by " << by.x << ", " << by.y;
            EXPECT_EQ(FitInside(Offset(row.r, by), Offset(row.area, by)), Offset(row.fitted, by))
                << "moved by " << by.x << ", " << by.y;
        }
    }
}

// A picture of 5 x 4 pixels and the one last shown, differing where listed.
struct Pictures {
    static constexpr std::int32_t kWidth = 5;
    std::vector<std::uint32_t> now = std::vector<std::uint32_t>(kWidth * 4, 0xFFFFFFu);
    std::vector<std::uint32_t> shown = now;
    explicit Pictures(const std::vector<Point>& changed) {
        for (Point p : changed) now[static_cast<std::size_t>(p.y * kWidth + p.x)] = 0x000080u;
    }
};

TEST(RectMath, ChangedBoundsHoldEveryDifferingPixel) {
    struct Row {
        const char* what;
        std::vector<Point> changed;
        std::optional<Rect> expected;
    };
    const Row rows[] = {
        {"nothing changed", {}, std::nullopt},
        {"one pixel in the middle", {{2, 1}}, Rect{2, 1, 3, 2}},
        {"the top-left corner", {{0, 0}}, Rect{0, 0, 1, 1}},
        {"the bottom-right corner", {{4, 3}}, Rect{4, 3, 5, 4}},
        {"two opposite corners", {{0, 0}, {4, 3}}, Rect{0, 0, 5, 4}},
        {"a lower row further left", {{3, 1}, {1, 2}}, Rect{1, 1, 4, 3}},
        {"a lower row further right", {{1, 1}, {3, 2}}, Rect{1, 1, 4, 3}},
        // The third row differs only inside the columns known already.
        {"a row within the known columns", {{0, 0}, {4, 0}, {2, 2}}, Rect{0, 0, 5, 3}},
        {"rows apart, the same column", {{2, 0}, {2, 3}}, Rect{2, 0, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Pictures p(row.changed);
        EXPECT_EQ(TakeChangedBounds(p.now, p.shown, Pictures::kWidth), row.expected);
        // What was taken is shown now: the next frame starts from it.
        EXPECT_EQ(p.shown, p.now);
        EXPECT_EQ(TakeChangedBounds(p.now, p.shown, Pictures::kWidth), std::nullopt);
    }
}

TEST(RectMath, ChangedBoundsOfOddAndDegeneratePictures) {
    // One column: every row is its first and last pixel.
    std::vector<std::uint32_t> now{1, 2, 3}, shown{1, 0, 3};
    EXPECT_EQ(TakeChangedBounds(now, shown, 1), (Rect{0, 1, 1, 2}));
    // Seven wide, three tall: the last column of the last row.
    std::vector<std::uint32_t> wide(21, 0u), before(21, 0u);
    wide[20] = 1;
    EXPECT_EQ(TakeChangedBounds(wide, before, 7), (Rect{6, 2, 7, 3}));
    // No pixels at all.
    std::vector<std::uint32_t> none;
    EXPECT_EQ(TakeChangedBounds(none, none, 0), std::nullopt);
    EXPECT_EQ(TakeChangedBounds(none, none, 5), std::nullopt);
}

}  // namespace
}  // namespace vesper
