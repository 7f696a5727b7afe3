// The clock's menu commands with all four forms, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "clockface/WindowLayers.h"
#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/TrayMenu.h"
#include "mainwindow/formmein.h"
#include "tests/support/wine_program_forms.h"
#include "tests/support/wine_windows.h"
#include "win32/ColorDialog.h"
#include "win32/ErrorReport.h"
#include "win32/PopupMenu.h"

namespace vesper::win {
namespace {

class FixedClock final : public WallClock {
public:
    LocalDateTime Now() override { return {2026, 12, 5, 10, 10, 30, 0}; }
};

// The program's four forms on a settings file of their own, with a fixed
// clock; message boxes are recorded, colour dialogs answered by the test.
class CommandsTest : public ProgramFormsTest {
protected:
    void SetUp() override {
        StartProgram(L"vesper_dialogs_commands", clock, Forms::All);
        state = &main->State;
        if (auto* trayMenu = dynamic_cast<TrayMenu*>(main->PopupMenu1)) menu = &trayMenu->Menu;
    }
    // Answers the next colour dialogs with `chosen` (nullopt: cancel) and
    // records the colours they started at.
    void AnswerColorDialog(std::optional<COLORREF> chosen) {
        ColorDialog::SetRunner([this, chosen](HWND, COLORREF& rgb) {
            dialogStarts.push_back(rgb);
            if (chosen) rgb = *chosen;
            return chosen.has_value();
        });
    }

