// The popup menu, the dialog controls and the dialogs, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/Handles.h"
#include "win32/ImageList.h"
#include "win32/PopupMenu.h"

namespace vesper::win {
namespace {

constexpr COLORREF kMask = RGB(255, 0, 255);
// One distinct colour per test image; none of them is a menu colour.
const COLORREF kImageColors[8] = {RGB(0, 128, 0), RGB(0, 128, 128), RGB(128, 0, 128), RGB(128, 128, 0),
                                  RGB(255, 0, 0), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(255, 255, 0)};

// Eight 16 x 16 images: a square of the image's colour on the mask colour.
ImageList MakeTestImages() {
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

HWND VisibleMenuWindow() {
    HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu && ::IsWindowVisible(menu) ? menu : nullptr;
}

// What a look at the open menu found.
struct MenuSight {
    bool seen = false;
    RECT rect{};
    std::vector<COLORREF> colors;  // the distinct test colours found in it
    bool maskShown = false;
};

bool Contains(const std::vector<COLORREF>& v, COLORREF c) {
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
        for (int y = 0; y < sight.rect.bottom - sight.rect.top; ++y)
            for (int x = 0; x < sight.rect.right - sight.rect.left; ++x) {
                const COLORREF c = ::GetPixel(dc, x, y);
                if (c == kMask) sight.maskShown = true;
                for (COLORREF k : kImageColors)
                    if (c == k && !Contains(sight.colors, k)) sight.colors.push_back(k);
            }
        ::ReleaseDC(menu, dc);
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

class PopupMenuTest : public ::testing::Test {
protected:
    PopupMenuTest() {
        const std::pair<const wchar_t*, int> items[] = {{L"透明/不透明", 4},
                                                        {L"設定(&S)", 3},
                                                        {L"文字・針の色(&C)", 1},
                                                        {L"表示/非表示(&H)", 6},
                                                        {L"バージョン＆ヘルプ(&V)", 2},
                                                        {L"-", -1},
                                                        {L"Vesperdialの終了(&X)", 0}};
        for (const auto& [caption, image] : items) {
            const std::wstring name = caption;
            menu.Add(caption, image, [this, name] {
                log.push_back(L"click " + name);
                if (VisibleMenuWindow()) log.push_back(L"menu still open");
            });
        }
        menu.SetImages(&images);
        menu.OnPopup = [this] { log.push_back(L"popup"); };
    }

    ImageList images = MakeTestImages();
    PopupMenu menu;
    std::vector<std::wstring> log;
};

TEST_F(PopupMenuTest, AccessKeyRunsItsCommandAfterTheMenuClosed) {
    MenuDriver::Arm({'S'});
    menu.Popup(100, 120);
    ASSERT_TRUE(MenuDriver::sight.seen);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"popup", L"click 設定(&S)"}));
    EXPECT_EQ(MenuDriver::sight.rect.left, 100);
    EXPECT_EQ(MenuDriver::sight.rect.top, 120);
}

TEST_F(PopupMenuTest, EscapeChoosesNothing) {
    MenuDriver::Arm({VK_ESCAPE});
    menu.Popup(100, 120);
    ASSERT_TRUE(MenuDriver::sight.seen);
    EXPECT_EQ(log, std::vector<std::wstring>{L"popup"});
    EXPECT_EQ(VisibleMenuWindow(), nullptr);
}

TEST_F(PopupMenuTest, ImagesAreMaskedAndFollowTheIndexSetOnPopup) {
    // Image 4 and 5 take turns on the first item, as OnPopup decides.
    bool transparent = false;
    menu.OnPopup = [&] { menu.Item(0).ImageIndex = transparent ? 5 : 4; };
    for (bool state : {false, true}) {
        transparent = state;
        MenuDriver::Arm({VK_ESCAPE});
        menu.Popup(100, 120);
        ASSERT_TRUE(MenuDriver::sight.seen);
        const auto& seen = MenuDriver::sight.colors;
        SCOPED_TRACE(state);
        EXPECT_EQ(Contains(seen, kImageColors[5]), state);
        EXPECT_EQ(Contains(seen, kImageColors[4]), !state);
        for (int shown : {0, 1, 2, 3, 6}) EXPECT_TRUE(Contains(seen, kImageColors[shown])) << shown;
        EXPECT_FALSE(Contains(seen, kImageColors[7]));
        EXPECT_FALSE(MenuDriver::sight.maskShown);
    }
}

TEST_F(PopupMenuTest, WithoutImagesTheItemsStillWork) {
    menu.SetImages(nullptr);
    MenuDriver::Arm({'X'});
    menu.Popup(50, 60);
    ASSERT_TRUE(MenuDriver::sight.seen);
    EXPECT_TRUE(MenuDriver::sight.colors.empty());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"popup", L"click Vesperdialの終了(&X)"}));
}

TEST_F(PopupMenuTest, TellsItsWatchersWhenDestroyed) {
    auto owned = std::make_unique<PopupMenu>();
    PopupMenuRef ref(owned.get());
    EXPECT_TRUE(ref);
    owned.reset();
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace vesper::win
