// The button with a picture, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/wine_common_controls6.h"
#include "tests/support/wine_windows.h"
#include "win32/TextConversion.h"

namespace vesper::win {
namespace {

// The distinct test colours found in a window's picture.
std::vector<COLORREF> ColorsIn(HWND hwnd) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::vector<COLORREF> found;
    // The scan covers the client area only, which is where the DC from GetDC has its origin.
    const SIZE size = ClientSize(hwnd);
    HDC dc = ::GetDC(hwnd);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = ::GetPixel(dc, x, y);
            // Text, border and background pixels match none of the test colours and drop out. The
            // result holds a colour once, so a test can compare it with a one-element vector.
            for (COLORREF k : kImageColors)
                if (c == k && !Contains(found, k)) found.push_back(k);
        }
    ::ReleaseDC(hwnd, dc);
    return found;
}

TEST(BitButtonTest, ShowsItsPictureAndTheGreyedOneWhenDisabled) {
    App();
    CommonControls6 v6;
    ASSERT_TRUE(v6.Active());
    {
        // The inner block destroys the button and the form while the borrowed manifest is still
        // active.
        Form form;
        form.SetClientSize(200, 60);
        ImageList pictures(16, 16);
        const ImageList source = MakeTestImages();
        pictures.AddFrom(source, 4);  // the picture
        pictures.AddFrom(source, 5);  // its greyed twin
        BitButton button;
        button.Create(form, L"0秒に戻す(&B)", {8, 8, 113, 25}, pictures);
        form.Show();
        int clicks = 0;
        button.OnClick = [&] { ++clicks; };
        button.Click();
        EXPECT_EQ(clicks, 1);

        BUTTON_IMAGELIST list{};
        ASSERT_TRUE(::SendMessageW(button.Handle(), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)));
        // One image for each of the six button states, though the test supplied two pictures. With
        // several images in the list the control picks by state, so the greyed twin has to stand
        // at the disabled state's place.
        EXPECT_EQ(::ImageList_GetImageCount(list.himl), 6);
        EXPECT_EQ(ColorsIn(button.Handle()), std::vector<COLORREF>{kImageColors[4]});
        button.SetEnabled(false);
        EXPECT_EQ(ColorsIn(button.Handle()), std::vector<COLORREF>{kImageColors[5]});
        button.Click();
        EXPECT_EQ(clicks, 1) << "a disabled button does not click";
        form.Hide();
    }
}

}  // namespace
}  // namespace vesper::win
