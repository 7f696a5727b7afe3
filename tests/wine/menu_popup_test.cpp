// The popup menu of the window layer, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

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

TEST_F(PopupMenuTest, WithoutImagesTheItemsStillWork) {
    menu.SetImages(nullptr);
    MenuDriver::Arm({'X'});
    menu.Popup(50, 60);
    ASSERT_TRUE(MenuDriver::sight.seen);
    DispatchQueued();
    EXPECT_TRUE(MenuDriver::sight.colors.empty());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"popup", L"click Vesperdialの終了(&X)"}));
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
