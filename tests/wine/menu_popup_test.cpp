// The popup menu of the window layer, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/TrayMenu.h"
#include "tests/support/wine_windows.h"
#include "tray/PopupMenuRef.h"
#include "win32/PopupMenu.h"

namespace vesper::win {
namespace {

class PopupMenuTest : public ::testing::Test {
protected:
    PopupMenuTest() {
        for (const auto& [caption, image] : kClockMenuItems) {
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
    // Not inside Popup: its caller finishes first, then the loop runs it.
    EXPECT_EQ(log, std::vector<std::wstring>{L"popup"});
    DispatchQueued();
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

// The pixels of a 32-bit DIB section of width x height as 0xAARRGGBB (top
// down as the menu makes them); empty when the bitmap is anything else.
std::vector<std::uint32_t> DibPixels(HBITMAP bitmap, int width, int height) {
    DIBSECTION dib{};
    if (::GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib) return {};
    // Wine reports the height of a top-down section as positive.
    if (dib.dsBm.bmBitsPixel != 32 || !dib.dsBm.bmBits || std::abs(dib.dsBmih.biHeight) != height ||
        dib.dsBm.bmWidth != width)
        return {};
    const auto* px = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    return {px, px + width * height};
}

TEST_F(PopupMenuTest, TheMenuShowsAroundEachPicture) {
    // The program's own choice of path for this system (on Wine the owner
    // draws them: Wine copies a bitmap picture without blending it, and its
    // transparent pixels would show as a black square).
    MenuDriver::Arm({VK_ESCAPE});
    menu.Popup(100, 120);
    ASSERT_TRUE(MenuDriver::sight.seen);
    ASSERT_FALSE(MenuDriver::sight.colors.empty());
    EXPECT_EQ(MenuDriver::sight.aroundPictures, std::vector<COLORREF>{::GetSysColor(COLOR_MENU)});
}

TEST_F(PopupMenuTest, OwnerDrawnPicturesAreCallbacksOnTheMenuItems) {
    menu.SetPictures(PopupMenu::Pictures::DrawnByOwner);
    MenuDriver::Arm({VK_ESCAPE});
    menu.Popup(100, 120);
    ASSERT_TRUE(MenuDriver::sight.seen);
    // A callback for each item with a picture, none for the others.
    std::vector<HBITMAP> expected;
    for (const auto& [caption, image] : kClockMenuItems)
        expected.push_back(image >= 0 ? HBMMENU_CALLBACK : nullptr);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), nullptr), 3)
        << "the size, the lock, the separator";
    EXPECT_EQ(MenuDriver::sight.pictures, expected);
    for (int shown : {0, 1, 2, 3, 4, 6})
        EXPECT_TRUE(Contains(MenuDriver::sight.colors, kImageColors[shown])) << shown;
    EXPECT_EQ(MenuDriver::sight.aroundPictures, std::vector<COLORREF>{::GetSysColor(COLOR_MENU)});
}

// The path Windows takes, run here at the API level (Wine copies such a
// bitmap without blending it, so its pixels on screen are not judged).
TEST_F(PopupMenuTest, PicturesArePremultipliedBitmapsMadeOnceAndReleasedWithTheMenu) {
    auto owned = std::make_unique<PopupMenu>();
    owned->SetPictures(PopupMenu::Pictures::Bitmaps);
    for (int image : {4, 3, -1, 7}) owned->Add(L"item", image);
    owned->Add(L"-");
    owned->SetImages(&images);
    std::vector<HBITMAP> first;
    for (int showing = 0; showing < 2; ++showing) {
        MenuDriver::Arm({VK_ESCAPE});
        owned->Popup(100, 120);
        ASSERT_TRUE(MenuDriver::sight.seen);
        const auto& pictures = MenuDriver::sight.pictures;
        ASSERT_EQ(pictures.size(), 5u);
        if (showing == 0) first = pictures;
        // Made once: the second showing lends the same bitmaps.
        EXPECT_EQ(pictures, first);
    }
    EXPECT_EQ(first[2], nullptr);  // no picture
    EXPECT_EQ(first[4], nullptr);  // separator
    const std::pair<int, int> shown[] = {{0, 4}, {1, 3}, {3, 7}};
    for (const auto& [item, image] : shown) {
        SCOPED_TRACE(item);
        const HBITMAP picture = first[static_cast<std::size_t>(item)];
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture, HBMMENU_CALLBACK);
        const std::vector<std::uint32_t> px = DibPixels(picture, 16, 16);
        ASSERT_EQ(px.size(), 256u) << "not a 16 x 16 32-bit top-down DIB section";
        const COLORREF c = kImageColors[image];
        const std::uint32_t opaque = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= 2 && x < 14 && y >= 2 && y < 14;
                ASSERT_EQ(px[static_cast<std::size_t>(y * 16 + x)], inside ? opaque : 0u) << x << "," << y;
            }
    }
    owned.reset();
    for (HBITMAP picture : first) {
        if (!picture) continue;
        EXPECT_EQ(::GetObjectType(picture), 0u) << "picture left behind";
    }
}