    FixedClock clock;
    ClockState* state = nullptr;
    PopupMenu* menu = nullptr;
    std::vector<COLORREF> dialogStarts;
};

TEST_F(CommandsTest, MenuItemsCaptionsAndPictures) {
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Count(), std::size(kClockMenuItems));
    for (std::size_t i = 0; i < std::size(kClockMenuItems); ++i) {
        EXPECT_EQ(menu->Item(i).Caption, kClockMenuItems[i].first);
        EXPECT_EQ(menu->Item(i).ImageIndex, kClockMenuItems[i].second);
    }
    EXPECT_TRUE(menu->Item(7).IsSeparator());
    // Each command's item, found by its command wherever it stands.
    const std::pair<ClockCommand, const wchar_t*> commands[] = {
        {kCmdTransparency, L"透明/不透明"},  {kCmdSettings, L"設定(&S)"},
        {kCmdColour, L"文字・針の色(&C)"},   {kCmdSize, L"大きさ(&Z)"},
        {kCmdShowHide, L"表示/非表示(&H)"},  {kCmdVersion, L"バージョン＆ヘルプ(&V)"},
        {kCmdExit, L"Vesperdialの終了(&X)"}, {kCmdLock, L"位置を固定(&L)"},
    };
    for (const auto& [command, caption] : commands) {
        const MenuItem* item = menu->Find(command);
        ASSERT_NE(item, nullptr) << command;
        EXPECT_EQ(item->Caption, caption);
    }
    EXPECT_EQ(menu->Find(0), nullptr) << "the separator has no command";
    // The sizes, each one choice of four.
    ASSERT_NE(menu->Find(kCmdSize), nullptr);
    std::vector<std::wstring> sizes;
    for (const MenuItem& item : menu->Find(kCmdSize)->Items) {
        sizes.push_back(item.Caption);
        EXPECT_TRUE(item.RadioItem) << item.Caption;
    }
    EXPECT_EQ(sizes, (std::vector<std::wstring>{L"75 %(&7)", L"100 %(&1)", L"150 %(&5)", L"200 %(&2)"}));
    for (int percent : {75, 100, 150, 200}) {  // inside the submenu too
        ASSERT_NE(menu->Find(SizeCommand(percent)), nullptr) << percent;
        EXPECT_TRUE(menu->Find(SizeCommand(percent))->Caption.starts_with(std::to_wstring(percent) + L" %"));
    }
    EXPECT_EQ(main->TaskTrayMini1.PopupMenuR(), main->PopupMenu1);  // the tray view of this menu
}

// The end-to-end tests click items by the row list of tests/e2e/window_lib.sh
// (clock_menu_items): it names the menu's items above the separator in order.
TEST_F(CommandsTest, TheEndToEndRowListIsTheMenusOrder) {
    std::ifstream in(VESPER_SOURCE_DIR "/tests/e2e/window_lib.sh");
    ASSERT_TRUE(in);
    std::string line;
    while (std::getline(in, line) && !line.starts_with("clock_menu_items=(")) {
    }
    ASSERT_TRUE(line.starts_with("clock_menu_items=(")) << "no row list";
    std::istringstream names(line.substr(line.find('(') + 1, line.find(')') - line.find('(') - 1));
    const std::map<std::string, int> commands = {{"transparency", kCmdTransparency},
                                                 {"settings", kCmdSettings},
                                                 {"colour", kCmdColour},
                                                 {"size", kCmdSize},
                                                 {"lock", kCmdLock},
                                                 {"showhide", kCmdShowHide},
                                                 {"version", kCmdVersion}};
    std::vector<int> listed, shown;
    for (std::string name; names >> name;) listed.push_back(commands.count(name) ? commands.at(name) : -1);
    for (std::size_t i = 0; i < menu->Count() && !menu->Item(i).IsSeparator(); ++i)
        shown.push_back(menu->Item(i).Command);
    EXPECT_EQ(listed, shown);
}

TEST_F(CommandsTest, PopupMenu1PopupPicksPicturesFromTheState) {
    struct Case {
        bool transparent, visible;
        int tomei, hihyoji;
    };
    for (const Case& c : {Case{true, true, 5, 6}, Case{false, true, 4, 6}, Case{true, false, 5, 7},
                          Case{false, false, 4, 7}}) {
        state->LayerMode = c.transparent ? LayerColorKey : LayerAlpha;
        if (c.visible)
            main->Show();
        else
            main->Hide();
        main->PopupMenu1Popup();
        EXPECT_EQ(menu->Find(kCmdTransparency)->ImageIndex, c.tomei);
        EXPECT_EQ(menu->Find(kCmdShowHide)->ImageIndex, c.hihyoji);
    }
}

// Locked, a drag by the face starts no move loop; the menu still opens at a
// right press, and the item is checked; unlocked, the drag moves again. The
// lock is kept in the settings file.
TEST_F(CommandsTest, LockedPositionIgnoresTheDragOnly) {
    std::vector<WPARAM> moves;
    main->SetMessageHandler(WM_SYSCOMMAND, [&](WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        moves.push_back(wp);
        return 0;
    });
    auto drag = [&] {
        main->Image1MouseDown(MouseButton::Left, ssLeft, 40, 30);
        main->Image1MouseMove(ssLeft, 45, 35);
    };
    ASSERT_FALSE(state->PositionLocked);
    main->PopupMenu1Popup();
    EXPECT_FALSE(menu->Find(kCmdLock)->Checked);

    menu->Find(kCmdLock)->OnClick();
    EXPECT_TRUE(state->PositionLocked);
    main->PopupMenu1Popup();
    EXPECT_TRUE(menu->Find(kCmdLock)->Checked);
    drag();
    EXPECT_TRUE(moves.empty()) << "a drag while locked";

    // A drag armed before the lock moves nothing after it.
    menu->Find(kCmdLock)->OnClick();
    main->Image1MouseDown(MouseButton::Left, ssLeft, 40, 30);
    menu->Find(kCmdLock)->OnClick();
    menu->Find(kCmdLock)->OnClick();
    main->Image1MouseMove(ssLeft, 45, 35);
    EXPECT_TRUE(moves.empty()) << "armed before the lock";

    EXPECT_FALSE(state->PositionLocked);
    drag();
    EXPECT_EQ(moves.size(), 1u) << "unlocked, the drag moves";

    menu->Find(kCmdLock)->OnClick();
    main->CloseQuery();
    std::ifstream in(ini, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("lock=1\r\n"), std::string::npos) << text.str();
}

TEST_F(CommandsTest, TransparencyToggleFromEachMode) {
    auto flags = [&] {
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD f = 0;
        ::GetLayeredWindowAttributes(main->Handle(), &key, &alpha, &f);
        return f;
    };
    struct Case {
        int startMode;
        std::vector<int> modes;  // LayerMode after each toggle
    };
    for (const Case& c : {Case{1, {2, 1, 2}}, Case{2, {1, 2, 1}}, Case{3, {1, 2, 1}}}) {
        state->LayerMode = c.startMode;
        for (int mode : c.modes) {
            main->pmTomeiClick();
            EXPECT_EQ(state->LayerMode, mode) << "from " << c.startMode;
            EXPECT_EQ(IsTransparent(*state), mode == 1);
            EXPECT_EQ(flags(), mode == 1 ? DWORD{LWA_COLORKEY} : DWORD{LWA_ALPHA});
        }
    }
}

TEST_F(CommandsTest, ChosenWhiteIsStoredOneStepDarkerAndDrawnAtOnceAlsoWhileHidden) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        if (visible)
            main->Show();
        else
            main->Hide();
        state->HandColor = clRed;
        state->LastSecond = -999;
        dialogStarts.clear();
        AnswerColorDialog(RGB(255, 255, 255));
        main->popColorClick();
        EXPECT_EQ(dialogStarts, std::vector<COLORREF>{RGB(255, 0, 0)});
        EXPECT_EQ(state->HandColor, KeySafeWhite);
        // One frame ran at once: the hub shows the new colour.
        EXPECT_EQ(state->LastSecond, 30);
        EXPECT_EQ(main->Image1.Pixel(51, 51), KeySafeWhite);
    }
}

TEST_F(CommandsTest, OtherColoursAreStoredAsChosen) {
    for (COLORREF chosen : {RGB(255, 255, 254), RGB(18, 52, 86), RGB(0, 0, 0)}) {
        AnswerColorDialog(chosen);
        main->popColorClick();
        EXPECT_EQ(state->HandColor, static_cast<Color>(chosen));
        EXPECT_EQ(main->Image1.Pixel(51, 51), static_cast<Color>(chosen));
    }
}

