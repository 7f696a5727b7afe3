// Helpers of the Wine tests of menus, dialogs and windows: test pictures,
// a driver that looks at an open popup menu and answers it with keys, the
// clock's menu items, an application per test or one for the process, looks
// at child windows, and mouse presses and keys sent to them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win32/Application.h"
#include "win32/Controls.h"
#include "win32/ErrorReport.h"
#include "win32/Form.h"
#include "win32/Handles.h"
#include "win32/ImageList.h"

namespace vesper::win {

inline constexpr COLORREF kMask = RGB(255, 0, 255);
// One distinct colour per test image; none of them is a menu colour.
inline const COLORREF kImageColors[8] = {RGB(0, 128, 0),   RGB(0, 128, 128), RGB(128, 0, 128),
                                         RGB(128, 128, 0), RGB(255, 0, 0),   RGB(0, 0, 255),
                                         RGB(0, 255, 0),   RGB(255, 255, 0)};

// Eight 16 x 16 images: a square of the image's colour on the mask colour.
inline ImageList MakeTestImages() {
    ImageList list(16, 16);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 128, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap strip(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* px = static_cast<std::uint32_t*>(bits);
    auto quad = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool inside = x % 16 >= 2 && x % 16 < 14 && y >= 2 && y < 14;
            px[y * 128 + x] = quad(inside ? kImageColors[x / 16] : kMask);
        }
    list.AddMasked(strip.get(), kMask);
    return list;
}

inline HWND VisibleMenuWindow() {
    HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu && ::IsWindowVisible(menu) ? menu : nullptr;
}

// What a look at the open menu found.
struct MenuSight {
    bool seen = false;
    RECT rect{};
    std::vector<COLORREF> colors;  // the distinct test colours found in it
    bool maskShown = false;
    std::vector<HBITMAP> pictures;  // each item's hbmpItem, in order
    // The distinct colours of the transparent 2-pixel border around each
    // test square shown: the menu itself must show through there.
    std::vector<COLORREF> aroundPictures;
    // Each submenu's items, in order: caption, a radio item, checked.
    struct SubItem {
        std::wstring caption;
        bool radio = false;
        bool checked = false;
    };
    std::vector<SubItem> subItems;
};

inline bool Contains(const std::vector<COLORREF>& v, COLORREF c) {
    for (COLORREF x : v)
        if (x == c) return true;
    return false;
}

// While a menu's modal loop runs, a thread timer looks at the open menu and
// then posts the keys of `keys` to it.
struct MenuDriver {
    static inline MenuSight sight;
    static inline std::vector<WPARAM> keys;
    static inline int ticks = 0;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        HWND menu = VisibleMenuWindow();
        if (!menu) {
            if (++ticks > 50) ::KillTimer(nullptr, id);  // never hang the test
            return;
        }
        ::KillTimer(nullptr, id);
        ::UpdateWindow(menu);
        sight.seen = true;
        ::GetWindowRect(menu, &sight.rect);
        HDC dc = ::GetDC(menu);
        const int width = sight.rect.right - sight.rect.left, height = sight.rect.bottom - sight.rect.top;
        std::vector<COLORREF> pixels(static_cast<std::size_t>(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = ::GetPixel(dc, x, y);
                pixels[static_cast<std::size_t>(y * width + x)] = c;
                if (c == kMask) sight.maskShown = true;
                for (COLORREF k : kImageColors)
                    if (c == k && !Contains(sight.colors, k)) sight.colors.push_back(k);
            }
        ::ReleaseDC(menu, dc);
        for (COLORREF k : sight.colors) {
            RECT square{width, height, -1, -1};
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (pixels[static_cast<std::size_t>(y * width + x)] == k) {
                        square = {std::min<LONG>(square.left, x), std::min<LONG>(square.top, y),
                                  std::max<LONG>(square.right, x + 1), std::max<LONG>(square.bottom, y + 1)};
                    }
            for (int y = std::max<LONG>(0, square.top - 2); y < std::min<LONG>(height, square.bottom + 2);
                 ++y)
                for (int x = std::max<LONG>(0, square.left - 2); x < std::min<LONG>(width, square.right + 2);
                     ++x) {
                    const POINT p{x, y};
                    if (::PtInRect(&square, p)) continue;
                    const COLORREF c = pixels[static_cast<std::size_t>(y * width + x)];
                    if (!Contains(sight.aroundPictures, c)) sight.aroundPictures.push_back(c);
                }
        }
        if (HMENU hmenu = reinterpret_cast<HMENU>(::SendMessageW(menu, MN_GETHMENU, 0, 0))) {
            for (int i = 0; i < ::GetMenuItemCount(hmenu); ++i) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof info;
                info.fMask = MIIM_BITMAP;
                ::GetMenuItemInfoW(hmenu, static_cast<UINT>(i), TRUE, &info);
                sight.pictures.push_back(info.hbmpItem);
                HMENU sub = ::GetSubMenu(hmenu, i);
                for (int j = 0; sub && j < ::GetMenuItemCount(sub); ++j) {
                    wchar_t text[64] = {};
                    MENUITEMINFOW item{};
                    item.cbSize = sizeof item;
                    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
                    item.dwTypeData = text;
                    item.cch = 63;
                    ::GetMenuItemInfoW(sub, static_cast<UINT>(j), TRUE, &item);
                    sight.subItems.push_back(
                        {text, (item.fType & MFT_RADIOCHECK) != 0, (item.fState & MFS_CHECKED) != 0});
                }
            }
        }
        for (WPARAM key : keys) {
            ::PostMessageW(menu, WM_KEYDOWN, key, 0);
            ::PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
        }
    }

