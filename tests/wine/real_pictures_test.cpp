// The program's own pictures, from the resources linked into this test as
// into the program: the menu strip, the reset button and its greyed form,
// and the information window's 32 x 32 icon, looked at on screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "resources/dialog_resources.h"
#include "win32/Application.h"
#include "win32/Handles.h"
#include "win32/ImageList.h"

namespace vesper::win {
namespace {

// The classic palette colours the pictures are drawn in.
constexpr COLORREF kBlack = RGB(0, 0, 0), kMaroon = RGB(128, 0, 0), kOlive = RGB(128, 128, 0),
                   kNavy = RGB(0, 0, 128), kSilver = RGB(192, 192, 192), kGray = RGB(128, 128, 128),
                   kRed = RGB(255, 0, 0), kLime = RGB(0, 255, 0), kYellow = RGB(255, 255, 0),
                   kBlue = RGB(0, 0, 255), kFuchsia = RGB(255, 0, 255), kWhite = RGB(255, 255, 255);

Application& App() {
    static Application app;
    static const bool ready = (app.Initialize(), true);
    (void)ready;
    return app;
}

// The colours of a window's client area as it paints now.
std::set<COLORREF> ColoursOnScreen(HWND hwnd) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    ::GetClientRect(hwnd, &r);
    std::set<COLORREF> found;
    WindowDc dc(hwnd);
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) found.insert(::GetPixel(dc.get(), x, y));
    return found;
}

bool Has(const std::set<COLORREF>& colours, COLORREF c) {
    return colours.count(c) != 0;
}

TEST(RealPicturesTest, MenuStripHoldsTheEightPicturesWithFuchsiaKeyedOut) {
    const ImageList strip =
        ImageList::FromResource(::GetModuleHandleW(nullptr), IDB_MENU_IMAGES, 16, kFuchsia);
    ASSERT_TRUE(strip) << "menu pictures missing from the resources";
    ASSERT_EQ(strip.Count(), 8);
    // Colours each picture must show (exit, colour, help, settings, opaque,
    // transparent, shown, hidden).
    const std::vector<std::vector<COLORREF>> expected = {
        {kRed, kMaroon, kWhite}, {kRed, kLime, kBlue, kYellow, kBlack},
        {kBlue, kNavy, kWhite},  {kSilver, kGray, kWhite},
        {kWhite, kBlack, kGray}, {kBlack, kGray},
        {kBlack, kWhite, kBlue}, {kBlack}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const UniqueBitmap picture = strip.PremultipliedBitmap(i);
        DIBSECTION dib{};
        ASSERT_EQ(::GetObjectW(picture.get(), sizeof dib, &dib), static_cast<int>(sizeof dib));
        const auto* px = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
        std::set<COLORREF> colours;
        int transparent = 0;
        for (int p = 0; p < 256; ++p) {
            if (px[p] == 0) {
                ++transparent;
                continue;
            }
            EXPECT_EQ(px[p] >> 24, 0xFFu);
            colours.insert(RGB((px[p] >> 16) & 0xFF, (px[p] >> 8) & 0xFF, px[p] & 0xFF));
        }
        EXPECT_GT(transparent, 0) << "the fuchsia background is keyed out";
        EXPECT_FALSE(Has(colours, kFuchsia));
        for (COLORREF c : expected[static_cast<std::size_t>(i)])
            EXPECT_TRUE(Has(colours, c)) << std::hex << c;
    }
}

TEST(RealPicturesTest, ResetButtonShowsTheRedPictureAndItsGreyedTwin) {
    App();
    ClockState state;
    TFormSetei form(state);
    form.Show();
    HWND button = form.BitBtn1.Handle();
    const std::set<COLORREF> normal = ColoursOnScreen(button);
    EXPECT_TRUE(Has(normal, kRed)) << "the reset picture";
    EXPECT_FALSE(Has(normal, kOlive)) << "olive is keyed out";
    form.BitBtn1.SetEnabled(false);
    const std::set<COLORREF> greyed = ColoursOnScreen(button);
    EXPECT_FALSE(Has(greyed, kRed));
    EXPECT_FALSE(Has(greyed, kOlive));
    EXPECT_TRUE(Has(greyed, kGray)) << "the greyed twin";
    form.Hide();
}

TEST(RealPicturesTest, InformationWindowShowsThe32PixelIcon) {
    App();
    TFormInfo form;
    form.Show();
    HWND image = form.Image1.Handle();
    ::RedrawWindow(image, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT r{};
    ::GetClientRect(image, &r);
    // The navy rim spans the 32 x 32 picture; the hands and face show inside.
    int left = r.right, right = -1, top = r.bottom, bottom = -1;
    std::set<COLORREF> colours;
    {
        WindowDc dc(image);
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) {
                const COLORREF c = ::GetPixel(dc.get(), x, y);
                colours.insert(c);
                if (c != kNavy) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    EXPECT_EQ(right - left + 1, 32);
    EXPECT_EQ(bottom - top + 1, 32);
    for (COLORREF c : {kRed, kWhite, kBlack, kSilver}) EXPECT_TRUE(Has(colours, c)) << std::hex << c;
    form.Hide();
}

}  // namespace
}  // namespace vesper::win
