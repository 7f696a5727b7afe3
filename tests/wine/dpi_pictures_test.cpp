// The program's pictures at the DPI the test runs at (ctest runs this at 96,
// 120, 144 and 192 through scripts/wine-run's VESPER_DPI): menu and button
// pictures at the DPI's size, block-scaled from the 16-pixel art; the icon's
// 32 x 32 image in 32-bit colour and the information window's own
// 16-colour picture; the face's hint over the whole scaled image, and none
// while a press on the face is handled (when the menu opens).
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "clockface/DialGeometry.h"
#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "mainwindow/TrayMenu.h"
#include "mainwindow/formmein.h"
#include "resources/dialog_resources.h"
#include "tests/support/wine_clock_environment.h"
#include "tests/support/wine_common_controls6.h"
#include "tests/support/wine_dpi.h"
#include "win32/Dpi.h"
#include "win32/Handles.h"
#include "win32/ImageList.h"
#include "win32/TextConversion.h"

namespace vesper {
namespace {

using win::CommonControls6;

// The pictures' 16 pixels at the DPI the test runs at.
int Size16() {
    return check::AtDpi(16, win::SystemDpi());
}

// The colour of image index's pixel (x, y), drawn on magenta.
COLORREF PixelOf(const win::ImageList& list, int index, int x, int y) {
    win::WindowDc screen(nullptr);
    win::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
    win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), list.Width(), list.Height()));
    win::SelectedObject keep(dc.get(), bitmap.get());
    RECT all{0, 0, list.Width(), list.Height()};
    win::UniqueBrush magenta(::CreateSolidBrush(RGB(255, 0, 255)));
    ::FillRect(dc.get(), &all, magenta.get());
    list.Draw(index, dc.get(), 0, 0);
    return ::GetPixel(dc.get(), x, y);
}

TEST(DpiPicturesTest, MenuPicturesAreMadeAtTheSystemDpisSizeFromTheArtsPixels) {
    SCOPED_TRACE(check::AtDpiTrace(win::SystemDpi()));
    const win::ImageList art =
        win::ImageList::FromResource(::GetModuleHandleW(nullptr), IDB_MENU_IMAGES, 16, RGB(255, 0, 255));
    const win::ImageList scaled = win::ImageList::FromResource(::GetModuleHandleW(nullptr), IDB_MENU_IMAGES,
                                                               16, RGB(255, 0, 255), Size16());
    ASSERT_EQ(scaled.Count(), 8);
    EXPECT_EQ(scaled.Width(), Size16());
    EXPECT_EQ(scaled.Height(), Size16());
    // Each scaled pixel is the art's pixel under it, mask included.
    for (int index = 0; index < 8; ++index)
        for (int y = 0; y < Size16(); y += 3)
            for (int x = 0; x < Size16(); x += 3) {
                // The art's pixel under the new pixel's centre.
                const int ax = (2 * x + 1) * 16 / (2 * Size16()), ay = (2 * y + 1) * 16 / (2 * Size16());
                ASSERT_EQ(PixelOf(scaled, index, x, y), PixelOf(art, index, ax, ay))
                    << "image " << index << " at " << x << "," << y;
            }
}

class DpiClockPicturesTest : public check::ClockEnvironmentTest {
protected:
    void SetUp() override {
        PrepareSettingsFolder("dpi-pictures");
        StartClockWindow();
    }
};

TEST_F(DpiClockPicturesTest, TheClocksMenuTakesThePicturesAtTheDpisSize) {
    auto* menu = dynamic_cast<TrayMenu*>(formmein->PopupMenu1);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->Menu.Images());
    EXPECT_EQ(menu->Menu.Images()->Width(), Size16());
    EXPECT_EQ(menu->Menu.Images()->Height(), Size16());
}

TEST_F(DpiClockPicturesTest, TheResetButtonsPictureGrowsWithTheDialog) {
    CommonControls6 v6;
    app->CreateForm(FormSetei, formmein->State);
    FormSetei->Handle();
    for (win::BitButton* button : {&FormSetei->BitBtn1, &FormSetei->BitBtn2, &FormSetei->BitBtn3}) {
        BUTTON_IMAGELIST list{};
        ASSERT_TRUE(::SendMessageW(button->Handle(), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)));
        int cx = 0, cy = 0;
        ::ImageList_GetIconSize(list.himl, &cx, &cy);
        EXPECT_EQ(cx, FormSetei->Scale(16));
        EXPECT_EQ(cy, FormSetei->Scale(16));
    }
    FormSetei = nullptr;
}