    static void Arm(std::vector<WPARAM> keysToSend) {
        sight = {};
        keys = std::move(keysToSend);
        ticks = 0;
        ::SetTimer(nullptr, 0, 100, &Tick);
    }
};

// A chosen menu command arrives as a posted message: dispatch what is
// queued, leaving a quit request where it is. The ticks of the timer whose
// messages go to `droppedTimer`, when given, are taken out unrun: a test
// that draws the frames itself at a set time keeps the real timer from
// drawing one more (on a busy machine it ticks between a command and the
// checks after it).
inline void DispatchQueued(HWND droppedTimer = nullptr) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {  // PeekMessage hands it out whatever the filter
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (droppedTimer && msg.message == WM_TIMER && msg.hwnd == droppedTimer) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Drops what is queued, a quit request included, so that nothing a test
// leaves behind reaches the next one.
inline void DiscardQueuedMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// While it lives, the program's message boxes are recorded in `boxes`
// instead of shown, each answered OK; the hook before it comes back at its
// end, however the test ends.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : previous_(SetMessageBoxHook([this](const MessageBoxRequest& r) {
              boxes.push_back(r);
              return IDOK;
          })) {}
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
    ~MessageBoxRecorder() { SetMessageBoxHook(std::move(previous_)); }

    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxHook previous_;
};

// An application of the test's own, titled as the program's, and gone
// with everything it queued at the end.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>();
        app->Initialize();
        app->SetTitle(L"Vesperdial");
    }
    void TearDown() override {
        app.reset();
        DiscardQueuedMessages();
    }
    std::unique_ptr<Application> app;
};

// The clock's popup menu, top to bottom: each item's caption and picture.
inline const std::pair<const wchar_t*, int> kClockMenuItems[9] = {
    {L"透明/不透明", 4},         {L"設定(&S)", 3},        {L"文字・針の色(&C)", 1},       {L"大きさ(&Z)", -1},
    {L"位置を固定(&L)", -1},     {L"表示/非表示(&H)", 6}, {L"バージョン＆ヘルプ(&V)", 2}, {L"-", -1},
    {L"Vesperdialの終了(&X)", 0}};

inline Application& App() {
    static Application app;
    static const bool ready = (app.Initialize(), true);
    (void)ready;
    return app;
}

inline RECT ClientBounds(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline void ExpectBounds(HWND hwnd, int left, int top, int width, int height) {
    const RECT r = ClientBounds(hwnd);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
}

inline SIZE ClientSize(HWND hwnd) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

inline std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline LOGFONTW FontOf(HWND hwnd) {
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

// A press of the up-down's upper or lower arrow with the mouse.
inline void PressArrow(UpDown& upDown, bool up) {
    const SIZE size = ClientSize(upDown.Handle());
    const LPARAM at = MAKELPARAM(size.cx / 2, up ? 2 : size.cy - 3);
    ::SendMessageW(upDown.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(upDown.Handle(), WM_LBUTTONUP, 0, at);
}

// A key pressed and released on `target` as the keyboard posts it (the scan
// code in bits 16 to 23), through the process's application loop, dialog
// keys included; then what the keys posted in turn.
inline void PressKeyOn(HWND target, WPARAM key, UINT scanCode = 0) {
    const LPARAM down = 0x00000001 | static_cast<LPARAM>(scanCode) << 16;
    ::PostMessageW(target, WM_KEYDOWN, key, down);
    ::PostMessageW(target, WM_KEYUP, key, down | 0xC0000000);
    App().ProcessMessages();
    App().ProcessMessages();
}
// The same on the focused window.
inline void PressKey(WPARAM key, UINT scanCode = 0) {
    PressKeyOn(::GetFocus(), key, scanCode);
}

// Alt + letter as the message loop would see it, aimed at the focused control.
inline void PressAltKey(Form& form, wchar_t letter) {
    MSG msg{};
    msg.hwnd = ::GetFocus() ? ::GetFocus() : form.Handle();
    msg.message = WM_SYSCHAR;
    msg.wParam = letter;
    msg.lParam = 0x20000001;  // Alt held
    if (!Application::PreTranslate(msg)) ::DispatchMessageW(&msg);
}

}  // namespace vesper::win
