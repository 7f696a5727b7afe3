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
    RECT window;
    std::optional<RECT> keepClear;
};

class FormPlacementTest : public ::testing::Test {
protected:
    FormPlacementTest() { App(); }
    ~FormPlacementTest() override { Form::SetScreenPlacement(nullptr); }
};

TEST_F(FormPlacementTest, EveryShowingAsksThePlacementWithTheRectangleToKeepClear) {
    std::vector<Asked> asked;
    Form::SetScreenPlacement([&](const RECT& window, const RECT* keepClear) {
        asked.push_back({window, keepClear ? std::optional<RECT>(*keepClear) : std::nullopt});
        return RECT{40, 30, 40 + (window.right - window.left), 30 + (window.bottom - window.top)};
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

    const RECT disc{500, 400, 600, 500};
    form.SetKeepClear([&]() -> std::optional<RECT> { return disc; });
    form.Show();
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_TRUE(asked[1].keepClear);
    EXPECT_TRUE(::EqualRect(&*asked[1].keepClear, &disc));
    form.Show();  // already visible: brought to the front, not placed again
    EXPECT_EQ(asked.size(), 2u);
    form.Hide();
}

TEST_F(FormPlacementTest, ASmallerWindowLaysOutItsMemoAgain) {
    Form::SetScreenPlacement([](const RECT& window, const RECT*) {
        return RECT{0, 0, window.right - window.left, 300};  // a short work area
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
