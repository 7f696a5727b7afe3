// The program's placement of a form as it shows, in-process under Wine:
// every showing asks it, with the rectangle the form keeps clear of; a form
// made smaller lays out its controls again, so the version window's memo
// fills the smaller client area and scrolls; a dialog that grows while shown
// is placed again.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "correction/setei.h"
#include "info/Vajon_.h"
#include "tests/support/wine_windows.h"
#include "timesync/TimeSync.h"

namespace vesper::win {
namespace {

struct Asked {
    Rect window;
    std::optional<Rect> keepClear;
};

class FormPlacementTest : public ::testing::Test {
protected:
    FormPlacementTest() { App(); }
    ~FormPlacementTest() override { Form::SetScreenPlacement(nullptr); }
};

TEST_F(FormPlacementTest, EveryShowingAsksThePlacementWithTheRectangleToKeepClear) {
    std::vector<Asked> asked;
    Form::SetScreenPlacement([&](const Rect& window, const Rect* keepClear) {
        asked.push_back({window, keepClear ? std::optional<Rect>(*keepClear) : std::nullopt});
        return Rect{40, 30, 40 + window.Width(), 30 + window.Height()};
    });
    TFormvajon form;
    form.Show();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].keepClear);
    RECT r{};
    ::GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    form.Hide();

    const Rect disc{500, 400, 600, 500};
    form.SetKeepClear([&]() -> std::optional<Rect> { return disc; });
    form.Show();
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_TRUE(asked[1].keepClear);
    EXPECT_EQ(*asked[1].keepClear, disc);
    form.Show();  // already visible: brought to the front, not placed again
    EXPECT_EQ(asked.size(), 2u);
    form.Hide();
}

TEST_F(FormPlacementTest, ASmallerWindowLaysOutItsMemoAgain) {
    Form::SetScreenPlacement([](const Rect& window, const Rect*) {
        return Rect{0, 0, window.Width(), 300};  // a short work area
    });
    TFormvajon form;
    form.Show();
    RECT window{}, client{}, memo{};
    ::GetWindowRect(form.Handle(), &window);
    EXPECT_EQ(window.bottom - window.top, 300);
    ::GetClientRect(form.Handle(), &client);
    ::GetWindowRect(form.Memo1.Handle(), &memo);
    EXPECT_EQ(memo.bottom - memo.top, client.bottom) << "the memo fills the smaller client area";
    EXPECT_EQ(memo.right - memo.left, client.right);
    // Its text is taller than that: the memo scrolls.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(::GetScrollInfo(form.Memo1.Handle(), SB_VERT, &si));
    EXPECT_GT(si.nMax - si.nMin + 1, static_cast<int>(si.nPage));
    form.Hide();
}

TEST_F(FormPlacementTest, WithoutAPlacementAFormStaysWhereItIs) {
    TFormvajon form;
    form.Show();  // centred the first time
    form.Hide();
    form.SetBounds(-300, -200, 540, 569);
    form.Show();
    RECT r{};
    ::GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.top, -200);
    form.Hide();
}

}  // namespace
}  // namespace vesper::win

namespace vesper::win {
namespace {

// The correction dialog grows while shown when its status needs more lines
// (a long server name): placed again, it stays inside the work area the
// placement keeps it to, here 600 pixels tall with the dialog at its foot.
TEST_F(FormPlacementTest, TheCorrectionDialogGrownWhileShownStaysOnScreen) {
    constexpr int kBottom = 600;
    Form::SetScreenPlacement([](const Rect& window, const Rect*) {
        const int top = std::min<int>(window.top, kBottom - window.Height());
        return Rect{window.left, top, window.right, top + window.Height()};
    });
    ClockState state;
    TFormSetei dialog(state);
    dialog.Show();
    RECT before{};
    ::GetWindowRect(dialog.Handle(), &before);
    dialog.SetBounds(before.left, kBottom - (before.bottom - before.top), before.right - before.left,
                     before.bottom - before.top);
    timesync::QueryOutcome o;
    o.failures.push_back({"time-server-for-the-whole-north-east-region.corporate-net.example.jp:65535",
                          timesync::Failure::NameNotFound, "", 0});
    dialog.ShowStatusText(timesync::OutcomeText(o));
    RECT after{};
    ::GetWindowRect(dialog.Handle(), &after);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top) << "the dialog grew";
    EXPECT_LE(after.bottom, kBottom) << "and stayed on screen";
    dialog.Hide();
}

}  // namespace
}  // namespace vesper::win
