// The program for users of the keyboard, of screen readers and of contrast
// themes: the corrections stepped from their fields, Enter on a reset
// button, the dialog's window order, the clock's menu from the keyboard,
// system colour changes, the information window in high contrast, the
// focus left alone at start, message boxes in front of the right window,
// the forms' font and the one credit line (Ctrl+A in the version memo:
// dialog_keys_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "info/VersionText.h"
#include "mainwindow/TrayMenu.h"
#include "mainwindow/formmein.h"
#include "tests/support/wine_clock_environment.h"
#include "tests/support/wine_windows.h"
#include "texts/Texts.h"
#include "win32/ErrorReport.h"
#include "win32/GdiCanvas.h"
#include "win32/TextConversion.h"

namespace vesper {
namespace {

using win::App;
using win::PressKey;
using win::WindowText;

// ------------------------------------------------------- correction dialog

class CorrectionKeysTest : public ::testing::Test {
protected:
    CorrectionKeysTest() {
        App();
        form = std::make_unique<TFormSetei>(state);
        form->Show();
        App().ProcessMessages();
    }
    ~CorrectionKeysTest() override { form->Hide(); }

    // The dialog's rows, seconds, minutes and hours: the name label, the
    // field, its arrows, the reset button and the correction they set.
    struct Row {
        win::Label& label;
        win::ReadOnlyEdit& edit;
        win::UpDown& arrows;
        win::BitButton& reset;
        std::int32_t& correction;
    };
    std::vector<Row> Rows() {
        return {{form->Label1, form->Edit1, form->UpDown1, form->BitBtn1, state.SecOffset},
                {form->Label2, form->Edit2, form->UpDown2, form->BitBtn2, state.MinOffset},
                {form->Label5, form->Edit3, form->UpDown3, form->BitBtn3, state.HourOffset}};
    }

    ClockState state;
    std::unique_ptr<TFormSetei> form;
};

TEST_F(CorrectionKeysTest, UpAndDownInAFieldStepItsRowToTheLimitsAsTheArrowsDo) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(WindowText(row.arrows.Handle()));
        ::SetFocus(row.edit.Handle());
        PressKey(VK_UP);
        EXPECT_EQ(row.arrows.Position(), 1);
        EXPECT_EQ(row.edit.Text(), "1");
        EXPECT_EQ(row.correction, 1);
        PressKey(VK_DOWN);
        PressKey(VK_DOWN);
        EXPECT_EQ(row.edit.Text(), "-1");
        EXPECT_EQ(row.correction, -1);
        // To the lower limit and one press beyond it: the value stays there.
        for (int i = 0; i < 60; ++i) PressKey(VK_DOWN);
        EXPECT_EQ(row.arrows.Position(), -59);
        EXPECT_EQ(row.edit.Text(), "-59");
        EXPECT_EQ(row.correction, -59);
        for (int i = 0; i < 130; ++i) PressKey(VK_UP);
        EXPECT_EQ(row.arrows.Position(), 59);
        EXPECT_EQ(row.edit.Text(), "59");
        EXPECT_EQ(row.correction, 59);
        EXPECT_EQ(::GetFocus(), row.edit.Handle()) << "the arrows move no focus";
    }
}

TEST_F(CorrectionKeysTest, EachFieldIsItsArrowsBuddyWithoutTheirLayoutOrTextStyles) {
    for (const Row& row : Rows()) {
        EXPECT_EQ(row.arrows.Buddy(), row.edit.Handle());
        const LONG_PTR style = ::GetWindowLongPtrW(row.arrows.Handle(), GWL_STYLE);
        EXPECT_TRUE(style & UDS_ARROWKEYS);
        EXPECT_FALSE(style & (UDS_SETBUDDYINT | UDS_ALIGNLEFT | UDS_ALIGNRIGHT));
        EXPECT_FALSE(style & WS_TABSTOP);
    }
    // Still where designed: attaching moved nothing.
    win::ExpectBounds(form->UpDown1.Handle(), 102, 8, 17, 25);
    win::ExpectBounds(form->Edit1.Handle(), 54, 10, 41, 20);
}

