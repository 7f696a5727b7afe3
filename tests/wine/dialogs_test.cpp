// The popup menu, the dialog controls and the dialogs, in-process under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "info/VersionText.h"
#include "mainwindow/TrayMenu.h"
#include "mainwindow/formmein.h"
#include "settings/setei.h"
#include "win32/Application.h"
#include "win32/ColorDialog.h"
#include "win32/Controls.h"
#include "win32/ErrorReport.h"
#include "win32/Handles.h"
#include "win32/ImageList.h"
#include "win32/PopupMenu.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {
namespace {

// Drives popup menus, dialogs and the clock's commands in-process and reads the outcome from real
// windows, pixels and the shared state. Calls that block in a modal loop are steered by a thread
// timer armed beforehand, which looks at the open window and posts keys or a close. A chosen menu
// command is only queued when Popup returns, so tests pump with DispatchQueued before they look
// for its effect. The command tests build the four program forms on a temporary settings folder
// and undo the hooks, globals and environment afterwards, because later tests share the same
// Application.
constexpr COLORREF kMask = RGB(255, 0, 255);
// One distinct colour per test image; none of them is a menu colour.
const COLORREF kImageColors[8] = {RGB(0, 128, 0), RGB(0, 128, 128), RGB(128, 0, 128), RGB(128, 128, 0),
                                  RGB(255, 0, 0), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(255, 255, 0)};

// Eight 16 x 16 images: a square of the image's colour on the mask colour.
ImageList MakeTestImages() {
    ImageList list(16, 16);
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, so row y starts at pixel y * 128. The width
    // of 128 holds eight images of 16 pixels side by side.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 128, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap strip(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* px = static_cast<std::uint32_t*>(bits);
    // A COLORREF keeps red in its low byte while a 32-bit DIB pixel keeps blue there, so the two
    // are swapped: RGB(0, 0, 255) is 0x00FF0000 and is stored as 0x000000FF.
    auto quad = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x) {
            // Leaves a two-pixel mask border around a 12 x 12 square. At x = 35, y = 5 the column
            // within the image is 3, so the pixel is inside, and 35 / 16 = 2 selects the third
            // colour.
            const bool inside = x % 16 >= 2 && x % 16 < 14 && y >= 2 && y < 14;
            px[y * 128 + x] = quad(inside ? kImageColors[x / 16] : kMask);
        }
    list.AddMasked(strip.get(), kMask);
    return list;
}

HWND VisibleMenuWindow() {
    // #32768 is the window class the system uses for popup menus. A menu window that exists but is
    // hidden counts as closed.
    HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu && ::IsWindowVisible(menu) ? menu : nullptr;
}

// What a look at the open menu found.
struct MenuSight {
    bool seen = false;
    // In screen coordinates, so its corner can be compared with the point given to Popup.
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
    // Static because a timer callback gets no pointer to user data. Arm resets all three, so what
    // one menu showed does not leak into the next test.
    static inline MenuSight sight;
    static inline std::vector<WPARAM> keys;
    static inline int ticks = 0;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        HWND menu = VisibleMenuWindow();
        if (!menu) {
            // The 51st look without a menu, after about five seconds at 100 ms each, stops the
            // timer. The sighting then stays unseen, which the tests' ASSERT_TRUE reports.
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
                // The DC starts at the client area while the loops run over the size of the whole
                // window. GetPixel answers CLR_INVALID outside the DC's area, and that equals no
                // test colour.
                const COLORREF c = ::GetPixel(dc, x, y);
                if (c == kMask) sight.maskShown = true;
                for (COLORREF k : kImageColors)
                    if (c == k && !Contains(sight.colors, k)) sight.colors.push_back(k);
            }
        ::ReleaseDC(menu, dc);
        // Posted, not sent: the menu's own loop picks the keys up after this callback returns, as
        // it would keys from the keyboard.
        for (WPARAM key : keys) {
            ::PostMessageW(menu, WM_KEYDOWN, key, 0);
            ::PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
        }
    }

    // Must be called before Popup, which does not return until the menu has closed. Without a
    // window SetTimer makes up its own timer id, and Tick receives that id to stop the timer.
    static void Arm(std::vector<WPARAM> keysToSend) {
        sight = {};
        keys = std::move(keysToSend);
        ticks = 0;
        ::SetTimer(nullptr, 0, 100, &Tick);
    }
};