TEST_F(PopupMenuTest, WithoutImagesTheItemsStillWork) {
    menu.SetImages(nullptr);
    MenuDriver::Arm({'X'});
    menu.Popup(50, 60);
    ASSERT_TRUE(MenuDriver::sight.seen);
    DispatchQueued();
    EXPECT_TRUE(MenuDriver::sight.colors.empty());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"popup", L"click Vesperdialの終了(&X)"}));
}

// A submenu of radio items: the marks as OnPopup sets them, its items chosen
// by their access keys through the item that opens it, which is never
// chosen itself; the items after it keep their commands.
TEST_F(PopupMenuTest, ASubmenuOfRadioItemsOpensAndChoosesByAccessKeys) {
    MenuItem& sizes = menu.Item(3);
    ASSERT_EQ(sizes.Caption, L"大きさ(&Z)");
    int chosen = 0;
    for (int percent : {75, 100, 150, 200}) {
        const std::wstring digits = std::to_wstring(percent);
        MenuItem& item = sizes.Add(digits + L" %(&" + (percent == 150 ? L"5" : digits.substr(0, 1)) + L")",
                                   [&chosen, percent] { chosen = percent; });
        item.RadioItem = true;
    }
    int inUse = 100;
    menu.OnPopup = [&] {
        auto item = sizes.Items.begin();
        for (int percent : {75, 100, 150, 200}) (item++)->Checked = percent == inUse;
    };
    struct Case {
        int inUse;
        WPARAM key;
        int chosen;
    };
    for (const Case& c : {Case{100, '5', 150}, Case{150, '7', 75}, Case{75, '2', 200}, Case{123, '1', 100}}) {
        SCOPED_TRACE(c.inUse);
        inUse = c.inUse;
        chosen = 0;
        log.clear();
        MenuDriver::Arm({'Z', c.key});
        menu.Popup(100, 120);
        ASSERT_TRUE(MenuDriver::sight.seen);
        DispatchQueued();
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_TRUE(log.empty()) << "the submenu's own item runs nothing";
        const auto& items = MenuDriver::sight.subItems;
        ASSERT_EQ(items.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const int percent = std::vector<int>{75, 100, 150, 200}[i];
            EXPECT_TRUE(items[i].radio) << percent;
            EXPECT_EQ(items[i].checked, percent == c.inUse) << percent;
        }
    }
    // The items after the submenu still run their own commands.
    log.clear();
    MenuDriver::Arm({'V'});
    menu.Popup(100, 120);
    DispatchQueued();
    EXPECT_EQ(log, (std::vector<std::wstring>{L"click バージョン＆ヘルプ(&V)"}));
}

TEST_F(PopupMenuTest, TellsItsWatchersWhenDestroyed) {
    auto owned = std::make_unique<TrayMenu>();
    PopupMenuRef ref(owned.get());
    EXPECT_TRUE(ref);
    owned.reset();
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace vesper::win