TEST_F(CorrectionKeysTest, EnterOnAFocusedResetButtonPressesItAsSpaceDoes) {
    for (const Row& row : Rows()) {
        row.arrows.SetPosition(-17);
        ASSERT_EQ(row.correction, -17);
        ::SetFocus(row.reset.Handle());
        PressKey(VK_RETURN);
        EXPECT_EQ(row.arrows.Position(), 0) << win::Narrow(WindowText(row.reset.Handle()));
        EXPECT_EQ(row.correction, 0);
    }
    // Enter in a field presses nothing.
    form->UpDown1.SetPosition(5);
    ::SetFocus(form->Edit1.Handle());
    PressKey(VK_RETURN);
    EXPECT_EQ(state.SecOffset, 5);
    EXPECT_TRUE(form->Visible());
}

TEST_F(CorrectionKeysTest, EachNameLabelDirectlyPrecedesItsFieldAndTabKeepsTheDesignedOrder) {
    std::vector<HWND> order;
    for (HWND child = ::GetWindow(form->Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        order.push_back(child);
    auto indexOf = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    for (const Row& row : Rows())
        EXPECT_EQ(indexOf(row.label.Handle()) + 1, indexOf(row.edit.Handle()))
            << win::Narrow(WindowText(row.label.Handle()));

    std::vector<HWND> tabs;
    HWND first = ::GetNextDlgTabItem(form->Handle(), nullptr, FALSE);
    for (HWND h = first; h && tabs.size() < 12; h = ::GetNextDlgTabItem(form->Handle(), h, FALSE)) {
        if (!tabs.empty() && h == first) break;
        tabs.push_back(h);
    }
    const std::vector<HWND> designed = {
        form->Edit1.Handle(),   form->Edit2.Handle(),     form->BitBtn2.Handle(),   form->BitBtn3.Handle(),
        form->Edit3.Handle(),   form->BitBtn1.Handle(),   form->btnJikoku.Handle(), form->cbJikoku.Handle(),
        form->cbKidou.Handle(), form->cbZengamen.Handle()};
    EXPECT_EQ(tabs, designed);

    // The arrows carry their row's name.
    EXPECT_EQ(WindowText(form->UpDown1.Handle()), L"秒修正");
    EXPECT_EQ(WindowText(form->UpDown2.Handle()), L"分修正");
    EXPECT_EQ(WindowText(form->UpDown3.Handle()), L"時修正");
}

// ------------------------------------------------------------- clock window

class FakeMenu final : public PopupMenuTarget {
public:
    void Popup(int x, int y) override { opened.push_back(POINT{x, y}); }
    std::vector<POINT> opened;
};

class ClockKeysTest : public check::ClockEnvironmentTest {
protected:
    void SetUp() override {
        PrepareSettingsFolder("keys");
        StartApplication();
        app->SetTitle(L"Vesperdial");
    }
    win::MessageBoxRecorder recorder;
    std::vector<win::MessageBoxRequest>& boxes = recorder.boxes;
};

TEST_F(ClockKeysTest, TheMenuKeyOpensTheMenuAtTheDiscsCentre) {
    app->CreateForm(formmein);
    Tformmein& clock = *formmein;
    FakeMenu menu;
    clock.PopupMenu1 = &menu;
    clock.SetBounds(200, 150, 125, 125);
    clock.Show();
    // Both coordinates -1: from the keyboard.
    ::SendMessageW(clock.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clock.Handle()),
                   MAKELPARAM(-1, -1));
    ASSERT_EQ(menu.opened.size(), 1u);
    RECT window{};
    ::GetWindowRect(clock.Handle(), &window);
    HRGN disc = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(clock.Handle(), disc), ERROR);
    RECT box{};
    ::GetRgnBox(disc, &box);
    ::DeleteObject(disc);
    // Within a pixel: the shape Wine reports is the disc's key-coloured outline.
    EXPECT_NEAR(menu.opened[0].x, window.left + (box.left + box.right) / 2, 1);
    EXPECT_NEAR(menu.opened[0].y, window.top + (box.top + box.bottom) / 2, 1);
    // A mouse's context menu, even left of and above the primary monitor,
    // opens nothing: the press opened the menu already.
    ::SendMessageW(clock.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clock.Handle()),
                   MAKELPARAM(-1, 20));
    ::SendMessageW(clock.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clock.Handle()),
                   MAKELPARAM(250, 200));
    EXPECT_EQ(menu.opened.size(), 1u);
    // Shift+F10 on the focused clock asks for it through the system.
    ::SetFocus(clock.Handle());
    BYTE keys[256]{};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(clock.Handle(), WM_SYSKEYDOWN, VK_F10, 0x00440001);
    ::SendMessageW(clock.Handle(), WM_SYSKEYUP, VK_F10, 0xC0440001);
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(menu.opened.size(), 2u);
    clock.PopupMenu1 = nullptr;
}

