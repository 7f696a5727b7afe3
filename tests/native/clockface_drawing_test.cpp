#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"
#include "clockface/Frame.h"
#include "tests/support/clockface_dial_points.h"
#include "tests/support/clockface_recording_canvas.h"
#include "tests/support/clockface_started_state.h"

namespace vesper {
namespace {

using testing::AttachBitmap;
using testing::kTickPoints;
using testing::RecordingBitmap;
using testing::RecordingCanvas;
using testing::StartedState;

// The whole frame for 10:10:10 with 0 tenths: hour tip (29,35), minute tip
// (86,32), second hand (88,29)-(38,59), numerals, ticks and hands in `hand`.
// The upper-left bevel is black whatever the hands are.
std::vector<std::string> ExpectedFrame(const std::string& dateBox, const std::string& day,
                                       const std::string& hand = "$00000000") {
    std::vector<std::string> v = {
        "Brush.Color $00FFFFFF",
        "Brush.Style bsSolid",
        "FillRect (0,0,210,210)",
        "Font.Color " + hand,
        "Font.Name ＭＳ ゴシック",
        "Font.Height 16",
        "Font.Style fsBold",
        "TextOut (43,7) 12",
        "TextOut (67,12) 1",
        "TextOut (82,26) 2",
        "TextOut (85,44) 3",
        "TextOut (80,63) 4",
        "TextOut (66,76) 5",
        "TextOut (47,81) 6",
        "TextOut (30,77) 7",
        "TextOut (15,64) 8",
        "TextOut (9,44) 9",
        "TextOut (13,27) 10",
        "TextOut (26,13) 11",
        "Brush.Color " + dateBox,
        "Brush.Style bsSolid",
        "FillRect (65,46,79,56)",
        "Pen.Color $00000000",
        "Pen.Width 1",
        "Polygon (80,45) (64,45) (64,57)",
        "Pen.Color $00FFFFFE",
        "Polygon (65,57) (80,57) (80,46)",
        "Font.Color " + hand,
        "Font.Name ＭＳ ゴシック",
        "Font.Height 11",
        "Font.Style fsBold",
        "TextOut (65,46) " + day,
        "Brush.Color " + hand,
        "Brush.Style bsSolid",
    };
    for (int i = 0; i < 60; ++i) {
        const int x = kTickPoints[i].x, y = kTickPoints[i].y, n = i % 5 == 0 ? 2 : 1;
        v.push_back("FillRect " + RecordingCanvas::Box(x, y, x + n, y + n));
    }
    for (const std::string& line :
         {"Pen.Color " + hand, std::string("Pen.Width 3"), std::string("Polygon (51,51) (29,35)"),
          "Pen.Color " + hand, std::string("Pen.Width 2"), std::string("Polygon (51,51) (86,32)"),
          "Pen.Color " + hand, std::string("Pen.Width 1"), std::string("Polygon (88,29) (38,59)"),
          "Brush.Color " + hand, std::string("Brush.Style bsSolid"), std::string("Ellipse (46,46,56,56)")}) {
        v.push_back(line);
    }
    return v;
}

TEST(DrawFace, FrameWithoutCorrection) {
    // Navy hands tell the hand colour from the black of the bevel.
    for (const auto& [hand, text] : {std::pair{clBlack, "$00000000"}, std::pair{clNavy, "$00800000"}}) {
        ClockState s = StartedState(hand);
        RecordingCanvas canvas;
        DrawFace(canvas, ComputeDialGeometry({10, 10, 10}, 0, s.DialCenter), s, "05");
        EXPECT_EQ(canvas.log, ExpectedFrame("$00FFFFFF", "05", text)) << text;
    }
}

TEST(DrawFace, AHandColourDrawnAsTheKeyWhiteIsDrawnOneStepDarker) {
    constexpr Color clWindow = static_cast<Color>(0x80000005);
    struct Case {
        const char* what;
        Color hand;
        Color systemWindow;  // what the system's window colour reads
        const char* drawn;
    };
    const Case cases[] = {
        {"clWhite", clWhite, clWhite, "$00FFFFFE"},
        {"-1, white once made plain RGB", -1, clWhite, "$00FFFFFE"},
        {"clWindow on a white system", clWindow, clWhite, "$00FFFFFE"},
        {"clWindow on a cream system", clWindow, 0xF0FFFF, "$80000005"},
        {"$FFFFFE, as the colour dialog stores white", KeySafeWhite, clWhite, "$00FFFFFE"},
        {"clBtnFace", clBtnFace, clWhite, "$8000000F"},
        {"one step off white in blue", 0xFEFFFF, clWhite, "$00FEFFFF"},
    };
    for (const Case& c : cases) {
        ClockState s = StartedState(c.hand);
        RecordingCanvas canvas;
        canvas.systemColors[5] = c.systemWindow;
        DrawFace(canvas, ComputeDialGeometry({10, 10, 10}, 0, s.DialCenter), s, "05");
        EXPECT_EQ(canvas.log, ExpectedFrame("$00FFFFFF", "05", c.drawn)) << c.what;
        EXPECT_EQ(s.HandColor, c.hand) << c.what << ": the stored colour stays as read";
    }
}

TEST(DrawFace, AnyCorrectionTurnsTheDateBoxRed) {
    for (int which = 0; which < 3; ++which) {
        ClockState s = StartedState();
        (which == 0 ? s.SecOffset : which == 1 ? s.MinOffset : s.HourOffset) = -1;
        RecordingCanvas canvas;
        // The caller has already applied the correction; the geometry is the same.
        DrawFace(canvas, ComputeDialGeometry({10, 10, 10}, 0, s.DialCenter), s, "31");
        EXPECT_EQ(canvas.log, ExpectedFrame("$000000FF", "31")) << "offset " << which;
    }
}

TEST(DayText, TwoDigitsWithLeadingZero) {
    EXPECT_EQ(DayText(1), "01");
    EXPECT_EQ(DayText(5), "05");
    EXPECT_EQ(DayText(10), "10");
    EXPECT_EQ(DayText(31), "31");
}

// Hands out queued readings; the last one repeats.
class ScriptedClock : public WallClock {
public:
    std::deque<LocalDateTime> readings;
    int reads = 0;
    LocalDateTime Now() override {
        ++reads;
        LocalDateTime t = readings.front();
        if (readings.size() > 1) readings.pop_front();
        return t;
    }
};

LocalDateTime At(int day, int h, int m, int s, int ms = 0) {
    return {2024, 3, day, h, m, s, ms};
}

const std::string& FindTextAt(const RecordingCanvas& c, const std::string& prefix) {
    static const std::string none;
    for (const std::string& line : c.log)
        if (line.rfind(prefix, 0) == 0) return line;
    return none;
}

TEST(DrawFrame, CorrectedHandsButUncorrectedDay) {
    ClockState s = StartedState();
    RecordingBitmap* raw = &AttachBitmap(s);
    s.HourOffset = 1;
    ScriptedClock clock;
    clock.readings = {At(5, 23, 30, 0)};
    ASSERT_TRUE(DrawFrame(s, clock));
    EXPECT_EQ(clock.reads, 2);  // one for the hands, one of its own for the day
    // 24:30 shows as half past twelve: hour tip between 12 and 1.
    const DialGeometry half = ComputeDialGeometry({0, 30, 0}, 0, s.DialCenter);
    EXPECT_EQ(FindTextAt(raw->canvas, "TextOut (65,46)"), "TextOut (65,46) 05");
    EXPECT_NE(std::find(raw->canvas.log.begin(), raw->canvas.log.end(),
                        "Polygon (51,51) " + RecordingCanvas::Pair(half.HourTip.x, half.HourTip.y)),
              raw->canvas.log.end());
    EXPECT_EQ(FindTextAt(raw->canvas, "Brush.Color $000000FF"), "Brush.Color $000000FF");
}

TEST(DrawFrame, DayComesFromItsOwnReading) {
    ClockState s = StartedState();
    RecordingBitmap* raw = &AttachBitmap(s);
    ScriptedClock clock;
    clock.readings = {At(5, 23, 59, 59, 999), At(6, 0, 0, 0, 0)};
    ASSERT_TRUE(DrawFrame(s, clock));
    EXPECT_EQ(FindTextAt(raw->canvas, "TextOut (65,46)"), "TextOut (65,46) 06");
}

// The tenth is the reading's, however many frames read it.
TEST(DrawFrame, DrawsTheTenthOfEachReading) {
    ClockState s = StartedState();
    s.FaceBitmap = std::make_unique<RecordingBitmap>();
    ScriptedClock clock;
    const int ms[] = {0, 100, 250, 399, 399, 920};
    for (int m : ms) clock.readings.insert(clock.readings.end(), 2, At(5, 9, 15, 30, m));  // hands, day
    for (int expected : {0, 1, 2, 3, 3, 9}) {
        ASSERT_TRUE(DrawFrame(s, clock));
        EXPECT_EQ(s.TenthCount, expected);
    }
    EXPECT_EQ(s.LastSecond, 30);
}

// The PC's time moved by a time server's sub-second rest (100 ns ticks),
// carried into every field, the date included.
TEST(ShiftLocalTime, CarriesIntoSecondsMinutesHoursAndTheDate) {
    const std::int64_t ms = 10'000;
    const struct {
        LocalDateTime from;
        std::int64_t shift;
        LocalDateTime to;
    } cases[] = {
        {{2024, 3, 5, 10, 7, 40, 700}, 400 * ms, {2024, 3, 5, 10, 7, 41, 100}},
        {{2024, 3, 5, 10, 7, 40, 700}, -400 * ms, {2024, 3, 5, 10, 7, 40, 300}},
        {{2024, 3, 5, 10, 7, 40, 200}, -400 * ms, {2024, 3, 5, 10, 7, 39, 800}},
        {{2024, 3, 5, 10, 59, 59, 900}, 450 * ms, {2024, 3, 5, 11, 0, 0, 350}},
        {{2024, 3, 5, 10, 0, 0, 100}, -450 * ms, {2024, 3, 5, 9, 59, 59, 650}},
        // Midnight, the month's and the year's end, a leap day, either way.
        {{2024, 3, 5, 23, 59, 59, 800}, 400 * ms, {2024, 3, 6, 0, 0, 0, 200}},
        {{2024, 3, 1, 0, 0, 0, 100}, -200 * ms, {2024, 2, 29, 23, 59, 59, 900}},
        {{2023, 3, 1, 0, 0, 0, 100}, -200 * ms, {2023, 2, 28, 23, 59, 59, 900}},
        {{2024, 12, 31, 23, 59, 59, 999}, 1 * ms, {2025, 1, 1, 0, 0, 0, 0}},
        {{2025, 1, 1, 0, 0, 0, 0}, -5'000'000, {2024, 12, 31, 23, 59, 59, 500}},
        // Below a millisecond the time is rounded down, negative shifts too.
        {{2024, 3, 5, 10, 7, 40, 700}, 9'999, {2024, 3, 5, 10, 7, 40, 700}},
        {{2024, 3, 5, 10, 7, 40, 700}, -1, {2024, 3, 5, 10, 7, 40, 699}},
        {{2024, 3, 5, 10, 7, 40, 700}, 0, {2024, 3, 5, 10, 7, 40, 700}},
    };
    for (const auto& c : cases) {
        const LocalDateTime t = ShiftLocalTime(c.from, c.shift);
        const auto fields = [](const LocalDateTime& d) {
            return std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond};
        };
        EXPECT_EQ(fields(t), fields(c.to)) << c.shift << " from " << c.from.hour << ":" << c.from.minute;
    }
}

// The face follows the shifted clock: its second and the tenths restart when
// the shifted second turns, and the corrections apply after the carry.
TEST(DrawFrame, TheShiftMovesTheSecondBeforeTheCorrections) {
    ClockState s = StartedState();
    s.FaceBitmap = std::make_unique<RecordingBitmap>();
    s.SecOffset = 5;
    s.MinOffset = 23;
    s.HourOffset = 1;
    s.Shift.Offset = 4'000'000;  // +0.4 s
    ScriptedClock clock;
    clock.readings = {At(5, 10, 7, 40, 500), At(5, 10, 7, 40, 500), At(5, 10, 7, 40, 600),
                      At(5, 10, 7, 40, 600), At(5, 10, 7, 40, 700), At(5, 10, 7, 40, 700)};
    FrameReading r;
    ASSERT_TRUE(DrawFrame(s, clock, &r));
    EXPECT_EQ(r.shifted.second, 40);
    EXPECT_EQ(r.shifted.millisecond, 900);
    ASSERT_TRUE(DrawFrame(s, clock, &r));  // 40.600 + 0.4 = 41.000: a new second
    EXPECT_EQ(r.read.second, 40);
    EXPECT_EQ(r.read.millisecond, 600);
    EXPECT_EQ(r.shown, (CorrectedTime{11, 30, 46}));
    EXPECT_EQ(r.tenths, 0);
    ASSERT_TRUE(DrawFrame(s, clock, &r));
    EXPECT_EQ(r.shifted.millisecond, 100);
    EXPECT_EQ(r.shown, (CorrectedTime{11, 30, 46}));
    EXPECT_EQ(r.tenths, 1);
}

TEST(DrawFrame, WithoutARestTheFaceIsThePcsTimePlusTheCorrections) {
    ClockState s = StartedState();
    s.FaceBitmap = std::make_unique<RecordingBitmap>();
    s.SecOffset = -50;
    ScriptedClock clock;
    clock.readings = {At(5, 2, 30, 45, 999)};
    FrameReading r;
    ASSERT_TRUE(DrawFrame(s, clock, &r));
    EXPECT_EQ(r.shown, (CorrectedTime{2, 30, -5}));
    EXPECT_EQ(r.shifted.millisecond, 999);
    EXPECT_EQ(r.shifted.second, r.read.second);
}

TEST(DrawFrame, ReleasedBitmapDrawsNothing) {
    ClockState s = StartedState();
    ScriptedClock clock;
    clock.readings = {At(5, 9, 15, 30)};
    EXPECT_FALSE(DrawFrame(s, clock));
    EXPECT_EQ(clock.reads, 0);
    EXPECT_EQ(s.LastSecond, -999);
    EXPECT_EQ(s.TenthCount, 0);
}

}  // namespace
}  // namespace vesper