TEST_F(CommandsTest, CancelledColourDialogChangesAndDrawsNothing) {
    state->HandColor = clNavy;
    state->LastSecond = -999;
    AnswerColorDialog(std::nullopt);
    main->popColorClick();
    EXPECT_EQ(dialogStarts.size(), 1u);
    EXPECT_EQ(state->HandColor, clNavy);
    EXPECT_EQ(state->LastSecond, -999);
}

TEST_F(CommandsTest, NothingIsDrawnAfterTheCloseQuery) {
    AnswerColorDialog(RGB(0, 0, 255));
    main->popColorClick();
    const Color before = main->Image1.Pixel(51, 51);
    ASSERT_TRUE(main->CloseQuery());
    ASSERT_EQ(state->FaceBitmap, nullptr);
    state->LastSecond = -999;
    AnswerColorDialog(RGB(0, 255, 0));
    main->popColorClick();
    EXPECT_EQ(state->LastSecond, -999);
    EXPECT_EQ(main->Image1.Pixel(51, 51), before);
}

TEST_F(CommandsTest, ShowHideAndTheTwoWindows) {
    main->Show();
    main->pmHihyojiClick();
    EXPECT_FALSE(main->Visible());
    main->pmHihyojiClick();
    EXPECT_TRUE(main->Visible());

    main->popHelpClick();
    main->popHelpClick();
    EXPECT_TRUE(Formvajon->Visible());
    int versionWindows = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) {
            if (::IsWindowVisible(hwnd) && WindowText(hwnd) == L"Pixlune") ++*reinterpret_cast<int*>(lp);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&versionWindows));
    EXPECT_EQ(versionWindows, 1);

    main->TaskTrayMini1MouseDown(main->TaskTrayMini1, TTaskTrayMini::TMouseButton::mbLeft,
                                 TTaskTrayMini::ssLeft, 0, 0);
    EXPECT_TRUE(FormInfo->Visible());
    EXPECT_TRUE(::GetWindowLongPtrW(FormInfo->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(CommandsTest, SettingsCommandShowsTheDialogModally) {
    main->Show();
    static bool sawDialog, mainDisabled;
    sawDialog = mainDisabled = false;
    ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        sawDialog = FormSetei->Visible();
        mainDisabled = !::IsWindowEnabled(formmein->Handle());
        PressArrow(FormSetei->UpDown2, false);
        ::PostMessageW(FormSetei->Handle(), WM_CLOSE, 0, 0);
    });
    main->pmSeteiClick();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(mainDisabled);
    EXPECT_FALSE(FormSetei->Visible());
    EXPECT_TRUE(::IsWindowEnabled(main->Handle()));
    EXPECT_EQ(state->MinOffset, -1);
}

TEST_F(CommandsTest, RightPressOnTheFaceOpensTheMenuAtThePressPoint) {
    main->Show();
    main->SetBounds(300, 200, main->Width(), main->Height());
    MenuDriver::Arm({VK_ESCAPE});
    main->Image1MouseDown(MouseButton::Right, ssRight, 40, 50);
    ASSERT_TRUE(MenuDriver::sight.seen);
    EXPECT_EQ(MenuDriver::sight.rect.left, 340);
    EXPECT_EQ(MenuDriver::sight.rect.top, 250);
    // The program's own pictures show (red, blue, lime and yellow are among
    // their colours), with their fuchsia background keyed out.
    for (int k : {4, 5, 6, 7}) EXPECT_TRUE(Contains(MenuDriver::sight.colors, kImageColors[k])) << k;
    EXPECT_FALSE(MenuDriver::sight.maskShown);
    EXPECT_TRUE(state->DragArmed);
    EXPECT_EQ(state->DragStart, (Point{40, 50}));
}

TEST_F(CommandsTest, ACommandChosenFromTheFaceMenuSeesThePressRecorded) {
    main->Show();
    state->DragStart = Point{0, 0};
    state->DragArmed = false;
    std::vector<std::pair<Point, bool>> seen;
    menu->Find(kCmdSettings)->OnClick = [&] { seen.emplace_back(state->DragStart, state->DragArmed); };
    MenuDriver::Arm({'S'});
    main->Image1MouseDown(MouseButton::Right, ssRight, 40, 50);
    ASSERT_TRUE(MenuDriver::sight.seen);
    DispatchQueued();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, (Point{40, 50}));
    EXPECT_TRUE(seen[0].second);
}

TEST_F(CommandsTest, ExitClosesWritesTheSettingsAndEndsTheLoop) {
    main->Show();
    MenuDriver::Arm({'X'});
    main->PopupMenu1->Popup(100, 100);
    DispatchQueued();
    EXPECT_TRUE(std::filesystem::exists(Tformmein::Env().settingsPath));
    MSG msg;
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

}  // namespace
}  // namespace vesper::win