// A chosen menu command arrives as a posted message: dispatch what is
// queued, leaving a quit request where it is.
void DispatchQueued() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {  // PeekMessage hands it out whatever the filter
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // The quit was removed by the peek and has been posted again. Going on would fetch it
            // once more and never end, so the function returns with the quit still pending for the
            // caller.
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

class PopupMenuTest : public ::testing::Test {
protected:
    PopupMenuTest() {
        // Caption and image index of each item; -1 gives the separator no picture. Image 5 is the
        // alternative for the first item, and image 7 is used by none.
        const std::pair<const wchar_t*, int> items[] = {{L"透明/不透明", 4},
                                                        {L"設定(&S)", 3},
                                                        {L"文字・針の色(&C)", 1},
                                                        {L"表示/非表示(&H)", 6},
                                                        {L"バージョン＆ヘルプ(&V)", 2},
                                                        {L"-", -1},
                                                        {L"Vesperdialの終了(&X)", 0}};
        for (const auto& [caption, image] : items) {
            // The handler keeps its own copy of the caption, since it runs long after this table
            // is gone.
            const std::wstring name = caption;
            menu.Add(caption, image, [this, name] {
                log.push_back(L"click " + name);
                // The extra entry makes the log comparison fail if a command ever runs while the
                // menu is still on the screen.
                if (VisibleMenuWindow()) log.push_back(L"menu still open");
            });
        }
        menu.SetImages(&images);
        menu.OnPopup = [this] { log.push_back(L"popup"); };
    }

    // Declared before the menu and so destroyed after it, which keeps the pointer given to
    // SetImages valid for the menu's whole life.
    ImageList images = MakeTestImages();
    PopupMenu menu;
    std::vector<std::wstring> log;
};

TEST_F(PopupMenuTest, AccessKeyRunsItsCommandAfterTheMenuClosed) {
    MenuDriver::Arm({'S'});
    // Blocks until the key posted by the timer has closed the menu. The click is still in the
    // queue at this point.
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
    // Replaces the logging handler. It runs before the menu is drawn, so the index chosen here
    // decides the picture of this very showing.
    menu.OnPopup = [&] { menu.Item(0).ImageIndex = transparent ? 5 : 4; };
    for (bool state : {false, true}) {
        transparent = state;
        MenuDriver::Arm({VK_ESCAPE});
        menu.Popup(100, 120);
        ASSERT_TRUE(MenuDriver::sight.seen);
        const auto& seen = MenuDriver::sight.colors;
        SCOPED_TRACE(state);
        // Exactly one of the two colours may appear: image 5 when state is true, image 4 when it
        // is false.
        EXPECT_EQ(Contains(seen, kImageColors[5]), state);
        EXPECT_EQ(Contains(seen, kImageColors[4]), !state);
        for (int shown : {0, 1, 2, 3, 6}) EXPECT_TRUE(Contains(seen, kImageColors[shown])) << shown;
        // This image is in the list but no item asks for it, so finding its colour would mean that
        // a wrong index was drawn.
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
    // Destroying the menu must empty the reference by itself; the test never clears it.
    owned.reset();
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- dialogs

Application& App() {
    // One Application serves all tests of this process. It is created at the first call, and the
    // static flag beside it makes Initialize run once.
    static Application app;
    static const bool ready = (app.Initialize(), true);
    (void)ready;
    return app;
}

RECT ClientBounds(HWND hwnd) {
    // Starts from the window rectangle in screen coordinates and maps it into the parent's client
    // area, treating the RECT as two points. The result has the coordinates in which the controls
    // were laid out.
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ExpectBounds(HWND hwnd, int left, int top, int width, int height) {
    const RECT r = ClientBounds(hwnd);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
}

SIZE ClientSize(HWND hwnd) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

std::wstring WindowText(HWND hwnd) {
    // One extra place holds the terminating zero. The second resize cuts the string to the count
    // actually copied, which excludes that zero, so a window without text gives an empty string.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

LOGFONTW FontOf(HWND hwnd) {
    // Stays all zero if the control reports no font, and then the height and face checks fail
    // visibly.
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

// A press of the up-down's upper or lower arrow with the mouse.
void PressArrow(UpDown& upDown, bool up) {
    const SIZE size = ClientSize(upDown.Handle());
    // The upper half of a vertical up-down steps up, the lower half down. For a client height of
    // 25 the press lands at y = 2 or y = 22. The release follows at once, so the repeat of a held
    // arrow can't begin and one call makes one step.
    const LPARAM at = MAKELPARAM(size.cx / 2, up ? 2 : size.cy - 3);
    ::SendMessageW(upDown.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(upDown.Handle(), WM_LBUTTONUP, 0, at);
}

// Alt + letter as the message loop would see it, aimed at the focused control.
void PressAltKey(Form& form, wchar_t letter) {
    MSG msg{};
    // Without a focused control the form itself is the target, so the key still reaches the access
    // key handling.
    msg.hwnd = ::GetFocus() ? ::GetFocus() : form.Handle();
    msg.message = WM_SYSCHAR;
    msg.wParam = letter;
    msg.lParam = 0x20000001;  // Alt held
    // A message that PreTranslate has handled must not be dispatched as well, just as in a message
    // loop; otherwise the key would act twice.
    if (!Application::PreTranslate(msg)) ::DispatchMessageW(&msg);
}

class SeteiTest : public ::testing::Test {
protected:
    SeteiTest() {
        App();
        form = std::make_unique<TFormSetei>(state);
        // Asking for the handle makes sure the window exists, so tests that never show the form
        // can still press its arrows.
        form->Handle();
    }
    ~SeteiTest() override { form->Hide(); }

    // Rows run 0, 1, 2 for seconds, minutes and hours here and in Arrow and Edit, so one loop can
    // test the three rows alike.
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

    // The form works on this object and must not outlive it. Being declared first, it is destroyed
    // after the form.
    ClockState state;
    std::unique_ptr<TFormSetei> form;
};

TEST_F(SeteiTest, LayoutAsDesigned) {
    HWND hwnd = form->Handle();
    EXPECT_EQ(WindowText(hwnd), L"Vesperdial 設定");
    const SIZE client = ClientSize(hwnd);
    EXPECT_EQ(client.cx, 287);
    EXPECT_EQ(client.cy, 128);
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);

    // Controls whose size is fixed by the layout. The table below checks captions and top left
    // corners instead, and leaves the labels' sizes open.
    struct Fixed {
        Control& control;
        int left, top, width, height;
    };
    const Fixed fixed[] = {{form->Edit1, 54, 10, 41, 20},    {form->Edit2, 54, 49, 41, 20},
                           {form->Edit3, 54, 87, 41, 20},    {form->UpDown1, 102, 8, 17, 25},
                           {form->UpDown2, 102, 45, 17, 25}, {form->UpDown3, 102, 83, 17, 25},
                           {form->BitBtn1, 158, 6, 113, 25}, {form->BitBtn2, 158, 48, 113, 25},
                           {form->BitBtn3, 158, 88, 113, 25}};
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
                              {form->BitBtn3, L"0時に戻す(&J)", 158, 88}};
    for (const Caption& c : labels) {
        EXPECT_EQ(WindowText(c.control.Handle()), c.text);
        const RECT r = ClientBounds(c.control.Handle());
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
    }
    const LOGFONTW font = FontOf(form->Label1.Handle());
    // A negative height is the height of the characters without internal leading, in pixels.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"ＭＳ Ｐゴシック");
}

TEST_F(SeteiTest, ControlsOfEachRow) {
    for (int row = 0; row < 3; ++row) {
        HWND upDown = Arrow(row).Handle();
        const LONG_PTR style = ::GetWindowLongPtrW(upDown, GWL_STYLE);
        EXPECT_FALSE(style & WS_TABSTOP);
        // Without wrapping a step at a limit stays there, and without a buddy the control writes
        // no number itself. The form has to copy the position into the edit and the correction,
        // which ExpectRow checks.
        EXPECT_FALSE(style & (UDS_WRAP | UDS_HORZ | UDS_SETBUDDYINT | UDS_AUTOBUDDY));
        EXPECT_EQ(::SendMessageW(upDown, UDM_GETBUDDY, 0, 0), 0);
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
    const HWND expected[] = {form->Edit2.Handle(), form->BitBtn2.Handle(), form->BitBtn3.Handle(),
                             form->Edit3.Handle(), form->BitBtn1.Handle(), form->Edit1.Handle()};
    // Walks on from the first edit through six stops. The last expected stop is the first edit
    // again, which proves that the order is a closed ring with no other stop in it.
    HWND at = form->Edit1.Handle();
    for (HWND next : expected) {
        at = ::GetNextDlgTabItem(hwnd, at, FALSE);
        EXPECT_EQ(at, next) << WindowText(at);
    }
}

TEST_F(SeteiTest, ArrowsStepEachRowUpTo59AndDownToMinus59) {
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The 60th press finds the position at 59 and must leave it there, so the expected value
        // is min(60, 59) = 59.
        for (int i = 1; i <= 60; ++i) {
            PressArrow(Arrow(row), true);
            ExpectRow(row, std::min(i, 59));
        }
        // 119 presses lead from 59 through 0 down to the other limit. The last one, i = -60, must
        // change nothing, hence max(-60, -59) = -59.
        for (int i = 58; i >= -60; --i) {
            PressArrow(Arrow(row), false);
            ExpectRow(row, std::max(i, -59));
        }
    }
    // Checked again after the three loops: stepping a later row must not have disturbed an earlier
    // one.
    EXPECT_EQ(state.SecOffset, -59);
    EXPECT_EQ(state.MinOffset, -59);
    EXPECT_EQ(state.HourOffset, -59);
}

TEST_F(SeteiTest, ResetButtonsAnswerTheirAccessKeys) {
    form->Show();
    // Small letters although the captions show capitals: the access keys have to work without
    // Shift.
    const std::pair<int, wchar_t> keys[] = {{0, L'b'}, {1, L'f'}, {2, L'j'}};
    for (const auto& [row, letter] : keys) {
        for (int i = 0; i < 17; ++i) PressArrow(Arrow(row), false);
        ExpectRow(row, -17);
        PressAltKey(*form, letter);
        ExpectRow(row, 0);
    }
}

TEST_F(SeteiTest, ShowModalKeepsTheValuesForTheNextShowing) {
    // The timer callback is a lambda without captures, the only kind that converts to a plain
    // function pointer, so it reaches the dialog and its step count through statics.
    static TFormSetei* dialog;
    static int step;
    dialog = form.get();
    step = 0;
    // Inside the modal loop: two presses on the seconds' upper arrow, one on
    // the hours' lower arrow, then the close button.
    auto tick = [](HWND, UINT, UINT_PTR id, DWORD) {
        // The first tick, after 50 ms, presses the arrows, and the second closes the dialog.
        // ShowModal returns only after that.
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
    // Closing hides the window but does not destroy it, so its controls keep their positions for
    // the next showing.
    EXPECT_TRUE(::IsWindow(form->Handle()));
    EXPECT_EQ(state.SecOffset, 2);
    EXPECT_EQ(state.HourOffset, -1);

    // Puts a wrong text in the edit. It can only be right again if showing the form rewrites it
    // from the arrow's position, which is still 2.
    form->Edit1.SetText("stale");
    form->Show();  // the next showing refreshes the edits from the positions
    ExpectRow(0, 2);
    ExpectRow(2, -1);
}

// The program's manifest asks for common controls 6; a test has none, so it
// borrows the program's while it makes its buttons.
class CommonControls6 {
public:
    // Under Wine drive Z: stands for the root of the host's file system, so the build's absolute
    // path becomes a Windows path by adding the drive and turning the slashes.
    CommonControls6() {
        // The build makes the manifest (it carries the version).
        std::wstring path = L"Z:" + Widen(VESPER_MANIFEST_PATH);
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        ACTCTXW ctx{};
        ctx.cbSize = sizeof ctx;
        ctx.lpSource = path.c_str();
        context_ = ::CreateActCtxW(&ctx);
        // CreateActCtxW reports failure with INVALID_HANDLE_VALUE, not null. If only the
        // activation fails, the context is released here and the handle reset, so the destructor
        // won't deactivate something that was never active.
        if (context_ != INVALID_HANDLE_VALUE && !::ActivateActCtx(context_, &cookie_)) {
            ::ReleaseActCtx(context_);
            context_ = INVALID_HANDLE_VALUE;
        }
    }
    // Activation belongs to the thread and forms a stack, so the object has to be destroyed on the
    // thread that made it and before any context activated earlier is taken off.
    ~CommonControls6() {
        if (context_ == INVALID_HANDLE_VALUE) return;
        ::DeactivateActCtx(0, cookie_);
        ::ReleaseActCtx(context_);
    }
    bool Active() const { return context_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

// The distinct test colours found in a window's picture.
std::vector<COLORREF> ColorsIn(HWND hwnd) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::vector<COLORREF> found;
    const SIZE size = ClientSize(hwnd);
    HDC dc = ::GetDC(hwnd);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = ::GetPixel(dc, x, y);
            // Keeps colours in the order they are met from the top left, without repeats. An exact
            // match is enough because the test pictures are flat squares without blended edges.
            for (COLORREF k : kImageColors)
                if (c == k && !Contains(found, k)) found.push_back(k);
        }
    ::ReleaseDC(hwnd, dc);
    return found;
}

TEST(BitButtonTest, ShowsItsPictureAndTheGreyedOneWhenDisabled) {
    App();
    CommonControls6 v6;
    // Stops here if the manifest could not be loaded, since the image list message below exists
    // only in common controls 6.
    ASSERT_TRUE(v6.Active());
    {
        Form form;
        form.SetClientSize(200, 60);
        ImageList pictures(16, 16);
        const ImageList source = MakeTestImages();
        pictures.AddFrom(source, 4);  // the picture
        pictures.AddFrom(source, 5);  // its greyed twin
        BitButton button;
        button.Create(form, L"0秒に戻す(&B)", {8, 8, 113, 25}, pictures);
        form.Show();
        int clicks = 0;
        button.OnClick = [&] { ++clicks; };
        button.Click();
        EXPECT_EQ(clicks, 1);

        BUTTON_IMAGELIST list{};
        ASSERT_TRUE(::SendMessageW(button.Handle(), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)));
        EXPECT_EQ(::ImageList_GetImageCount(list.himl), 6);
        // Equality with a single colour also rules out that the greyed twin shows while the button
        // is enabled.
        EXPECT_EQ(ColorsIn(button.Handle()), std::vector<COLORREF>{kImageColors[4]});
        button.SetEnabled(false);
        EXPECT_EQ(ColorsIn(button.Handle()), std::vector<COLORREF>{kImageColors[5]});
        button.Click();
        EXPECT_EQ(clicks, 1) << "a disabled button does not click";
        form.Hide();
    }
}

class InfoWindowsTest : public ::testing::Test {
protected:
    InfoWindowsTest() { App(); }

    static POINT ScreenCentre() {
        // The point 0, 0 always lies on the primary monitor. The full monitor rectangle is taken,
        // not the work area, so a taskbar does not shift the expected centre.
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
    // Without horizontal scrolling the memo wraps its lines, and without ES_READONLY it accepts
    // typing, on which the next test relies.
    EXPECT_FALSE(style & (WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY));
    EXPECT_EQ(Narrow(WindowText(form.Memo1.Handle())), VersionMemoText());
    const LOGFONTW font = FontOf(form.Memo1.Handle());
    EXPECT_EQ(font.lfHeight, -15);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
}

TEST_F(InfoWindowsTest, VersionWindowIsCentredOnceHiddenOnCloseAndKeepsTypedText) {
    TFormvajon form;
    form.Show();
    form.Show();  // already shown: comes to the front, no second window
    HWND hwnd = form.Handle();
    EXPECT_TRUE(form.Visible());
    const POINT centre = Centre(hwnd), screen = ScreenCentre();
    // Integer halves may round apart by one pixel. On a screen 1024 wide a window of 541 starts at
    // 241 and ends at 782, which gives a centre of 511 against 512.
    EXPECT_LE(std::abs(centre.x - screen.x), 1);
    EXPECT_LE(std::abs(centre.y - screen.y), 1);

    ::SendMessageW(form.Memo1.Handle(), EM_SETSEL, 0, 0);
    ::SendMessageW(form.Memo1.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"メモ "));
    ::SetWindowPos(hwnd, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(::IsWindow(hwnd));

    form.Show();  // where it was left, with the typed text
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    // The second showing must leave the moved window in place: centring belongs to the first one
    // only.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the typed word followed by the old first line.
    EXPECT_EQ(WindowText(form.Memo1.Handle()).rfind(L"メモ Vesperdial V1.3", 0), 0u);
    form.Hide();
}

TEST_F(InfoWindowsTest, EscapeHidesNoWindow) {
    // Esc goes through the dialog manager as the application's loop sends
    // it; a multi-line edit there would post WM_CLOSE to its window.
    ClockState state;
    TFormvajon version;
    TFormInfo info;
    TFormSetei setei(state);
    const std::pair<const char*, Form*> windows[] = {
        {"version window", &version}, {"information window", &info}, {"correction dialog", &setei}};
    for (const auto& [name, form] : windows) {
        form->Show();
        // The first control in the tab order (the memo in the version
        // window), or the window itself when it has none.
        HWND target = ::GetNextDlgTabItem(form->Handle(), nullptr, FALSE);
        if (!target) target = form->Handle();
        ::SetFocus(target);
        ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        ::PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        // The first call handles the two keys. A close that one of them posted could still be
        // waiting, and the second call gives it the chance to hide the window before the check.
        App().ProcessMessages();
        App().ProcessMessages();  // what the keys posted in turn
        EXPECT_TRUE(form->Visible()) << name;
        form->Hide();
    }
}

TEST_F(InfoWindowsTest, InformationWindowLayout) {
    TFormInfo form;
    HWND hwnd = form.Handle();
    EXPECT_EQ(WindowText(hwnd), L"Vesper");
    EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const SIZE client = ClientSize(hwnd);
    EXPECT_EQ(client.cx, 231);
    EXPECT_EQ(client.cy, 88);
    ExpectBounds(form.Image1.Handle(), 8, 8, 33, 33);
    EXPECT_EQ(WindowText(form.Label1.Handle()), L"Vesperdial");
    EXPECT_EQ(Narrow(WindowText(form.Label2.Handle())), AuthorLine());
    // Left, top and font height of each label. The right edge depends on the text's width and is
    // only held to the client width of 231.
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

// ---------------------------------------------------------------- commands

class FixedClock final : public WallClock {
public:
    // The second of 30 is what LastSecond must show after a frame has been drawn.
    LocalDateTime Now() override { return {2026, 12, 5, 10, 10, 30, 0}; }
};

// The program's four forms on a settings file of their own, with a fixed
// clock; message boxes are recorded, colour dialogs answered by the test.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook answers OK to each box so that none blocks the test. The previous hook is kept,
        // and TearDown puts it back.
        boxes_ = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        dir = std::filesystem::path(temp) / L"vesper_dialogs_commands";
        // Leftovers of an interrupted run would otherwise be read as settings.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Path and clock must be set before the main form is made, because its creation handler
        // reads the settings file.
        Tformmein::Env().settingsPath = dir / L"Vesperdial.ini";
        Tformmein::Env().clock = &clock;
        Application& app = App();
        app.SetTitle(L"Vesperdial");
        app.CreateForm(formmein);
        app.CreateForm(Formvajon);
        app.CreateForm(FormInfo);
        // Shares the main form's state by reference, so the main form has to exist first and a
        // correction made in the dialog reaches the clock directly.
        app.CreateForm(FormSetei, formmein->State);
        main = formmein;
        state = &main->State;
        // Stays null if the main form's menu is of another type; the first command test checks for
        // that.
        if (auto* trayMenu = dynamic_cast<TrayMenu*>(main->PopupMenu1)) menu = &trayMenu->Menu;
    }
    void TearDown() override {
        // The runner may hold a pointer to this fixture, so it goes before the fixture does.
        ColorDialog::SetRunner(nullptr);
        App().DestroyForms();
        // DestroyForms has ended the forms' lives, so the program's global pointers are cleared
        // instead of being left dangling.
        formmein = nullptr;
        Formvajon = nullptr;
        FormInfo = nullptr;
        FormSetei = nullptr;
        MSG msg;  // a quit message from a close must not end later tests
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // The environment still points at this fixture's clock, so it is reset after the last form
        // that could ask for the time is gone.
        Tformmein::Env() = {};
        SetMessageBoxHook(boxes_);
        std::filesystem::remove_all(dir);
    }

    // Answers the next colour dialogs with `chosen` (nullopt: cancel) and
    // records the colours they started at.
    void AnswerColorDialog(std::optional<COLORREF> chosen) {
        ColorDialog::SetRunner([this, chosen](HWND, COLORREF& rgb) {
            // On entry rgb holds the colour the dialog would start at, and on a confirmed choice
            // it carries the result back. A cancel returns false and leaves it alone.
            dialogStarts.push_back(rgb);
            if (chosen) rgb = *chosen;
            return chosen.has_value();
        });
    }

    FixedClock clock;
    std::filesystem::path dir;
    Tformmein* main = nullptr;
    ClockState* state = nullptr;
    PopupMenu* menu = nullptr;
    std::vector<COLORREF> dialogStarts;

private:
    MessageBoxHook boxes_;
};

TEST_F(CommandsTest, MenuItemsCaptionsAndPictures) {
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Count(), 7u);
    const std::pair<const wchar_t*, int> items[] = {{L"透明/不透明", 4},
                                                    {L"設定(&S)", 3},
                                                    {L"文字・針の色(&C)", 1},
                                                    {L"表示/非表示(&H)", 6},
                                                    {L"バージョン＆ヘルプ(&V)", 2},
                                                    {L"-", -1},
                                                    {L"Vesperdialの終了(&X)", 0}};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(menu->Item(i).Caption, items[i].first);
        EXPECT_EQ(menu->Item(i).ImageIndex, items[i].second);
    }
    EXPECT_TRUE(menu->Item(5).IsSeparator());
    EXPECT_EQ(main->TaskTrayMini1.PopupMenuR(), main->PopupMenu1);  // the tray view of this menu
}

TEST_F(CommandsTest, PopupMenu1PopupPicksPicturesFromTheState) {
    struct Case {
        bool transparent, visible;
        int tomei, hihyoji;
    };
    // The first item shows image 5 when transparent and 4 when opaque, the fourth shows 6 when
    // visible and 7 when hidden. The four cases cover both states of each, so neither picture may
    // depend on the other's state.
    for (const Case& c : {Case{true, true, 5, 6}, Case{false, true, 4, 6}, Case{true, false, 5, 7},
                          Case{false, false, 4, 7}}) {
        state->IsTransparent = c.transparent;
        // Visibility is set on the real window, since the state holds no flag for it that the test
        // could write.
        if (c.visible)
            main->Show();
        else
            main->Hide();
        main->PopupMenu1Popup();
        EXPECT_EQ(menu->Item(0).ImageIndex, c.tomei);
        EXPECT_EQ(menu->Item(3).ImageIndex, c.hihyoji);
    }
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
    // From mode 1 the toggles give 2, 1, 2. Modes 2 and 3 are both opaque and so go to 1 first;
    // after that the two single modes alternate and 3 is not reached again.
    for (const Case& c : {Case{1, {2, 1, 2}}, Case{2, {1, 2, 1}}, Case{3, {1, 2, 1}}}) {
        state->LayerMode = c.startMode;
        // Keeps the two fields consistent as a start from a file does: only mode 1 is transparent.
        state->IsTransparent = c.startMode == 1;
        for (int mode : c.modes) {
            main->pmTomeiClick();
            EXPECT_EQ(state->LayerMode, mode) << "from " << c.startMode;
            EXPECT_EQ(state->IsTransparent, mode == 1);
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
        // A marker that no clock second can equal: a frame replaces it with 30, and without a
        // frame it stays.
        state->LastSecond = -999;
        dialogStarts.clear();
        AnswerColorDialog(RGB(255, 255, 255));
        main->popColorClick();
        EXPECT_EQ(dialogStarts, std::vector<COLORREF>{RGB(255, 0, 0)});
        // Pure white is the colour key of the window, so hands stored in it would be punched out
        // as holes. The stored colour has to differ from the key.
        EXPECT_EQ(state->HandColor, KeySafeWhite);
        // One frame ran at once: the hub shows the new colour.
        EXPECT_EQ(state->LastSecond, 30);
        // 51, 51 is the centre of the dial, where the hub lies whatever the time is.
        EXPECT_EQ(main->Image1.Pixel(51, 51), KeySafeWhite);
    }
}

TEST_F(CommandsTest, OtherColoursAreStoredAsChosen) {
    // The first one is as near to white as a colour can get and must still pass unchanged, so the
    // replacement applies to exact white alone. Black is the other end of the range.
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
    // The marker is untouched, so the cancelled dialog did not cause a frame either.
    EXPECT_EQ(state->LastSecond, -999);
}

TEST_F(CommandsTest, NothingIsDrawnAfterTheCloseQuery) {
    AnswerColorDialog(RGB(0, 0, 255));
    main->popColorClick();
    const Color before = main->Image1.Pixel(51, 51);
    // The query frees the face bitmap, which the next check confirms. Choosing a colour from then
    // on must not try to draw with it.
    ASSERT_TRUE(main->CloseQuery());
    ASSERT_EQ(state->FaceBitmap, nullptr);
    state->LastSecond = -999;
    AnswerColorDialog(RGB(0, 255, 0));
    main->popColorClick();
    EXPECT_EQ(state->LastSecond, -999);
    // The picture still has the colour of the first choice, not the green of the second.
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
    // Counted by title over the visible windows of this thread, because two help clicks must bring
    // up the same window again and not a second one.
    int versionWindows = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) {
            // The lambda has no captures, so the counter travels through the callback's parameter.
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
    // Filled by the timer while the dialog's loop runs and checked only afterwards. They are
    // static because the callback can't capture anything.
    static bool sawDialog, mainDisabled;
    sawDialog = mainDisabled = false;
    ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        sawDialog = FormSetei->Visible();
        mainDisabled = !::IsWindowEnabled(formmein->Handle());
        // One step down while the dialog is open; the value of -1 found afterwards shows that the
        // change survives the closing.
        PressArrow(FormSetei->UpDown2, false);
        ::PostMessageW(FormSetei->Handle(), WM_CLOSE, 0, 0);
    });
    main->pmSeteiClick();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(mainDisabled);
    EXPECT_FALSE(FormSetei->Visible());
    // The main window must accept input again once the modal loop has ended.
    EXPECT_TRUE(::IsWindowEnabled(main->Handle()));
    EXPECT_EQ(state->MinOffset, -1);
}

TEST_F(CommandsTest, RightPressOnTheFaceOpensTheMenuAtThePressPoint) {
    main->Show();
    main->SetBounds(300, 200, main->Width(), main->Height());
    MenuDriver::Arm({VK_ESCAPE});
    main->Image1MouseDown(MouseButton::Right, ssRight, 40, 50);
    ASSERT_TRUE(MenuDriver::sight.seen);
    // The press is given in client coordinates and the menu opens in screen coordinates: 300 + 40
    // = 340 and 200 + 50 = 250. The borderless window has no frame to add.
    EXPECT_EQ(MenuDriver::sight.rect.left, 340);
    EXPECT_EQ(MenuDriver::sight.rect.top, 250);
    EXPECT_FALSE(MenuDriver::sight.maskShown);
    // The press is recorded for dragging even though it opened a menu that was then dismissed.
    EXPECT_TRUE(state->DragArmed);
    EXPECT_EQ(state->DragStart, (Point{40, 50}));
}

TEST_F(CommandsTest, ACommandChosenFromTheFaceMenuSeesThePressRecorded) {
    main->Show();
    // Cleared first, so the values seen by the command can come only from this press.
    state->DragStart = Point{0, 0};
    state->DragArmed = false;
    std::vector<std::pair<Point, bool>> seen;
    // Takes the place of the settings command, which would open a modal dialog, and notes what the
    // state holds at the moment the command runs.
    menu->Item(1).OnClick = [&] { seen.emplace_back(state->DragStart, state->DragArmed); };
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
    // Runs the exit command, which closes the main form. When the quit turns up, DispatchQueued
    // posts it again, so it can still be found below.
    DispatchQueued();
    EXPECT_TRUE(std::filesystem::exists(Tformmein::Env().settingsPath));
    MSG msg;
    // Only looks at the quit and leaves it in the queue; TearDown takes it out.
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

}  // namespace
}  // namespace vesper::win