// Esc closes the menu the keyboard opened; the keyboard is the clock's
// again, so Shift+F10 or the menu key opens it once more without a click.
TEST_F(ClockKeysTest, AfterEscClosesTheMenuTheClockHasTheKeyboardAgain) {
    app->CreateForm(formmein);
    Tformmein& clock = *formmein;
    clock.Show();
    ::SetForegroundWindow(clock.Handle());
    clock.SetFocus();
    auto* menu = dynamic_cast<TrayMenu*>(clock.PopupMenu1);
    ASSERT_NE(menu, nullptr);
    for (int round = 0; round < 2; ++round) {
        win::MenuDriver::Arm({VK_ESCAPE});
        ::SendMessageW(clock.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clock.Handle()),
                       MAKELPARAM(-1, -1));
        ASSERT_TRUE(win::MenuDriver::sight.seen) << round;
        EXPECT_EQ(::GetForegroundWindow(), clock.Handle()) << round;
        EXPECT_EQ(::GetFocus(), clock.Handle()) << round;
    }
    // Hidden, the clock takes nothing back: the menu's owner keeps it.
    clock.pmHihyojiClick();
    ASSERT_FALSE(clock.Visible());
    win::MenuDriver::Arm({VK_ESCAPE});
    menu->Popup(100, 100);
    ASSERT_TRUE(win::MenuDriver::sight.seen);
    EXPECT_NE(::GetForegroundWindow(), clock.Handle());
}

TEST_F(ClockKeysTest, AtStartTheClockShowsWithoutTakingTheFocus) {
    // The window the user is typing in.
    HWND typing = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(typing);
    ::SetForegroundWindow(typing);
    ::SetActiveWindow(typing);
    ::SetFocus(typing);
    ASSERT_EQ(::GetActiveWindow(), typing);
    app->CreateForm(formmein);
    ::PostQuitMessage(0);  // one turn of the loop
    app->Run();
    EXPECT_TRUE(formmein->Visible());
    EXPECT_EQ(::GetActiveWindow(), typing);
    EXPECT_EQ(::GetFocus(), typing);
    EXPECT_TRUE(::GetWindowLongPtrW(formmein->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    ::DestroyWindow(typing);
}

TEST_F(ClockKeysTest, MessageBoxesAreTopmostInFrontAndOwnedByTheActiveOrModalForm) {
    app->CreateForm(formmein);
    app->CreateForm(FormSetei, formmein->State);
    formmein->Show();
    app->ProcessMessages();
    win::ShowMessage(L"one");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, formmein->Handle()) << "not the hidden application window";
    EXPECT_EQ(boxes[0].type & (MB_TOPMOST | MB_SETFOREGROUND), UINT{MB_TOPMOST | MB_SETFOREGROUND});

    // While the correction dialog is open the box is modal to it.
    constexpr UINT kReport = WM_APP + 40;
    FormSetei->SetMessageHandler(kReport, [&](WPARAM, LPARAM) -> std::optional<LRESULT> {
        win::ShowMessage(L"two");
        FormSetei->Close();
        return 0;
    });
    ::PostMessageW(FormSetei->Handle(), kReport, 0, 0);
    FormSetei->ShowModal();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].owner, FormSetei->Handle());
    EXPECT_EQ(boxes[1].type & MB_TOPMOST, UINT{MB_TOPMOST});
    FormSetei->SetMessageHandler(kReport, nullptr);
    FormSetei = nullptr;
}

