// The frame keeps the dial (everything but the hands) in the face bitmap's
// layer and redraws it only when something it shows has changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// GoogleTest builds a new fixture for each test, so every test starts with a layer that has not
// been drawn yet, and its first frame must draw the dial.
class FaceLayer : public ::testing::Test {
protected:
    void SetUp() override { face = &AttachBitmap<LayeredBitmap>(state); }
    // Draws one frame and returns whether the dial was drawn again.
    bool FrameRedrawsDial() {
        // Both logs are emptied first, so afterwards they hold this frame alone, and any line in
        // the layer's log means the dial was redrawn. EXPECT is used because the ASSERT macros
        // cannot appear in a function that returns a value.
        face->canvas.log.clear();
        face->LayerCanvas().log.clear();
        EXPECT_TRUE(DrawFrame(state, clock));
        return !face->LayerCanvas().log.empty();
    }

    ClockState state = StartedState();
    FixedClock clock;
    // Points at the bitmap attached to state, and is set in SetUp.
    LayeredBitmap* face = nullptr;
};

TEST_F(FaceLayer, DialInTheLayerAndHandsOverItsCopyMakeTheWholeDrawing) {
    ASSERT_TRUE(FrameRedrawsDial());

    // The same frame drawn whole, from the same state (tenths already at 0).
    RecordingCanvas whole;
    const DialGeometry g = ComputeDialGeometry({10, 10, 10}, 0, state.DialCenter);
    DrawFace(whole, g, state, "05");

    const std::vector<std::string>& dial = face->LayerCanvas().log;
    // The dial must be a proper prefix of the whole drawing. This also guards the comparison
    // below, which would run past the end of whole.log if the dial's log were longer.
    ASSERT_LT(dial.size(), whole.log.size());
    EXPECT_TRUE(std::equal(dial.begin(), dial.end(), whole.log.begin()));
    std::vector<std::string> expectedFace = {"CopyRect (0,0,210,210) from (0,0,210,210)",
                                             "Brush.Color $00000000", "Brush.Style bsSolid"};
    // After the copy and the brush, the face must receive exactly the calls left over once the
    // dial's are taken away: the hands and the hub.
    expectedFace.insert(expectedFace.end(), whole.log.begin() + static_cast<std::ptrdiff_t>(dial.size()),
                        whole.log.end());
    EXPECT_EQ(face->canvas.log, expectedFace);
    // The dial leaves exactly the brush the copy path sets before the hands.
    EXPECT_EQ(dial[dial.size() - 62], "Brush.Color $00000000");
    EXPECT_EQ(dial[dial.size() - 61], "Brush.Style bsSolid");
}

TEST_F(FaceLayer, DialIsDrawnAgainOnlyWhenWhatItShowsChanges) {
    struct Row {
        const char* change;
        std::function<void(ClockState&, FixedClock&)> apply;
        bool redraws;
    };
    // The rows build on each other, since state and clock are not reset, so their order matters.
    // Going from offset 1 to -5 needs no redraw because the dial shows only whether there is a
    // correction, not how large it is. For the same reason the date-box colour counts only while a
    // correction is set.
    const std::vector<Row> rows = {
        {"nothing", [](ClockState&, FixedClock&) {}, false},
        {"the next second", [](ClockState&, FixedClock& c) { c.now.second += 1; }, false},
        {"the next hour", [](ClockState&, FixedClock& c) { c.now.hour += 1; }, false},
        {"hand colour", [](ClockState& s, FixedClock&) { s.HandColor = clNavy; }, true},
        {"face colour", [](ClockState& s, FixedClock&) { s.FaceColor = 0xFFFFFE; }, true},
        {"date-box colour while uncorrected", [](ClockState& s, FixedClock&) { s.OffsetDateColor = clLime; },
         false},
        {"a correction", [](ClockState& s, FixedClock&) { s.MinOffset = 1; }, true},
        {"another correction, still red", [](ClockState& s, FixedClock&) { s.MinOffset = -5; }, false},
        {"date-box colour while corrected", [](ClockState& s, FixedClock&) { s.OffsetDateColor = clRed; },
         true},
        {"no correction again", [](ClockState& s, FixedClock&) { s.MinOffset = 0; }, true},
        {"the next day", [](ClockState&, FixedClock& c) { c.now.day += 1; }, true},
        {"dial centre",
         [](ClockState& s, FixedClock&) {
             s.DialCenter = {52, 51};
         },
         true},
        {"face rectangle",
         [](ClockState& s, FixedClock&) {
             s.FaceRect = {0, 0, 200, 210};
         },
         true},
    };
    // Fills the layer first; without this the row that changes nothing would see the initial
    // drawing.
    ASSERT_TRUE(FrameRedrawsDial());
    for (const Row& row : rows) {
        row.apply(state, clock);
        EXPECT_EQ(FrameRedrawsDial(), row.redraws) << row.change;
        // A second frame with nothing changed must reuse the layer. This catches code that notices
        // a change but does not remember the new value, and so would redraw on every frame.
        EXPECT_FALSE(FrameRedrawsDial()) << "the frame after " << row.change;
    }
}

TEST_F(FaceLayer, DialFollowsTheHandColourAsDrawn) {
    struct Row {
        const char* change;
        std::function<void()> apply;
        bool redraws;
    };
    const std::vector<Row> rows = {
        {"a system hand colour", [&] { state.HandColor = clBtnFace; }, true},
        {"the user changes that system colour", [&] { face->LayerCanvas().systemColors[15] = 0xC0C0C0; },
         true},
        {"clWhite, drawn one step darker", [&] { state.HandColor = clWhite; }, true},
        {"-1, drawn the same", [&] { state.HandColor = -1; }, false},
        {"$FFFFFE, drawn the same", [&] { state.HandColor = KeySafeWhite; }, false},
    };
    ASSERT_TRUE(FrameRedrawsDial());
    for (const Row& row : rows) {
        row.apply();
        EXPECT_EQ(FrameRedrawsDial(), row.redraws) << row.change;
        EXPECT_FALSE(FrameRedrawsDial()) << "the frame after " << row.change;
    }
    // The hands over the copied dial are one step off white as well.
    state.HandColor = clWhite;
    // Called for the logs it leaves behind. The dial may come from the layer, so the result is not
    // checked.
    FrameRedrawsDial();
    // Entry 0 is the copy of the dial and entry 1 the brush, so both must exist before the index
    // is used.
    ASSERT_GE(face->canvas.log.size(), 2u);
    EXPECT_EQ(face->canvas.log[1], "Brush.Color $00FFFFFE");
    // One pen colour each for the hour, minute and second hands.
    EXPECT_EQ(std::count(face->canvas.log.begin(), face->canvas.log.end(), "Pen.Color $00FFFFFE"), 3);
}

TEST_F(FaceLayer, ABitmapWithoutLayerIsDrawnWhole) {
    // A separate state with a plain bitmap stands in for the fixture's layered one; only the
    // fixture's clock is shared.
    ClockState s = StartedState();
    RecordingBitmap* raw = &AttachBitmap(s);
    ASSERT_TRUE(DrawFrame(s, clock));
    RecordingCanvas whole;
    DrawFace(whole, ComputeDialGeometry({10, 10, 10}, 0, s.DialCenter), s, "05");
    // Equality with the whole drawing also rules out a CopyRect line.
    EXPECT_EQ(raw->canvas.log, whole.log);
}

}  // namespace
}  // namespace vesper
