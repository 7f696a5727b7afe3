// The version and information windows, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "info/VersionText.h"
#include "tests/support/wine_windows.h"
#include "win32/TextConversion.h"

namespace vesper::win {
namespace {

// The constructor calls App() before a test creates its forms. Both centre helpers work in screen
// coordinates, so their results can be compared directly.
class InfoWindowsTest : public ::testing::Test {
protected:
    InfoWindowsTest() { App(); }

    // Takes the whole primary monitor, taskbar included, not its work area. GetMonitorInfoW needs
    // cbSize filled in beforehand.
    static POINT ScreenCentre() {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
        return POINT{(mi.rcMonitor.left + mi.rcMonitor.right) / 2,
                     (mi.rcMonitor.top + mi.rcMonitor.bottom) / 2};
    }
    static POINT Centre(HWND hwnd) {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

// The form is never shown here: Handle() already gives a window with its controls laid out. The
// memo's bounds equal the client area, so it fills the window.
TEST_F(InfoWindowsTest, VersionWindowMemo) {
    TFormvajon form;
    HWND hwnd = form.Handle();
    EXPECT_EQ(WindowText(hwnd), L"Pixlune");
    EXPECT_FALSE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const SIZE client = ClientSize(hwnd);
    EXPECT_EQ(client.cx, 534);
    EXPECT_EQ(client.cy, 544);
    ExpectBounds(form.Memo1.Handle(), 0, 0, 534, 544);
    const LONG_PTR style = ::GetWindowLongPtrW(form.Memo1.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & WS_VSCROLL);
    // A multi-line edit without ES_AUTOHSCROLL wraps its lines at the right edge, so no horizontal
    // bar is needed. Without ES_READONLY the user can type into it.
    EXPECT_FALSE(style & (WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY));
    EXPECT_EQ(Narrow(WindowText(form.Memo1.Handle())), VersionMemoText());
    const LOGFONTW font = FontOf(form.Memo1.Handle());
    // A negative height asks for the character height without the internal leading, where a
    // positive one would mean the cell height.
    EXPECT_EQ(font.lfHeight, -15);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
}

// The steps build on each other: the first showing centres the window, the test then types and
// moves it, and the close must leave both changes in place for the last showing.
TEST_F(InfoWindowsTest, VersionWindowIsCentredOnceHiddenOnCloseAndKeepsTypedText) {
    TFormvajon form;
    form.Show();
    form.Show();  // already shown: comes to the front, no second window
    HWND hwnd = form.Handle();
    EXPECT_TRUE(form.Visible());
    const POINT centre = Centre(hwnd), screen = ScreenCentre();
    // Halving the sums drops half pixels, so the two centres may differ by one even when the
    // window is centred.
    EXPECT_LE(std::abs(centre.x - screen.x), 1);
    EXPECT_LE(std::abs(centre.y - screen.y), 1);

    ::SendMessageW(form.Memo1.Handle(), EM_SETSEL, 0, 0);
    ::SendMessageW(form.Memo1.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"メモ "));
    ::SetWindowPos(hwnd, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    // WM_CLOSE was sent, not posted, so it has been handled by now. The window is hidden but not
    // destroyed, which is what lets the text and position survive.
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(::IsWindow(hwnd));

    form.Show();  // where it was left, with the typed text
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // The caret was set to 0 before the insertion, so the typed text stands in front of the
    // original, and finding it at position 0 proves both are there.
    EXPECT_EQ(WindowText(form.Memo1.Handle()).rfind(L"メモ Vesperdial V1.3", 0), 0u);
    form.Hide();
}

TEST_F(InfoWindowsTest, EscapeClosesEachWindowAsItsCloseButtonDoes) {
    // Esc goes through the dialog manager as the application's loop sends
    // it: from the first control in the tab order (the memo in the version
    // window, which wants every key), or the window itself when it has none.
    ClockState state;
    TFormvajon version;
    TFormInfo info;
    TFormSetei setei(state);
    const std::pair<const char*, Form*> windows[] = {
        {"version window", &version}, {"information window", &info}, {"correction dialog", &setei}};
    for (const auto& [name, form] : windows) {
        form->Show();
        HWND target = ::GetNextDlgTabItem(form->Handle(), nullptr, FALSE);
        if (!target) target = form->Handle();
        ::SetFocus(target);
        const std::wstring before = WindowText(target);
        PressKeyOn(target, VK_ESCAPE, 0x01);
        DispatchQueued();
        EXPECT_FALSE(form->Visible()) << name;
        EXPECT_EQ(WindowText(target), before) << name << ": Esc typed nothing";
        // Closed as the close button closes it: hidden, there to show again.
        EXPECT_TRUE(::IsWindow(form->Handle())) << name;
        form->Show();
        EXPECT_TRUE(form->Visible()) << name;
        form->Hide();
    }
}

// The correction dialog shown as the menu shows it, modal: Esc ends it as
// its close button does, and what was changed in it stays.
TEST_F(InfoWindowsTest, EscapeEndsTheModalCorrectionDialogKeepingItsChanges) {
    ClockState state;
    TFormSetei setei(state);
    setei.Handle();
    static TFormSetei* shown = nullptr;
    shown = &setei;
    // Once the modal loop runs: Up in the focused field (the seconds'), then
    // Esc there.
    ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (!shown->Visible()) return;
        ::KillTimer(nullptr, id);
        HWND focus = ::GetFocus();
        PressKeyOn(focus ? focus : shown->Handle(), VK_UP);
        PressKeyOn(focus ? focus : shown->Handle(), VK_ESCAPE, 0x01);
    });
    EXPECT_EQ(setei.ShowModal(), mrCancel);
    EXPECT_FALSE(setei.Visible());
    EXPECT_EQ(state.SecOffset, 1) << "the change made before Esc stays";
}

TEST_F(InfoWindowsTest, InformationWindowLayout) {
    TFormInfo form;
    HWND hwnd = form.Handle();
    EXPECT_EQ(WindowText(hwnd), L"Vesper");
    // Unlike the version window, this one stays above ordinary windows.
    EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const SIZE client = ClientSize(hwnd);
    EXPECT_EQ(client.cx, 231);
    EXPECT_EQ(client.cy, 88);
    ExpectBounds(form.Image1.Handle(), 8, 8, 33, 33);
    EXPECT_EQ(WindowText(form.Label1.Handle()), L"Vesperdial");
    EXPECT_EQ(Narrow(WindowText(form.Label2.Handle())), AuthorLine());
    // Each row holds a label, its left and top in the client area and its font height. The width
    // is not listed because it depends on the font in use, so the right edge is only held within
    // the client width of 231.
    const std::tuple<Control*, int, int, int> labels[] = {{&form.Label1, 56, 16, -19},
                                                          {&form.Label2, 16, 56, -16}};
    for (const auto& [label, left, top, height] : labels) {
        const RECT r = ClientBounds(label->Handle());
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.top, top);
        EXPECT_LE(r.right, 231) << "the text fits in the window";
        const LOGFONTW font = FontOf(label->Handle());
        EXPECT_EQ(font.lfHeight, height);
        EXPECT_EQ(font.lfWeight, FW_BOLD);
    }
    // Nothing in it takes the keyboard.
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        EXPECT_FALSE(::GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP);
}

}  // namespace
}  // namespace vesper::win
