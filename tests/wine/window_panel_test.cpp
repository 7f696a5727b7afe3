// The clock face's hint shows as a tooltip while the mouse rests on the face.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <memory>
#include <string>

#include "app/Program.h"
#include "mainwindow/formmein.h"
#include "texts/Texts.h"
#include "win32/Application.h"
#include "win32/Form.h"
#include "win32/ImageControl.h"
#include "win32/Panel.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper {
namespace {

TEST(PanelHint, TheFacesHintShowsWhileTheMouseRestsOnIt) {
    Tformmein::Env() = Tformmein::Environment{};
    auto app = std::make_unique<win::Application>();
    app->Initialize();
    app->CreateForm(formmein);
    Tformmein& clock = *formmein;
    clock.Show();
    clock.tmrjikanTimer();
    const HWND tip = clock.Panel1.Tooltip();
    ASSERT_TRUE(::IsWindow(tip));
    ::SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 1);
    POINT at{50, 50};
    ::ClientToScreen(clock.Panel1.Handle(), &at);
    ::SetCursorPos(at.x, at.y);
    ::SendMessageW(clock.Panel1.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    wchar_t text[1024] = {};
    TTTOOLINFOW current{};
    current.cbSize = TTTOOLINFOW_V2_SIZE;
    current.lpszText = text;
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i) {
        app->ProcessMessages();
        shown = ::SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)) != 0;
        if (!shown) ::Sleep(10);
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::wstring(text), std::wstring(WideText(TextId::TrayTip)));
    EXPECT_EQ(current.uFlags & TTF_SUBCLASS, 0u);
    app.reset();
}

// After each change to the picture and its Invalidate, the panel on screen
// shows the picture exactly, though only the changed part was repainted.
TEST(PanelRepaint, TheScreenShowsEachNewPicture) {
    win::UniqueWindow top(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, 80, 80,
                                            nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(top);
    win::ImageControl image(10, 10, 40, 40);
    win::Panel panel(0, 0, 60, 60, clLime);
    panel.Add(image);
    panel.Create(top.get());
    struct Step {
        Rect r;
        Color c;
    } steps[] = {
        {{0, 0, 40, 40}, 0x112233},    // everything
        {{3, 4, 5, 6}, 0x0000FF},      // a small patch
        {{3, 4, 5, 6}, 0x112233},      // back to what it was two pictures ago
        {{39, 39, 40, 40}, 0xFF0000},  // the last pixel
        {{0, 0, 1, 1}, 0x00FF00},      // the first pixel, with the last unchanged
        {{0, 20, 40, 21}, 0x123456},   // a whole row
        {{7, 0, 8, 40}, 0x654321},     // a whole column
        {{7, 0, 8, 40}, 0x654321},     // nothing new
    };
    for (const Step& step : steps) {
        win::GdiCanvas& canvas = image.Canvas();
        canvas.SetBrushColor(step.c);
        canvas.FillRect(step.r);
        image.Invalidate();
        ::UpdateWindow(panel.Handle());
        win::WindowDc dc(panel.Handle());
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                wrong += ::GetPixel(dc.get(), 10 + x, 10 + y) != win::ColorToRGB(image.Pixel(x, y));
        EXPECT_EQ(wrong, 0) << step.r.left << "," << step.r.top;
        EXPECT_EQ(::GetPixel(dc.get(), 5, 5), win::ColorToRGB(clLime));
    }
}

}  // namespace
}  // namespace vesper