TEST_F(DpiClockPicturesTest, TheFacesHintCoversTheScaledImageAndRestsWhileAPressIsHandled) {
    Tformmein& clock = *formmein;
    const int image = FaceLayoutAt(FaceScale(win::WindowDpi(clock.Handle()), 100)).ImageSize;
    ASSERT_EQ(clock.Image1.Width(), image);
    HWND tooltip = clock.Panel1.Tooltip();
    ASSERT_TRUE(tooltip);
    auto tools = [&] { return ::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0); };
    ASSERT_EQ(tools(), 1);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    ASSERT_TRUE(::SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.rect.right - tool.rect.left, image);
    EXPECT_EQ(tool.rect.bottom - tool.rect.top, image);

    // The menu opens inside the press's handler; a hint that was about to
    // show must not pop up over it.
    LRESULT duringPress = -1;
    clock.Image1.OnMouseDown = [&](win::MouseButton, win::ShiftState, int, int) { duringPress = tools(); };
    ::SendMessageW(clock.Panel1.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    ::SendMessageW(clock.Panel1.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 40));
    EXPECT_EQ(duringPress, 0);
    EXPECT_EQ(tools(), 1) << "the hint is back once the press is handled";
}

using DpiIconTest = win::ApplicationTest;

TEST_F(DpiIconTest, TheIconsThirtyTwoPixelImageIsTrueColourAndTheInformationWindowKeepsSixteenColours) {
    // The 32-bit image carries an alpha channel (a smoothed edge); a
    // 16-colour one has none.
    win::UniqueIcon icon(static_cast<HICON>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN_ICON), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
    ASSERT_TRUE(icon);
    ICONINFO main{};
    ASSERT_TRUE(::GetIconInfo(icon.get(), &main));
    win::UniqueBitmap mainColour(main.hbmColor), mainMask(main.hbmMask);
    std::vector<std::uint32_t> pixels(32 * 32);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    {
        win::WindowDc screen(nullptr);
        ASSERT_EQ(::GetDIBits(screen.get(), mainColour.get(), 0, 32, pixels.data(), &bi, DIB_RGB_COLORS), 32);
    }
    int opaque = 0, partial = 0;
    for (std::uint32_t p : pixels) {
        const std::uint32_t alpha = p >> 24;
        opaque += alpha == 255;
        partial += alpha > 0 && alpha < 255;
    }
    EXPECT_GT(opaque, 32 * 32 / 2) << "the face is opaque";
    EXPECT_GT(partial, 0) << "its edge is smoothed";
    // Pictures of 16 colours come back at the screen's depth; what counts is
    // that the information window's picture is the palette one.
    TFormInfo info;
    info.Handle();
    ICONINFO ii{};
    ASSERT_TRUE(::GetIconInfo(info.Image1.Icon(), &ii));
    win::UniqueBitmap colour(ii.hbmColor), mask(ii.hbmMask);
    BITMAP bm{};
    ::GetObjectW(colour.get(), sizeof bm, &bm);
    // At the monitor's size, in its box scaled alike.
    const int size = check::AtDpi(32, info.Dpi());
    EXPECT_EQ(bm.bmWidth, size);
    EXPECT_EQ(bm.bmHeight, size);
    RECT box{};
    ::GetClientRect(info.Image1.Handle(), &box);
    EXPECT_EQ(box.right, check::AtDpi(33, info.Dpi()));
    // Only the 16 classic colours in it.
    win::WindowDc screen(nullptr);
    win::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
    win::SelectedObject keep(dc.get(), colour.get());
    const COLORREF palette[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                  RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                                  RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                  RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const COLORREF c = ::GetPixel(dc.get(), x, y);
            ASSERT_NE(std::find(std::begin(palette), std::end(palette), c), std::end(palette))
                << x << "," << y;
        }
}

// Without LoadIconWithScaleDown (comctl32 5), or when it fails, the picture
// comes from LoadImage at the same size.
TEST_F(DpiIconTest, TheInformationWindowsPictureWithoutTheScalingCall) {
    static int calls = 0;
    calls = 0;
    TFormInfo::PictureLoader = [](HINSTANCE, PCWSTR, int, int, HICON* icon) -> HRESULT {
        ++calls;
        *icon = nullptr;
        return E_FAIL;
    };
    TFormInfo info;
    info.Handle();
    TFormInfo::PictureLoader = nullptr;
    EXPECT_EQ(calls, 1);
    ICONINFO ii{};
    ASSERT_TRUE(::GetIconInfo(info.Image1.Icon(), &ii));
    win::UniqueBitmap colour(ii.hbmColor), mask(ii.hbmMask);
    BITMAP bm{};
    ::GetObjectW(colour.get(), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, check::AtDpi(32, info.Dpi()));
}

}  // namespace
}  // namespace vesper
