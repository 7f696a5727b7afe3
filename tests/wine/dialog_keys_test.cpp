// Keys held or pressed in the program's small windows: the correction
// dialog's arrows step one at a time however long they are held, Tab in the
// version and information windows moves nothing and types nothing, and
// Ctrl+A in the version window's memo selects all of it.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "tests/support/wine_windows.h"

namespace vesper::win {
namespace {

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

// A key pressed while the keyboard state says these modifiers are down.
void PressKeyWith(WPARAM key, std::initializer_list<int> held) {
    BYTE keys[256]{};
    ::GetKeyboardState(keys);
    BYTE before[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(before));
    for (int k : held) keys[k] = 0x80;
    ::SetKeyboardState(keys);
    PressKey(key);
    ::SetKeyboardState(before);
}

// The version window shown, the focus in its memo, its text as it was then.
class VersionMemoKeysTest : public ::testing::Test {
protected:
    VersionMemoKeysTest() {
        form.Show();
        memo = form.Memo1.Handle();
        ::SetFocus(memo);
        before = WindowText(memo);
    }
    ~VersionMemoKeysTest() override { form.Hide(); }

    // The caret between characters start and end.
    void Select(DWORD start, DWORD end) { ::SendMessageW(memo, EM_SETSEL, start, end); }
    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0, end = 0;
        ::SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    Application& app = App();  // before the form
    TFormvajon form;
    HWND memo = nullptr;
    std::wstring before;
};

TEST_F(VersionMemoKeysTest, TabTypesNoTabAndKeepsTheFocusInTheMemo) {
    Select(0, 0);
    PressKey(VK_TAB, 0x0F);  // Tab's scan code
    EXPECT_EQ(WindowText(memo), before) << "Tab is not typed into the memo";
    EXPECT_EQ(::GetFocus(), memo) << "the memo is the only stop";
    EXPECT_TRUE(form.Visible());
}

TEST_F(VersionMemoKeysTest, CtrlASelectsAllOfIt) {
    Select(3, 3);
    PressKeyWith('A', {VK_CONTROL});
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, static_cast<DWORD>(::GetWindowTextLengthW(memo))));
    EXPECT_EQ(WindowText(memo), before) << "nothing typed";
}

TEST(DialogKeysTest, TabInTheInformationWindowChangesNothing) {
    App();
    TFormInfo form;
    form.Show();
    HWND hwnd = form.Handle();
    ::SetFocus(hwnd);
    std::vector<std::wstring> texts;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        texts.push_back(WindowText(child));
    PressKey(VK_TAB, 0x0F);  // Tab's scan code
    EXPECT_EQ(::GetFocus(), hwnd) << "no control takes the focus";
    EXPECT_TRUE(form.Visible());
    std::vector<std::wstring> after;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        after.push_back(WindowText(child));
    EXPECT_EQ(after, texts);
    form.Hide();
}

}  // namespace
}  // namespace vesper::win