// ------------------------------------------------------------ system colours

// Counts WM_SYSCOLORCHANGE reaching a window.
LRESULT CALLBACK CountColourChanges(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR count) {
    if (msg == WM_SYSCOLORCHANGE) ++*reinterpret_cast<int*>(count);
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH lb{};
    ::GetObjectW(brush, sizeof lb, &lb);
    return lb.lbColor;
}

TEST(SystemColoursTest, AChangeReachesTheFormsBrushTheArrowsAndTheFacesTooltip) {
    App();
    ClockState state;
    TFormSetei form(state);
    form.Show();
    const COLORREF before = ::GetSysColor(COLOR_BTNFACE);
    ASSERT_EQ(BrushColour(form.BackgroundBrush()), before);
    int arrowsTold = 0;
    ::SetWindowSubclass(form.UpDown1.Handle(), CountColourChanges, 1,
                        reinterpret_cast<DWORD_PTR>(&arrowsTold));

    const COLORREF contrast = before == RGB(0, 0, 0) ? RGB(10, 10, 10) : RGB(0, 0, 0);
    const INT element = COLOR_BTNFACE;
    ASSERT_TRUE(::SetSysColors(1, &element, &contrast));
    // Windows tells the top-level windows; a form tells its children.
    ::SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    App().ProcessMessages();
    EXPECT_EQ(BrushColour(form.BackgroundBrush()), contrast) << "no stale brush";
    EXPECT_GE(arrowsTold, 1);
    ::SetSysColors(1, &element, &before);
    ::SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    ::RemoveWindowSubclass(form.UpDown1.Handle(), CountColourChanges, 1);
    form.Hide();
}

TEST(SystemColoursTest, TheFacesTooltipIsToldThroughItsPanel) {
    App();
    win::Form host;
    host.SetClientSize(200, 200);
    win::Panel panel(0, 0, 150, 150, clLime);
    win::ImageControl image(0, 0, 150, 150);
    image.SetShowHint(true);
    image.SetHint("hint");
    panel.Add(image);
    panel.Create(host.Handle());
    ASSERT_TRUE(panel.Tooltip());
    int tooltipTold = 0;
    ::SetWindowSubclass(panel.Tooltip(), CountColourChanges, 1, reinterpret_cast<DWORD_PTR>(&tooltipTold));
    ::SendMessageW(host.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(tooltipTold, 1);
    ::RemoveWindowSubclass(panel.Tooltip(), CountColourChanges, 1);
}

TEST(SystemColoursTest, AChildAskingForTheBackgroundUnderItGetsTheFormsColourEverywhere) {
    App();
    ClockState state;
    TFormSetei form(state);
    form.Show();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // A themed button paints its parent under its rounded corners through
    // WM_PRINTCLIENT (and WM_ERASEBKGND) into its own DC.
    const RECT button = win::ClientBounds(form.BitBtn1.Handle());
    win::WindowDc screen(nullptr);
    win::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
    const SIZE client = win::ClientSize(form.Handle());
    win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), client.cx, client.cy));
    win::SelectedObject keep(dc.get(), bitmap.get());
    RECT all{0, 0, client.cx, client.cy};
    win::UniqueBrush magenta(::CreateSolidBrush(RGB(255, 0, 255)));
    ::FillRect(dc.get(), &all, magenta.get());
    ::SendMessageW(form.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    EXPECT_EQ(::GetPixel(dc.get(), button.left + 1, button.top + 1), face) << "a corner under the button";
    EXPECT_EQ(::GetPixel(dc.get(), 2, 2), face);

    // The same through the button's own DC: all of it, children not cut out.
    win::WindowDc buttonDc(form.BitBtn1.Handle());
    POINT origin{};
    ::SetViewportOrgEx(buttonDc.get(), -button.left, -button.top, &origin);
    ::SendMessageW(form.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(buttonDc.get()), 0);
    ::SetViewportOrgEx(buttonDc.get(), origin.x, origin.y, nullptr);
    EXPECT_EQ(::GetPixel(buttonDc.get(), 0, 0), face);
    form.Hide();
}

