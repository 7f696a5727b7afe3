// The real clock window straight after its creation handler: every field it
// assigns, the frame timer, and a start from a settings file that asks for
// both layered modes at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "clockface/WindowLayers.h"
#include "mainwindow/TrayMenu.h"
#include "mainwindow/formmein.h"
#include "tests/support/wine_clock_environment.h"
#include "win32/Application.h"
#include "win32/ErrorReport.h"
#include "win32/Handles.h"
#include "win32/PopupMenu.h"

namespace vesper {
namespace {

namespace fs = std::filesystem;

class ClockStartTest : public check::ClockEnvironmentTest {
protected:
    void SetUp() override {
        PrepareSettingsFolder("start");
        StartApplication();
    }

    // Leaves values in the state that the creation handler must replace.
    static void Litter(ClockState& s) {
        s.SecOffset = 7;
        s.MinOffset = -8;
        s.HourOffset = 9;
        s.HandColor = clRed;
        s.FaceColor = clLime;
        s.OffsetDateColor = clNavy;
        s.KeyColor = clLime;
        s.Alpha = 3;
        s.LayerMode = 2;
        s.FaceRect = {1, 2, 3, 4};
        s.DialCenter = {9, 9};
        s.TenthStep = 4;
        s.TenthCount = 6;
        s.LastSecond = 12;
    }

    Tformmein& CreateClock() {
        app->CreateForm(formmein);
        return *formmein;
    }

    DWORD LayeredFlags(HWND hwnd) {
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        EXPECT_TRUE(::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
        return flags;
    }

    win::MessageBoxRecorder messageBoxes;  // answered, never shown
};

TEST_F(ClockStartTest, CreationHandlerAssignsEveryFieldAndStartsTheFrameTimer) {
    ClockState& s = ProgramClockState();
    Litter(s);
    Tformmein& clock = CreateClock();
    EXPECT_EQ(&clock.State, &s);
    EXPECT_EQ(s.SecOffset, 0);
    EXPECT_EQ(s.MinOffset, 0);
    EXPECT_EQ(s.HourOffset, 0);
    ASSERT_NE(s.FaceBitmap, nullptr);
    EXPECT_EQ(s.FaceBitmap->Width(), 210);
    EXPECT_EQ(s.FaceBitmap->Height(), 210);
    EXPECT_EQ(s.FaceRect, (Rect{0, 0, 210, 210}));
    EXPECT_EQ(s.DialCenter, (Point{51, 51}));
    EXPECT_EQ(s.TenthStep, 1);
    EXPECT_EQ(s.TenthCount, 0);
    EXPECT_EQ(s.LastSecond, -999);
    // No settings file: the defaults.
    EXPECT_EQ(s.LayerMode, 1);
    EXPECT_TRUE(IsTransparent(s));
    EXPECT_EQ(s.Alpha, 255);
    EXPECT_EQ(s.HandColor, clBlack);
    EXPECT_EQ(s.FaceColor, 0xFFFFFF);
    EXPECT_EQ(s.OffsetDateColor, clRed);
    EXPECT_EQ(s.KeyColor, 0xFFFFFF);
    EXPECT_NE(clock.User32Module.get(), nullptr);
    EXPECT_NE(clock.LayeredProc, nullptr);
    EXPECT_NE(clock.RegionHeldByWindow.get(), nullptr);
    EXPECT_EQ(LayeredFlags(clock.Handle()), DWORD{LWA_COLORKEY});
    // One frame every 100 ms from creation on.
    EXPECT_EQ(clock.tmrjikan.Interval(), 100u);
    EXPECT_TRUE(clock.tmrjikan.Enabled());
}

TEST_F(ClockStartTest, BothLayeredModesFromTheFileStartOpaqueInTheMenuAndToggleToKeyThenAlpha) {
    std::ofstream(Tformmein::Env().settingsPath.c_str(), std::ios::binary)
        << "[form]\r\ntome=200\r\ntome_zen=3\r\nColor=clBlack\r\n[mainform]\r\ntop=0\r\nleft=0\r\n";
    Tformmein& clock = CreateClock();
    ClockState& s = clock.State;
    EXPECT_EQ(s.LayerMode, 3);
    EXPECT_FALSE(IsTransparent(s));
    EXPECT_EQ(s.Alpha, 200);
    EXPECT_EQ(LayeredFlags(clock.Handle()), DWORD{LWA_COLORKEY | LWA_ALPHA});

    auto* trayMenu = dynamic_cast<TrayMenu*>(clock.PopupMenu1);
    ASSERT_NE(trayMenu, nullptr);
    win::PopupMenu* menu = &trayMenu->Menu;
    clock.PopupMenu1Popup();
    EXPECT_EQ(menu->Find(kCmdTransparency)->ImageIndex, 4) << "the opaque picture";

    clock.pmTomeiClick();
    EXPECT_EQ(s.LayerMode, 1);
    EXPECT_TRUE(IsTransparent(s));
    EXPECT_EQ(LayeredFlags(clock.Handle()), DWORD{LWA_COLORKEY});
    clock.PopupMenu1Popup();
    EXPECT_EQ(menu->Find(kCmdTransparency)->ImageIndex, 5);

    clock.pmTomeiClick();
    EXPECT_EQ(s.LayerMode, 2);
    EXPECT_FALSE(IsTransparent(s));
    EXPECT_EQ(LayeredFlags(clock.Handle()), DWORD{LWA_ALPHA});
    clock.PopupMenu1Popup();
    EXPECT_EQ(menu->Find(kCmdTransparency)->ImageIndex, 4);
}

// The path Windows runs: the repair Wine needs for its shapes switched off.
// Its contract is checked through the API alone; how Wine then draws the
// corners is Wine's own matter.
TEST_F(ClockStartTest, WithoutTheWineRepairTheRegionIsSetOnceAndKeptWithTheLayeredAttributes) {
    Tformmein::Env().wineShapeRepair = false;
    Tformmein& clock = CreateClock();
    HWND hwnd = clock.Handle();
    const HRGN region = clock.RegionHeldByWindow.get();
    ASSERT_NE(region, nullptr);
    clock.Show();
    for (int i = 0; i < 3; ++i) {
        clock.tmrjikanTimer();
        app->ProcessMessages();
    }
    clock.pmTomeiClick();  // alpha only
    clock.tmrjikanTimer();
    clock.pmTomeiClick();  // colour key again
    clock.tmrjikanTimer();
    app->ProcessMessages();
    EXPECT_EQ(clock.RegionHeldByWindow.get(), region) << "the disc region is set once and kept";

    win::UniqueRegion actual(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(::GetWindowRgn(hwnd, actual.get()), COMPLEXREGION);
    win::UniqueRegion disc(::CreateEllipticRgn(5, 5, 105, 105));
    win::UniqueRegion difference(::CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(::CombineRgn(difference.get(), actual.get(), disc.get(), RGN_XOR), NULLREGION);

    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    EXPECT_EQ(flags, DWORD{LWA_COLORKEY});
    EXPECT_EQ(key, RGB(255, 255, 255));
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE)) & ~WS_CLIPSIBLINGS,
              DWORD{WS_POPUP | WS_VISIBLE});
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE)),
              static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST |
                                 WS_EX_LAYERED));
    clock.Hide();
}

}  // namespace
}  // namespace vesper
