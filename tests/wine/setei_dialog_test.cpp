// The time correction dialog, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>

#include "correction/setei.h"
#include "tests/support/settings_memory_startup_registry.h"
#include "tests/support/wine_windows.h"
#include "win32/ErrorReport.h"
#include "win32/GdiCanvas.h"

namespace vesper::win {
namespace {

class SeteiTest : public ::testing::Test {
protected:
    SeteiTest() {
        App();
        form = std::make_unique<TFormSetei>(state);
        registry.files = {kExe};
        form->SetStartup(registry, kExe);
        form->Handle();
    }
    ~SeteiTest() override { form->Hide(); }

    std::int32_t& Correction(int row) {
        return row == 0 ? state.SecOffset : row == 1 ? state.MinOffset : state.HourOffset;
    }
    UpDown& Arrow(int row) { return row == 0 ? form->UpDown1 : row == 1 ? form->UpDown2 : form->UpDown3; }
    ReadOnlyEdit& Edit(int row) { return row == 0 ? form->Edit1 : row == 1 ? form->Edit2 : form->Edit3; }
    // Position, edit and correction of a row agree on value.
    void ExpectRow(int row, int value) {
        EXPECT_EQ(Arrow(row).Position(), value);
        EXPECT_EQ(Edit(row).Text(), std::to_string(value));
        EXPECT_EQ(Correction(row), value);
    }

    static inline const std::wstring kExe = L"C:\\Tools\\Vesperdial.exe";
    ClockState state;
    MemoryStartupRegistry registry;
    std::unique_ptr<TFormSetei> form;
};

TEST_F(SeteiTest, LayoutAsDesigned) {
    HWND hwnd = form->Handle();
    EXPECT_EQ(WindowText(hwnd), L"Vesperdial 設定");
    const SIZE client = ClientSize(hwnd);
    EXPECT_EQ(client.cx, 287);
    // Three correction rows, the time server's rows, the start-up box, the
    // full-screen box.
    EXPECT_EQ(client.cy, 259);
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);

    struct Fixed {
        Control& control;
        int left, top, width, height;
    };
    const Fixed fixed[] = {{form->Edit1, 54, 10, 41, 20},      {form->Edit2, 54, 49, 41, 20},
                           {form->Edit3, 54, 87, 41, 20},      {form->UpDown1, 102, 8, 17, 25},
                           {form->UpDown2, 102, 45, 17, 25},   {form->UpDown3, 102, 83, 17, 25},
                           {form->BitBtn1, 158, 6, 113, 25},   {form->BitBtn2, 158, 48, 113, 25},
                           {form->BitBtn3, 158, 88, 113, 25},  {form->btnJikoku, 8, 130, 170, 25},
                           {form->lblJikoku, 8, 160, 271, 28}, {form->cbJikoku, 8, 194, 271, 17},
                           {form->cbKidou, 8, 215, 271, 17},   {form->cbZengamen, 8, 236, 271, 17}};
    for (const Fixed& f : fixed) {
        SCOPED_TRACE(WindowText(f.control.Handle()));
        ExpectBounds(f.control.Handle(), f.left, f.top, f.width, f.height);
    }
    struct Caption {
        Control& control;
        const wchar_t* text;
        int left, top;
    };
    const Caption labels[] = {{form->Label1, L"秒修正", 8, 15},
                              {form->Label2, L"分修正", 8, 52},
                              {form->Label5, L"時修正", 8, 90},
                              {form->Label3, L"秒", 134, 16},
                              {form->Label4, L"分", 132, 54},
                              {form->Label6, L"時", 132, 92},
                              {form->BitBtn1, L"0秒に戻す(&B)", 158, 6},
                              {form->BitBtn2, L"0分に戻す(&F)", 158, 48},
                              {form->BitBtn3, L"0時に戻す(&J)", 158, 88},
                              {form->btnJikoku, L"時刻サーバーに合わせる(&N)", 8, 130},
                              {form->lblJikoku, L"", 8, 160},
                              {form->cbJikoku, L"自動で合わせる(&A)", 8, 194},
                              {form->cbKidou, L"Windows の起動時に開く(&W)", 8, 215},
                              {form->cbZengamen, L"全画面のアプリの上には出さない(&G)", 8, 236}};
    for (const Caption& c : labels) {
        EXPECT_EQ(WindowText(c.control.Handle()), c.text);
        const RECT r = ClientBounds(c.control.Handle());
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
    }
    const LOGFONTW font = FontOf(form->Label1.Handle());
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    // The designed face, or the installed face it falls back to.
    EXPECT_EQ(std::wstring(font.lfFaceName), ResolveFontFace(L"ＭＳ Ｐゴシック"));
}

TEST_F(SeteiTest, ControlsOfEachRow) {
    for (int row = 0; row < 3; ++row) {
        HWND upDown = Arrow(row).Handle();
        const LONG_PTR style = ::GetWindowLongPtrW(upDown, GWL_STYLE);
        EXPECT_FALSE(style & WS_TABSTOP);
        EXPECT_FALSE(style & (UDS_WRAP | UDS_HORZ | UDS_SETBUDDYINT | UDS_AUTOBUDDY));
        // Attached to its field for the arrow keys only (no alignment, no text).
        EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageW(upDown, UDM_GETBUDDY, 0, 0)), Edit(row).Handle());
        EXPECT_FALSE(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT));
        int lo = 0, hi = 0;
        ::SendMessageW(upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
        EXPECT_EQ(lo, -59);
        EXPECT_EQ(hi, 59);
        const LONG_PTR edit = ::GetWindowLongPtrW(Edit(row).Handle(), GWL_STYLE);
        EXPECT_TRUE(edit & ES_READONLY);
        EXPECT_TRUE(edit & WS_TABSTOP);
        ExpectRow(row, 0);
    }
}