TEST(SystemColoursTest, InHighContrastTheInformationWindowsLabelsTakeTheButtonTextColour) {
    App();
    TFormInfo form;
    form.Show();
    win::WindowDc dc(form.Label2.Handle());
    for (bool on : {false, true}) {
        win::HighContrastProbe previous = win::SetHighContrastProbe([on] { return on; });
        for (win::Label* label : {&form.Label1, &form.Label2}) {
            ::SetTextColor(dc.get(), RGB(1, 2, 3));
            ::SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()),
                           reinterpret_cast<LPARAM>(label->Handle()));
            EXPECT_EQ(::GetTextColor(dc.get()), on ? ::GetSysColor(COLOR_BTNTEXT) : RGB(0, 0, 128))
                << (on ? "high contrast" : "navy as designed");
        }
        win::SetHighContrastProbe(previous);
    }
    form.Hide();
}

// ------------------------------------------------------------ small things

TEST(SmallThingsTest, TheFormsFontResolvesAsTheFacesDoes) {
    App();
    ClockState state;
    TFormSetei setei(state);
    TFormvajon vajon;
    TFormInfo info;
    for (win::Form* form :
         {static_cast<win::Form*>(&setei), static_cast<win::Form*>(&vajon), static_cast<win::Form*>(&info)}) {
        form->Handle();
        LOGFONTW lf{};
        ::GetObjectW(form->Font(), sizeof lf, &lf);
        EXPECT_EQ(std::wstring(lf.lfFaceName), win::ResolveFontFace(L"ＭＳ Ｐゴシック"));
    }
    // A name given in English lands on the same installed face.
    EXPECT_EQ(win::ResolveFontFace(L"MS PGothic"), win::ResolveFontFace(L"ＭＳ Ｐゴシック"));
}

// A string of the version resource linked into this test, as into the
// program: the value follows its key and the padding after it.
std::string VersionResourceString(const std::wstring& name) {
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    if (!found) return {};
    const auto* data = static_cast<const wchar_t*>(::LockResource(::LoadResource(nullptr, found)));
    const std::wstring_view all(data, ::SizeofResource(nullptr, found) / sizeof(wchar_t));
    std::size_t at = all.find(name + L'\0');
    if (at == std::wstring_view::npos) return {};
    at += name.size();
    while (at < all.size() && all[at] == L'\0') ++at;
    const std::size_t end = all.find(L'\0', at);
    return win::Narrow(std::wstring(all.substr(at, end - at)));
}

TEST(SmallThingsTest, OneCreditLineAndOneTrueWordOnWindowsEverywhere) {
    const std::string credit(AuthorLine());
    EXPECT_EQ(credit, "(C) 2026 Vesperdial開発");
    const std::string tip(Utf8Text(TextId::TrayTip));
    EXPECT_NE(tip.find(credit), std::string::npos) << tip;
    EXPECT_EQ(VersionResourceString(L"LegalCopyright"), credit);
    std::ifstream in(VESPER_SOURCE_DIR "/resources/README-ja.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(readme.find(credit), std::string::npos);
    // The memo's line on Windows is the read-me's.
    const std::string windows(VersionMemoLines()[11]);
    const std::string said = "Windows 10 / 11 で動きます。";
    EXPECT_NE(windows.find(said), std::string::npos) << windows;
    EXPECT_NE(readme.find(said), std::string::npos);
    EXPECT_EQ(windows.find("Windows 7"), std::string::npos);
}

}  // namespace
}  // namespace vesper
