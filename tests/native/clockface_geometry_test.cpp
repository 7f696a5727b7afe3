#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "clockface/DialGeometry.h"
#include "tests/support/clockface_dial_points.h"

namespace vesper {
namespace {

constexpr Point Center{51, 51};

using testing::kTickPoints;

// Ticks 20, 40 and 55 lie within the last bits of a half pixel (plain
// doubles move each by one): the table pins the extended evaluation.
TEST(DialGeometry, AllSixtyTickPoints) {
    const DialGeometry g = ComputeDialGeometry({12, 0, 0}, 0, Center);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(g.TickPoints[i], kTickPoints[i]) << "tick " << i;
    }
}

TEST(DialGeometry, TicksFollowTheCentre) {
    const DialGeometry g = ComputeDialGeometry({3, 0, 0}, 0, {100, 10});
    EXPECT_EQ(g.TickPoints[0], (Point{100, -37}));
    EXPECT_EQ(g.TickPoints[20], (Point{141, 34}));
}

struct HandCase {
    CorrectedTime time;
    int tenths;
    double frac;
    Point secondTip, secondTail, minuteTip, hourTip;
};

// "h12_m0_s0_t0"; a negative field reads "n5" for -5.
std::string CaseName(const HandCase& c) {
    auto field = [](char name, int v) {
        return name + (v < 0 ? "n" + std::to_string(-v) : std::to_string(v));
    };
    return field('h', c.time.Hour) + "_" + field('m', c.time.Minute) + "_" + field('s', c.time.Second) + "_" +
           field('t', c.tenths);
}
void PrintTo(const HandCase& c, std::ostream* os) {
    *os << CaseName(c);
}

class HandTable : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandTable, EndPoints) {
    const HandCase& c = GetParam();
    const DialGeometry g = ComputeDialGeometry(c.time, c.tenths, Center);
    EXPECT_EQ(g.FracSecond, c.frac);
    EXPECT_EQ(g.SecondTip, c.secondTip);
    EXPECT_EQ(g.SecondTail, c.secondTail);
    EXPECT_EQ(g.MinuteTip, c.minuteTip);
    EXPECT_EQ(g.HourTip, c.hourTip);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedTimes, HandTable,
    ::testing::Values(HandCase{{12, 0, 0}, 0, 0, {51, 8}, {51, 66}, {51, 11}, {51, 24}},
                      HandCase{{3, 0, 0}, 0, 0, {51, 8}, {51, 66}, {51, 11}, {78, 51}},
                      HandCase{{9, 15, 30}, 5, 30.5, {49, 94}, {52, 36}, {91, 53}, {24, 47}},
                      HandCase{{10, 10, 10}, 0, 10, {88, 29}, {38, 59}, {86, 32}, {29, 35}},
                      HandCase{{2, 30, -5}, 0, -5, {29, 14}, {59, 64}, {51, 91}, {77, 44}},
                      HandCase{{6, 30, 45}, 9, 45.9, {8, 47}, {66, 52}, {48, 91}, {44, 77}},
                      HandCase{{12, 59, 59}, 9, 59.9, {51, 8}, {51, 66}, {51, 11}, {64, 28}},
                      HandCase{{-1, 0, 0}, 0, 0, {51, 8}, {51, 66}, {51, 11}, {37, 28}},
                      HandCase{{8, -59, 0}, 0, 0, {51, 8}, {51, 66}, {55, 11}, {37, 74}},
                      HandCase{{4, 45, 118}, 0, 118, {42, 9}, {54, 66}, {12, 43}, {67, 73}}),
    [](const ::testing::TestParamInfo<HandCase>& info) { return CaseName(info.param); });

TEST(DialGeometry, HourFoldsByTwelveOnlyOnce) {
    // 82 folds to 70, a different angle from 10 but the same place on the dial.
    const DialGeometry folded = ComputeDialGeometry({82, 20, 15}, 3, Center);
    const DialGeometry ten = ComputeDialGeometry({10, 20, 15}, 3, Center);
    const DialGeometry twentyTwo = ComputeDialGeometry({22, 20, 15}, 3, Center);
    EXPECT_EQ(folded.HourTip, ten.HourTip);
    EXPECT_EQ(twentyTwo.HourAngle, ten.HourAngle);
    EXPECT_NE(folded.HourAngle, ten.HourAngle);
    EXPECT_NEAR(folded.HourAngle, ten.HourAngle - 10 * M_PI, 1e-9);
}

TEST(DialGeometry, SameInputsSameResult) {
    const DialGeometry a = ComputeDialGeometry({7, 42, 13}, 6, Center);
    (void)ComputeDialGeometry({1, 2, 3}, 4, Center);
    const DialGeometry b = ComputeDialGeometry({7, 42, 13}, 6, Center);
    EXPECT_EQ(a.TickPoints, b.TickPoints);
    EXPECT_EQ(a.SecondTip, b.SecondTip);
    EXPECT_EQ(a.SecondTail, b.SecondTail);
    EXPECT_EQ(a.MinuteTip, b.MinuteTip);
    EXPECT_EQ(a.HourTip, b.HourTip);
    EXPECT_EQ(a.HourAngle, b.HourAngle);
}

