// The program's placement of a form as it shows, in-process under Wine:
// every showing asks it, with the rectangle the form keeps clear of; a form
// made smaller lays out its controls again, so the version window's memo
// fills the smaller client area and scrolls.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "info/Vajon_.h"
#include "tests/support/wine_windows.h"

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
