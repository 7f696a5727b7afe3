// Keys held or pressed in the program's small windows: the correction
// dialog's arrows step one at a time however long they are held, and Tab in
// the version and information windows moves nothing and types nothing.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <string>
#include <vector>

#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "settings/setei.h"
#include "win32/Application.h"

namespace vesper::win {
namespace {

Application& App() {
    static Application app;
    static const bool ready = (app.Initialize(), true);
    (void)ready;
    return app;
}

std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Tab pressed on the focused window, through the application's loop.
void PressTab() {
    HWND target = ::GetFocus();
    ::PostMessageW(target, WM_KEYDOWN, VK_TAB, 0x000F0001);
    ::PostMessageW(target, WM_KEYUP, VK_TAB, 0xC00F0001);
    App().ProcessMessages();
    App().ProcessMessages();  // what the keys posted in turn
}

TEST(DialogKeysTest, EachArrowStepsOneAtEveryRepeatWithoutAcceleration) {
    App();
    ClockState state;
    TFormSetei form(state);
    form.Handle();
    for (UpDown* arrow : {&form.UpDown1, &form.UpDown2, &form.UpDown3}) {
        UDACCEL table[4]{};
        const auto count = ::SendMessageW(arrow->Handle(), UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(table));
        ASSERT_EQ(count, 1) << "one entry: the same step for as long as the arrow is held";
        EXPECT_EQ(table[0].nSec, 0u);
        EXPECT_EQ(table[0].nInc, 1u);
    }
}

TEST(DialogKeysTest, TabInTheVersionWindowTypesNoTabAndKeepsTheFocusInTheMemo) {
    App();
    TFormvajon form;
    form.Show();
    HWND memo = form.Memo1.Handle();
    ::SetFocus(memo);
    ::SendMessageW(memo, EM_SETSEL, 0, 0);
    const std::wstring before = TextOf(memo);
    PressTab();
    EXPECT_EQ(TextOf(memo), before) << "Tab is not typed into the memo";
    EXPECT_EQ(::GetFocus(), memo) << "the memo is the only stop";
    EXPECT_TRUE(form.Visible());
    form.Hide();
}

TEST(DialogKeysTest, TabInTheInformationWindowChangesNothing) {
    App();
    TFormInfo form;
    form.Show();
    HWND hwnd = form.Handle();
    ::SetFocus(hwnd);
    std::vector<std::wstring> texts;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        texts.push_back(TextOf(child));
    PressTab();
    EXPECT_EQ(::GetFocus(), hwnd) << "no control takes the focus";
    EXPECT_TRUE(form.Visible());
    std::vector<std::wstring> after;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        after.push_back(TextOf(child));
    EXPECT_EQ(after, texts);
    form.Hide();
}

}  // namespace
}  // namespace vesper::win