TEST_F(SeteiTest, TabOrder) {
    HWND hwnd = form->Handle();
    const HWND expected[] = {form->Edit2.Handle(),    form->BitBtn2.Handle(), form->BitBtn3.Handle(),
                             form->Edit3.Handle(),    form->BitBtn1.Handle(), form->btnJikoku.Handle(),
                             form->cbJikoku.Handle(), form->cbKidou.Handle(), form->cbZengamen.Handle(),
                             form->Edit1.Handle()};
    HWND at = form->Edit1.Handle();
    for (HWND next : expected) {
        at = ::GetNextDlgTabItem(hwnd, at, FALSE);
        EXPECT_EQ(at, next) << WindowText(at);
    }
}

TEST_F(SeteiTest, ArrowsStepEachRowUpTo59AndDownToMinus59) {
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        for (int i = 1; i <= 60; ++i) {
            PressArrow(Arrow(row), true);
            ExpectRow(row, std::min(i, 59));
        }
        for (int i = 58; i >= -60; --i) {
            PressArrow(Arrow(row), false);
            ExpectRow(row, std::max(i, -59));
        }
    }
    EXPECT_EQ(state.SecOffset, -59);
    EXPECT_EQ(state.MinOffset, -59);
    EXPECT_EQ(state.HourOffset, -59);
}

TEST_F(SeteiTest, ResetButtonsAnswerTheirAccessKeys) {
    form->Show();
    const std::pair<int, wchar_t> keys[] = {{0, L'b'}, {1, L'f'}, {2, L'j'}};
    for (const auto& [row, letter] : keys) {
        for (int i = 0; i < 17; ++i) PressArrow(Arrow(row), false);
        ExpectRow(row, -17);
        PressAltKey(*form, letter);
        ExpectRow(row, 0);
    }
}

TEST_F(SeteiTest, ShowModalKeepsTheValuesForTheNextShowing) {
    static TFormSetei* dialog;
    static int step;
    dialog = form.get();
    step = 0;
    // Inside the modal loop: two presses on the seconds' upper arrow, one on
    // the hours' lower arrow, then the close button.
    auto tick = [](HWND, UINT, UINT_PTR id, DWORD) {
        switch (step++) {
            case 0:
                PressArrow(dialog->UpDown1, true);
                PressArrow(dialog->UpDown1, true);
                PressArrow(dialog->UpDown3, false);
                break;
            default:
                ::KillTimer(nullptr, id);
                ::PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
        }
    };
    ::SetTimer(nullptr, 0, 50, tick);
    form->ShowModal();
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(::IsWindow(form->Handle()));
    EXPECT_EQ(state.SecOffset, 2);
    EXPECT_EQ(state.HourOffset, -1);

    form->Edit1.SetText("stale");
    form->Show();  // the next showing refreshes the edits from the positions
    ExpectRow(0, 2);
    ExpectRow(2, -1);
}

// A press on the box as the mouse or Space gives it: the box toggles, then
// its parent hears BN_CLICKED.
void PressBox(CheckBox& box) {
    ::SendMessageW(box.Handle(), BM_CLICK, 0, 0);
}