TEST(DialGeometry, DialPointRoundsHalfToEven) {
    EXPECT_EQ(DialPoint(0.0, 47, Center), (Point{98, 51}));
    EXPECT_EQ(DialPoint(M_PI / 2, 47, Center), (Point{51, 4}));
    EXPECT_EQ(DialPoint(M_PI, 10, {0, 0}), (Point{-10, 0}));
    // Real halves: the hour hand's 27 pixels are 40.5 at 144 DPI and 67.5 at
    // 240, and at three, nine and twelve o'clock cosine and sine are exactly
    // 0 and +-1 in extended precision. Half to even gives 40 and 68 where
    // half away from zero would give 41, and truncation or floor 67.
    struct Case {
        int dpi, hour;
        Point tip;
    };
    for (const Case& c : {Case{144, 3, {40, 0}}, Case{144, 9, {-40, 0}}, Case{144, 12, {0, -40}},
                          Case{240, 3, {68, 0}}, Case{240, 9, {-68, 0}}, Case{240, 12, {0, -68}}}) {
        EXPECT_EQ(ComputeDialGeometry({c.hour, 0, 0}, 0, {0, 0}, FaceLayoutAt(FaceScale(c.dpi, 100))).HourTip,
                  c.tip)
            << c.hour << " o'clock at " << c.dpi << " DPI";
    }
}

TEST(DialGeometry, HoldsUnderDoublePrecisionControl) {
    // A thread may run the x87 unit at 53 bits; two half-pixel hand positions
    // would move with it.
    unsigned short saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    const unsigned short doublePrecision = static_cast<unsigned short>((saved & ~0x0300u) | 0x0200u);
    asm volatile("fldcw %0" : : "m"(doublePrecision));
    const DialGeometry early = ComputeDialGeometry({2, 30, -5}, 0, Center);
    const DialGeometry late = ComputeDialGeometry({-1, 0, 0}, 0, Center);
    unsigned short during = 0;
    asm volatile("fnstcw %0" : "=m"(during));
    asm volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(during, doublePrecision);
    EXPECT_EQ(early.SecondTip, (Point{29, 14}));
    EXPECT_EQ(late.HourTip, (Point{37, 28}));
}

// Frames read the shown clock at these seconds and milliseconds; the hand
// takes each one's tenth.
struct TenthCase {
    const char* name;
    std::vector<int> seconds;
    std::vector<int> milliseconds;
    std::vector<int> tenths;
    std::vector<double> fracs;
};

void PrintTo(const TenthCase& c, std::ostream* os) {
    *os << c.name;
}

class TenthSequence : public ::testing::TestWithParam<TenthCase> {};

TEST_P(TenthSequence, TakesTheShownTenth) {
    ClockState s;
    s.TenthStep = 1;
    s.TenthCount = 0;
    s.LastSecond = -999;
    const TenthCase& c = GetParam();
    for (std::size_t i = 0; i < c.seconds.size(); ++i) {
        const CorrectedTime drawn = AdvanceTenths(s, {0, 0, c.seconds[i]}, c.milliseconds[i]);
        EXPECT_EQ(s.TenthCount, c.tenths[i]) << "frame " << i;
        EXPECT_EQ(s.LastSecond, c.seconds[i]);
        EXPECT_EQ(drawn, (CorrectedTime{0, 0, c.seconds[i]}));
        if (!c.fracs.empty()) {
            EXPECT_EQ(ComputeDialGeometry(drawn, s.TenthCount, Center).FracSecond, c.fracs[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TenthSequence,
    ::testing::Values(
        TenthCase{"NewSecondRestarts",
                  {7, 7, 7, 8, 8},
                  {0, 100, 200, 0, 100},
                  {0, 1, 2, 0, 1},
                  {7, 7.1, 7.2, 8, 8.1}},
        TenthCase{"TwoFramesInOneTenthDrawItTwice", {5, 5, 5, 5}, {0, 99, 100, 199}, {0, 0, 1, 1}, {}},
        TenthCase{"AFrameLateSkipsATenth", {5, 5, 5, 6}, {300, 502, 999, 1}, {3, 5, 9, 0}, {}},
        TenthCase{"FirstFrameOfARun", {0}, {0}, {0}, {0}},
        TenthCase{"FirstFrameLateInItsSecond", {12}, {950}, {9}, {12.9}},
        TenthCase{"NegativeSeconds", {-5, -5, -4}, {0, 100, 0}, {0, 1, 0}, {-5, -4.9, -4}}),
    [](const ::testing::TestParamInfo<TenthCase>& info) { return std::string(info.param.name); });

TEST(CorrectTime, AddsEachOffsetWithoutCarry) {
    ClockState s;
    s.HourOffset = 1;
    s.MinOffset = -59;
    s.SecOffset = 59;
    EXPECT_EQ(CorrectTime(23, 30, 59, s), (CorrectedTime{24, -29, 118}));
    s.HourOffset = 59;
    s.MinOffset = 59;
    s.SecOffset = -59;
    EXPECT_EQ(CorrectTime(23, 59, 0, s), (CorrectedTime{82, 118, -59}));
}

}  // namespace
}  // namespace vesper