TEST_F(SeteiTest, StartupBoxShowsAndChangesWhatWindowsWillDo) {
    const LONG_PTR style = ::GetWindowLongPtrW(form->cbKidou.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
    const StartupRegistry::Value other{L"OneDrive", L"\"C:\\OneDrive.exe\" /background"};
    const std::wstring ours = StartupValueName(kExe);
    registry.run = {other, {ours, StartupCommand(kExe)}};
    registry.approved[ours] = {3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};  // off in Task Manager
    form->Show();
    EXPECT_FALSE(form->cbKidou.Checked()) << "turned off in Task Manager";
    EXPECT_TRUE(form->cbKidou.Enabled());

    PressBox(form->cbKidou);  // turns it on in Task Manager too
    EXPECT_TRUE(form->cbKidou.Checked());
    EXPECT_FALSE(TurnedOff(registry.Approval(ours)));
    ASSERT_EQ(registry.run.size(), 2u);

    PressBox(form->cbKidou);
    EXPECT_FALSE(form->cbKidou.Checked());
    ASSERT_EQ(registry.run.size(), 1u);
    EXPECT_EQ(registry.run[0].name, L"OneDrive");

    form->Hide();
    registry.run.push_back({ours, StartupCommand(kExe)});  // ticked elsewhere meanwhile
    form->Show();
    EXPECT_TRUE(form->cbKidou.Checked()) << "each showing reads the lists again";
}

TEST_F(SeteiTest, StartupBoxKeyboard) {
    form->Show();
    PressAltKey(*form, L'w');
    EXPECT_TRUE(form->cbKidou.Checked());
    ASSERT_EQ(registry.run.size(), 1u);
    EXPECT_EQ(registry.run[0].data, StartupCommand(kExe));
    EXPECT_EQ(::GetFocus(), form->cbKidou.Handle());
    PressAltKey(*form, L'w');
    EXPECT_FALSE(form->cbKidou.Checked());
    EXPECT_TRUE(registry.run.empty());
}

// The full-screen box: ticked unless the state says the clock stays over
// full-screen programs; Alt+G (Alt+F is 0分に戻す's) and a click toggle it,
// into the state at once, and the clock is told each time.
TEST_F(SeteiTest, FullScreenBoxFollowsTheStateAndTellsTheClock) {
    int told = 0;
    form->OnFullScreenRuleChanged = [&] { ++told; };
    for (bool stayOver : {false, true}) {
        SCOPED_TRACE(stayOver);
        state.StayOverFullScreen = stayOver;
        form->Hide();
        form->Show();
        EXPECT_EQ(form->cbZengamen.Checked(), !stayOver);
    }
    state.StayOverFullScreen = false;
    form->Hide();
    form->Show();
    told = 0;
    PressAltKey(*form, L'g');
    EXPECT_FALSE(form->cbZengamen.Checked());
    EXPECT_TRUE(state.StayOverFullScreen);
    EXPECT_EQ(::GetFocus(), form->cbZengamen.Handle());
    EXPECT_EQ(told, 1);
    PressBox(form->cbZengamen);
    EXPECT_TRUE(form->cbZengamen.Checked());
    EXPECT_FALSE(state.StayOverFullScreen);
    EXPECT_EQ(told, 2);
    // Alt+F still resets the minutes, as it always did.
    state.MinOffset = 7;
    form->Hide();
    form->Show();
    PressAltKey(*form, L'f');
    EXPECT_EQ(state.MinOffset, 0);
    EXPECT_TRUE(form->cbZengamen.Checked());
}

TEST_F(SeteiTest, ARefusedChangeIsReportedAndTheBoxKeepsItsMark) {
    MessageBoxRecorder recorder;
    std::vector<MessageBoxRequest>& boxes = recorder.boxes;

    registry.runLocked = true;
    registry.run = {{L"OneDrive", L"C:\\OneDrive.exe"}};
    form->Show();
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        if (ticked) registry.run = {{L"OneDrive", L"C:\\OneDrive.exe"}, {L"Mine", StartupCommand(kExe)}};
        form->Hide();
        form->Show();
        ASSERT_EQ(form->cbKidou.Checked(), ticked);
        boxes.clear();
        const auto before = registry.run;
        PressBox(form->cbKidou);
        EXPECT_EQ(form->cbKidou.Checked(), ticked);
        ASSERT_EQ(boxes.size(), 1u);
        // The refusal as the user reads it, its own full stop and no other.
        EXPECT_EQ(boxes[0].text,
                  L"「Windows の起動時に開く」を変更できませんでした。"
                  L"この PC の管理者がこの設定を変えられないようにしています。");
        EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
        ASSERT_EQ(registry.run.size(), before.size());
    }
}

TEST_F(SeteiTest, UnreadableListsGreyTheBox) {
    struct Unreadable : MemoryStartupRegistry {
        std::vector<Value> RunValues() override { throw StartupError(ERROR_ACCESS_DENIED); }
    } unreadable;
    form->SetStartup(unreadable, kExe);
    form->Show();
    EXPECT_FALSE(form->cbKidou.Checked());
    EXPECT_FALSE(form->cbKidou.Enabled());
}

}  // namespace
}  // namespace vesper::win
