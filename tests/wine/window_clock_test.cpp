// The clock window in-process under Wine: styles, shape, layered attributes,
// dragging, the frame shown in Image1, start-up order, close and destroy, and
// the cases where start-up or shutdown meets a bad settings file, a log-off,
// a restarted taskbar or a lost monitor.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "clockface/WindowLayers.h"
#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/formmein.h"
#include "tests/support/settings_files.h"
#include "tests/support/wine_clock_environment.h"
#include "texts/Texts.h"
#include "tray/TaskTrayMiniWin.h"
#include "win32/Application.h"
#include "win32/ErrorReport.h"
#include "win32/Handles.h"

namespace vesper {
namespace {

namespace fs = std::filesystem;

// The face's hint and the tray icon's tip as the clock's design words them.
constexpr std::string_view kTrayTip = "Vesperdial　(C) 2026 Vesperdial開発";

// The tray as the clock uses it, with the shell calls recorded instead of made.
class RecordingTray final : public TrayPlatform {
public:
    struct Call {
        NotifyCall call;
        NotifyIconRecord record;
    };
    bool NotifyIcon(NotifyCall call, const NotifyIconRecord& record) override {
        calls.push_back({call, record});
        if (onNotify) onNotify(call);
        return true;
    }
    TrayPoint CursorPos() override { return shell.CursorPos(); }
    void SetForeground(NativeWindow) override {}
    void ProcessMessages() override { shell.ProcessMessages(); }
    NativeWindow CallbackHandle(NativeWindow owner, TMyCallback& target) override {
        return shell.CallbackHandle(owner, target);
    }
    int Count(NotifyCall call) const {
        int n = 0;
        for (const Call& c : calls) n += c.call == call;
        return n;
    }

    win::ShellTrayPlatform shell;
    std::vector<Call> calls;
    std::function<void(NotifyCall)> onNotify;  // runs at each call
};

// A menu that only records where it was asked to open.
class FakeMenu final : public PopupMenuTarget {
public:
    void Popup(int x, int y) override { opened.push_back(POINT{x, y}); }
    std::vector<POINT> opened;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

using check::kDefaultFile;

class ClockWindowTest : public check::ClockEnvironmentTest {
protected:
    void SetUp() override {
        PrepareSettingsFolder("window");
        Tformmein::Env().trayUnit = &unit;
        StartApplication();
        app->SetTitle(std::wstring(WideText(TextId::ApplicationTitle)));
    }

    Tformmein& CreateClock() {
        app->CreateForm(formmein);
        return *formmein;
    }

    // The clock as the message loop's first turn leaves it: first frame
    // drawn, tray icon added.
    Tformmein& CreateStartedClock() {
        Tformmein& clock = CreateClock();
        app->ProcessMessages();
        return clock;
    }

    // Lets queued messages run until the quit message arrives (or a bound).
    void PumpUntilTerminated() {
        for (int i = 0; i < 1000 && !app->Terminated(); ++i) app->ProcessMessages();
    }

    ClockState& State() { return ProgramClockState(); }

    RecordingTray tray;
    TrayUnit unit{tray};
    win::MessageBoxRecorder recorder;
    std::vector<win::MessageBoxRequest>& boxes = recorder.boxes;
};

TEST_F(ClockWindowTest, StylesAreExactlyPopupWithDialogFrameToolWindowTopmostAndLayered) {
    Tformmein& clock = CreateClock();
    HWND hwnd = clock.Handle();
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE)) & ~WS_CLIPSIBLINGS, WS_POPUP);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE)),
              static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST |
                                 WS_EX_LAYERED));
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), app->Handle());

    // A 3-pixel frame: image point (x, y) is window point (x + 3, y + 3).
    RECT window{}, client{};
    ::GetWindowRect(hwnd, &window);
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(window.right - window.left, 125);
    EXPECT_EQ(window.bottom - window.top, 125);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin.x - window.left, 3);
    EXPECT_EQ(origin.y - window.top, 3);
    EXPECT_EQ(client.right, 119);
    EXPECT_EQ(client.bottom, 119);

    wchar_t text[16]{};
    ::GetWindowTextW(hwnd, text, 16);
    EXPECT_STREQ(text, L"Vesper");
    RECT panel{};
    ::GetWindowRect(clock.Panel1.Handle(), &panel);
    EXPECT_EQ(panel.left, origin.x);
    EXPECT_EQ(panel.right - panel.left, 150);
}

TEST_F(ClockWindowTest, RegionIsTheDiscInscribedInFiveToOneHundredFive) {
    Tformmein& clock = CreateClock();
    // Before showing, and once shown with a frame drawn (where painting on
    // Wine lifts the region for a moment).
    for (bool shown : {false, true}) {
        if (shown) {
            clock.Show();
            clock.tmrjikanTimer();
        }
        win::UniqueRegion actual(::CreateRectRgn(0, 0, 0, 0));
        ASSERT_EQ(::GetWindowRgn(clock.Handle(), actual.get()), COMPLEXREGION);
        win::UniqueRegion expected(::CreateEllipticRgn(5, 5, 105, 105));
        // Same pixels (the system may merge equal rows, so compare coverage).
        win::UniqueRegion difference(::CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(::CombineRgn(difference.get(), actual.get(), expected.get(), RGN_XOR), NULLREGION) << shown;
        RECT box{};
        ::GetRgnBox(actual.get(), &box);
        EXPECT_EQ(box.left, 5);
        EXPECT_EQ(box.top, 5);
        EXPECT_EQ(box.right, 104);  // the ellipse's right and bottom edges are exclusive
        EXPECT_EQ(box.bottom, 104);
        EXPECT_NE(clock.RegionHeldByWindow.get(), nullptr);
    }
}

TEST_F(ClockWindowTest, ToumeiAppliesTheModesFlagsAndAnAlphaOutsideAByteAsOpaque) {
    Tformmein& clock = CreateClock();
    struct Case {
        int mode, alpha;
        DWORD flags;
        BYTE opacity;
    } cases[] = {
        {1, 255, LWA_COLORKEY, 255},
        {2, 128, LWA_ALPHA, 128},
        {3, 200, LWA_COLORKEY | LWA_ALPHA, 200},
        {2, 256, LWA_ALPHA, 255},
        {2, 511, LWA_ALPHA, 255},
        {3, -1, LWA_COLORKEY | LWA_ALPHA, 255},
        {2, 300, LWA_ALPHA, 255},
        {3, 0, LWA_COLORKEY | LWA_ALPHA, 0},
    };
    for (const Case& c : cases) {
        State().LayerMode = c.mode;
        clock.toumei(c.alpha, State().KeyColor);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(::GetLayeredWindowAttributes(clock.Handle(), &key, &alpha, &flags)) << c.mode;
        EXPECT_EQ(flags, c.flags) << "mode " << c.mode << " alpha " << c.alpha;
        if (flags & LWA_ALPHA) {
            EXPECT_EQ(alpha, c.opacity) << "mode " << c.mode << " alpha " << c.alpha;
        }
        if (flags & LWA_COLORKEY) {
            EXPECT_EQ(key, RGB(255, 255, 255));
        }
        EXPECT_EQ(clock.GetColor(), State().KeyColor);
    }
}

TEST_F(ClockWindowTest, AModeOutsideOneToThreeIsTheColourKeyAndStaysInTheFile) {
    for (const char* mode : {"0", "4", "7", "99", "-1", "2147483647"}) {
        SCOPED_TRACE(mode);
        const std::string file = std::string("[form]\r\ntome=128\r\ntome_zen=") + mode +
                                 "\r\nColor=clBlack\r\n[mainform]\r\ntop=200\r\nleft=300\r\n";
        WriteFile(ini, file);
        Tformmein& clock = CreateStartedClock();
        EXPECT_EQ(State().LayerMode, std::stoi(mode));
        EXPECT_TRUE(IsTransparent(State()));
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(::GetLayeredWindowAttributes(clock.Handle(), &key, &alpha, &flags));
        EXPECT_EQ(flags, DWORD{LWA_COLORKEY});
        EXPECT_EQ(key, RGB(255, 255, 255));
        // Saved back as it was read, as every other integer.
        EXPECT_EQ(::SendMessageW(clock.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
        EXPECT_EQ(ReadFile(ini), file);
        // The menu's toggle leaves it for the opaque face.
        EndApplication();
        StartApplication();
        app->SetTitle(std::wstring(WideText(TextId::ApplicationTitle)));
        Tformmein& again = CreateStartedClock();
        again.pmTomeiClick();
        EXPECT_EQ(State().LayerMode, LayerAlpha);
        EXPECT_FALSE(IsTransparent(State()));
        ASSERT_TRUE(::GetLayeredWindowAttributes(again.Handle(), &key, &alpha, &flags));
        EXPECT_EQ(flags, DWORD{LWA_ALPHA});
        EXPECT_EQ(alpha, 128);
        EndApplication();
        StartApplication();
        app->SetTitle(std::wstring(WideText(TextId::ApplicationTitle)));
    }
}

TEST_F(ClockWindowTest, DragStartsOneMoveLoopAtTheFirstMoveAwayFromThePress) {
    Tformmein& clock = CreateClock();
    std::vector<std::pair<WPARAM, LPARAM>> moves;
    clock.SetMessageHandler(WM_SYSCOMMAND, [&](WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        moves.emplace_back(wp, lp);
        return 0;
    });
    // Press and release without moving: nothing moves, DragArmed stays.
    clock.Image1MouseDown(win::MouseButton::Left, win::ssLeft, 40, 30);
    EXPECT_TRUE(State().DragArmed);
    EXPECT_EQ(State().DragStart, (Point{40, 30}));
    clock.Image1MouseMove(win::ssLeft, 40, 30);  // at the press point
    clock.Image1MouseMove(0, 60, 60);            // no button held
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(State().DragArmed);

    clock.Image1MouseMove(win::ssLeft, 41, 30);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, static_cast<WPARAM>(0xF012));
    EXPECT_EQ(moves[0].second, static_cast<LPARAM>(MAKELONG(41, 30)));
    EXPECT_FALSE(State().DragArmed);
    clock.Image1MouseMove(win::ssLeft, 50, 50);  // once per press
    EXPECT_EQ(moves.size(), 1u);

    // Coordinates are cut to 16 bits each.
    clock.Image1MouseDown(win::MouseButton::Left, win::ssLeft, 10, 10);
    clock.Image1MouseMove(win::ssLeft, -2, 70000);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(static_cast<DWORD>(moves[1].second), (DWORD{70000 & 0xFFFF} << 16) | 0xFFFEu);
}

TEST_F(ClockWindowTest, APressWithTheRightButtonHeldOpensTheMenuAtTheWindowPlusThePoint) {
    Tformmein& clock = CreateClock();
    FakeMenu menu;
    clock.PopupMenu1 = &menu;
    clock.SetBounds(200, 150, 125, 125);
    clock.Show();
    // A left press while the right button is down, through the panel.
    ::SendMessageW(clock.Panel1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(30, 40));
    ASSERT_EQ(menu.opened.size(), 1u);
    EXPECT_EQ(menu.opened[0].x, 230);
    EXPECT_EQ(menu.opened[0].y, 190);
    EXPECT_EQ(State().DragStart, (Point{30, 40}));
    EXPECT_TRUE(State().DragArmed);
    ::SendMessageW(clock.Panel1.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
    // A plain left press opens nothing.
    ::SendMessageW(clock.Panel1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    ::SendMessageW(clock.Panel1.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(menu.opened.size(), 1u);
    EXPECT_TRUE(State().DragArmed);  // the release does not clear it
    clock.PopupMenu1 = nullptr;
}

TEST_F(ClockWindowTest, TheWheelChangesNothing) {
    Tformmein& clock = CreateClock();
    clock.Show();
    RECT before{};
    ::GetWindowRect(clock.Handle(), &before);
    const Color hand = State().HandColor;
    const int mode = State().LayerMode, alpha = State().Alpha;
    for (int delta : {WHEEL_DELTA, -WHEEL_DELTA, 3 * WHEEL_DELTA})
        ::SendMessageW(clock.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(50, 50));
    RECT after{};
    ::GetWindowRect(clock.Handle(), &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
    EXPECT_EQ(State().HandColor, hand);
    EXPECT_EQ(State().LayerMode, mode);
    EXPECT_EQ(State().Alpha, alpha);
}

TEST_F(ClockWindowTest, PanelShowsLimeUntilTheFirstTickPutsTheFaceIntoImage1) {
    Tformmein& clock = CreateClock();
    EXPECT_EQ(clock.Panel1.GetColor(), clLime);
    EXPECT_FALSE(clock.Image1.HasPicture());
    EXPECT_EQ(clock.Image1.Hint(), kTrayTip);
    clock.tmrjikanTimer();
    ASSERT_TRUE(clock.Image1.HasPicture());
    EXPECT_EQ(clock.Image1.Width(), 150);
    EXPECT_EQ(clock.Image1.Pixel(51, 4), clBlack);      // tick 0
    EXPECT_EQ(clock.Image1.Pixel(1, 1), 0xFFFFFF);      // face background
    EXPECT_EQ(clock.Image1.Pixel(149, 149), 0xFFFFFF);  // beyond the bitmap's copy: the picture's own white
}

// The first turn of the message loop draws the face, without waiting for
// the frame timer, and only then adds the tray icon, whose round trip to the
// shell must not keep the face off the screen.
TEST_F(ClockWindowTest, TheLoopsFirstTurnShowsTheFaceAndThenAddsTheTrayIcon) {
    Tformmein& clock = CreateClock();
    clock.tmrjikan.SetEnabled(false);  // no tick can draw it
    EXPECT_FALSE(clock.Image1.HasPicture());
    EXPECT_EQ(tray.Count(NotifyCall::Add), 0);
    std::optional<bool> faceAtAdd;
    tray.onNotify = [&](NotifyCall call) {
        if (call == NotifyCall::Add && !faceAtAdd) faceAtAdd = clock.Image1.HasPicture();
    };
    clock.Show();
    app->ProcessMessages();
    tray.onNotify = nullptr;
    EXPECT_TRUE(clock.Image1.HasPicture());
    EXPECT_EQ(clock.Image1.Pixel(51, 4), clBlack);  // tick 0
    ASSERT_EQ(tray.Count(NotifyCall::Add), 1);
    EXPECT_EQ(tray.calls[0].record.szTip, kTrayTip);
    EXPECT_EQ(faceAtAdd, std::optional<bool>(true));
    app->ProcessMessages();
    EXPECT_EQ(tray.Count(NotifyCall::Add), 1) << "once";
    clock.Hide();
}

TEST_F(ClockWindowTest, StartUpCreatesTheFourFormsInOrderWithTheClockAsMainForm) {
    CreateProgramForms(*app);
    HideFromTaskbar(*app);
    std::vector<win::Form*> forms = app->Forms();
    ASSERT_EQ(forms.size(), 4u);
    EXPECT_EQ(forms[0], formmein);
    EXPECT_EQ(forms[1], Formvajon);
    EXPECT_EQ(forms[2], FormInfo);
    EXPECT_EQ(forms[3], FormSetei);
    EXPECT_EQ(app->MainForm(), formmein);
    EXPECT_NE(::GetWindowLongPtrW(app->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_FALSE(::IsWindowVisible(app->Handle()));
    for (win::Form* f : forms) EXPECT_FALSE(f->Visible());
    // The creation handler ran with its values.
    EXPECT_EQ(State().FaceColor, 0xFFFFFF);
    EXPECT_EQ(State().KeyColor, 0xFFFFFF);
    EXPECT_EQ(State().OffsetDateColor, clRed);
    EXPECT_EQ(State().DialCenter, (Point{51, 51}));
    EXPECT_EQ(State().LastSecond, -999);
    EXPECT_TRUE(IsTransparent(State()));
    EXPECT_EQ(State().Alpha, 255);
    EXPECT_EQ(tray.Count(NotifyCall::Add), 0) << "the icon waits for the message loop";
    app->ProcessMessages();
    ASSERT_EQ(tray.Count(NotifyCall::Add), 1);
    EXPECT_EQ(tray.calls[0].record.szTip, kTrayTip);
    EXPECT_EQ(tray.calls[0].record.uFlags, 7u);
    EXPECT_LE(Cp932Length(kTrayTip), kTrayTipBytes);
    EXPECT_TRUE(boxes.empty());
}

// The clock window with a look at what its destroy handler leaves behind.
class DestroyWatchedClock final : public Tformmein {
public:
    static inline std::optional<HMODULE> moduleAfterDestroy;

protected:
    void FormDestroy() override {
        Tformmein::FormDestroy();
        moduleAfterDestroy = User32Module.get();
    }
};

TEST_F(ClockWindowTest, ExitWritesTheSettingsOnceThenDestroyRemovesTheIconAndReleasesTheModule) {
    DestroyWatchedClock::moduleAfterDestroy.reset();
    DestroyWatchedClock* watched = nullptr;
    app->CreateForm(watched);
    formmein = watched;
    Tformmein& clock = *watched;
    ASSERT_NE(clock.User32Module.get(), nullptr);
    clock.Exit1Click();
    EXPECT_FALSE(clock.tmrjikan.Enabled());
    EXPECT_EQ(State().FaceBitmap, nullptr);
    EXPECT_EQ(ReadFile(ini), kDefaultFile);
    PumpUntilTerminated();
    EXPECT_TRUE(app->Terminated());
    clock.tmrjikanTimer();  // a frame after the close query draws nothing
    EXPECT_FALSE(clock.Image1.HasPicture());

    fs::remove(ini);
    app->DestroyForms();
    EXPECT_FALSE(fs::exists(ini));  // destroying writes nothing more
    ASSERT_TRUE(DestroyWatchedClock::moduleAfterDestroy.has_value());
    EXPECT_EQ(*DestroyWatchedClock::moduleAfterDestroy, nullptr);
    EXPECT_EQ(tray.Count(NotifyCall::Add), 1);
    EXPECT_EQ(tray.Count(NotifyCall::Delete), 1);
    EXPECT_EQ(tray.calls.back().call, NotifyCall::Delete);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ClockWindowTest, WithoutLayeredWindowsOneBoxThenTheProgramEndsAndWritesNothing) {
    Tformmein::Env().layeredProcName = "NoSuchLayeredCall";
    Tformmein& clock = CreateClock();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"OSが半透明ウィンドウに対応していません！");
    EXPECT_EQ(boxes[0].caption, L"Vesperdial");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, 0u);
    EXPECT_EQ(clock.User32Module.get(), nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(clock.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(clock.GetColor(), 0xFFFFFF);  // toumei still set the colour
    // Shows the clock, adds the icon, takes the pending quit and ends.
    app->Run();
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(tray.Count(NotifyCall::Add), 1);
    app->DestroyForms();
    EXPECT_EQ(tray.Count(NotifyCall::Delete), 1);
    EXPECT_FALSE(fs::exists(ini));
}

TEST_F(ClockWindowTest, AColourThatIsNoColourIsReportedAndStartUpFinishesNormally) {
    WriteFile(ini, "[form]\r\ntome=200\r\ntome_zen=2\r\nColor=Black\r\n[mainform]\r\ntop=33\r\nleft=44\r\n");
    Tformmein& clock = CreateStartedClock();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"'Black' は整数ではありません.");
    EXPECT_EQ(boxes[0].caption, L"Vesperdial");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(State().HandColor, clBlack);
    EXPECT_EQ(clock.Top(), 33);  // the position is still read
    EXPECT_EQ(clock.Left(), 44);
    EXPECT_EQ(State().Alpha, 200);
    EXPECT_EQ(State().LayerMode, 2);
    EXPECT_FALSE(IsTransparent(State()));
    EXPECT_EQ(tray.Count(NotifyCall::Add), 1);
    EXPECT_NE(clock.User32Module.get(), nullptr);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(clock.Handle(), &key, &alpha, &flags));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(State().FaceColor, 0xFFFFFF);

    clock.Exit1Click();
    EXPECT_EQ(ReadFile(ini),
              "[form]\r\ntome=200\r\ntome_zen=2\r\nColor=clBlack\r\n[mainform]\r\ntop=33\r\nleft=44\r\n");
}

TEST_F(ClockWindowTest, AnUnwritableSettingsFileIsReportedOnExitAndTheProgramStillEnds) {
    fs::create_directories(ini);  // tests run as root: a directory is what cannot be written
    Tformmein& clock = CreateClock();
    clock.Exit1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"に書き込めません"), std::wstring::npos);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    PumpUntilTerminated();
    EXPECT_TRUE(app->Terminated());
}

TEST_F(ClockWindowTest, ALogOffQueryIsAnsweredYesAtOnceWithoutABoxEvenWhenSavingFails) {
    Tformmein& clock = CreateClock();
    EXPECT_EQ(::SendMessageW(clock.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_EQ(ReadFile(ini), kDefaultFile);

    fs::remove(ini);
    fs::create_directories(ini);
    EXPECT_EQ(::SendMessageW(clock.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_TRUE(boxes.empty());
    app->ProcessMessages();
    EXPECT_FALSE(app->Terminated());  // the query alone does not end the program
}

TEST_F(ClockWindowTest, ACancelledLogOffRestartsTheClockOnANewBitmap) {
    Tformmein& clock = CreateClock();
    Bitmap* first = State().FaceBitmap.get();
    // A cancelled log-off that never asked us changes nothing.
    ::SendMessageW(clock.Handle(), WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(State().FaceBitmap.get(), first);

    ::SendMessageW(clock.Handle(), WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ(State().FaceBitmap, nullptr);
    EXPECT_FALSE(clock.tmrjikan.Enabled());
    ::SendMessageW(clock.Handle(), WM_ENDSESSION, FALSE, 0);
    ASSERT_NE(State().FaceBitmap, nullptr);
    EXPECT_EQ(State().FaceBitmap->Width(), 210);
    EXPECT_TRUE(clock.tmrjikan.Enabled());
    clock.tmrjikanTimer();
    EXPECT_TRUE(clock.Image1.HasPicture());
    ::SendMessageW(clock.Handle(), WM_ENDSESSION, FALSE, 0);  // again: nothing more
    EXPECT_TRUE(clock.tmrjikan.Enabled());
}

TEST_F(ClockWindowTest, TheIconComesBackWhenTheTaskbarIsRecreated) {
    // The window that handles the message lets it through UIPI, so that an
    // elevated copy still hears a restarted Explorer.
    static HWND filtered = nullptr;
    static UINT allowed = 0;
    win::TaskTrayPlatform().MessageFilter = [](HWND w, UINT m, DWORD action, PCHANGEFILTERSTRUCT) -> BOOL {
        if (action == MSGFLT_ALLOW) {
            filtered = w;
            allowed = m;
        }
        return TRUE;
    };
    ConnectShellMessages(*app);
    win::TaskTrayPlatform().MessageFilter = nullptr;
    EXPECT_EQ(filtered, app->Handle());
    EXPECT_EQ(allowed, win::TaskbarCreatedMessage());
    Tformmein& clock = CreateStartedClock();
    ASSERT_EQ(tray.Count(NotifyCall::Add), 1);
    // Windows promises the message to unowned top-level windows such as the
    // application's own; the clock is an owned pop-up.
    ASSERT_EQ(::GetWindow(app->Handle(), GW_OWNER), nullptr);
    ::SendMessageW(app->Handle(), win::TaskbarCreatedMessage(), 0, 0);
    ASSERT_EQ(tray.Count(NotifyCall::Add), 2);
    EXPECT_EQ(tray.calls.back().record.szTip, kTrayTip);
    EXPECT_NE(tray.calls.back().record.hIcon, nullptr);
    // Also while the clock is hidden, broadcast as the shell does it: one
    // add, although Wine hands the broadcast to the hidden clock as well.
    clock.Hide();
    ::SendNotifyMessageW(HWND_BROADCAST, win::TaskbarCreatedMessage(), 0, 0);
    EXPECT_EQ(tray.Count(NotifyCall::Add), 3);
}

TEST_F(ClockWindowTest, TheEndOfTheSessionRemovesTheIcon) {
    ConnectShellMessages(*app);
    Tformmein& clock = CreateStartedClock();
    ::SendMessageW(app->Handle(), WM_ENDSESSION, FALSE, 0);  // the session goes on
    EXPECT_EQ(tray.Count(NotifyCall::Delete), 0);
    EXPECT_TRUE(clock.TaskTrayMini1.IconAdded());
    // Log-off, shut-down or the Restart Manager closing the program.
    for (LPARAM why : {LPARAM{0}, LPARAM{ENDSESSION_LOGOFF}, LPARAM{ENDSESSION_CLOSEAPP}}) {
        clock.TaskTrayMini1.SetIcon(0, clock.TaskTrayMini1.NotifyData().hIcon, kTrayTip);
        const int deletes = tray.Count(NotifyCall::Delete);
        ::SendMessageW(app->Handle(), WM_ENDSESSION, TRUE, why);
        EXPECT_EQ(tray.Count(NotifyCall::Delete), deletes + 1) << why;
        EXPECT_FALSE(clock.TaskTrayMini1.IconAdded()) << why;
        EXPECT_EQ(tray.calls.back().record.uID, 1u);
    }
}

TEST_F(ClockWindowTest, AClosePostedToTheHiddenApplicationWindowEndsTheProgramAsTheExitCommandDoes) {
    ConnectShellMessages(*app);
    WriteFile(ini, "[form]\r\ntome=200\r\n");
    Tformmein& clock = CreateStartedClock();
    ASSERT_EQ(::GetWindow(app->Handle(), GW_OWNER), nullptr);
    ASSERT_FALSE(::IsWindowVisible(app->Handle()));
    ::PostMessageW(app->Handle(), WM_CLOSE, 0, 0);
    PumpUntilTerminated();
    EXPECT_TRUE(app->Terminated());
    // Nothing was destroyed behind the program's back: the forms go when the
    // loop has ended, as after the exit command.
    EXPECT_TRUE(::IsWindow(app->Handle()));
    EXPECT_TRUE(::IsWindow(clock.Handle()));
    EXPECT_TRUE(clock.ClockStopped());
    EXPECT_EQ(ReadFile(ini),
              "[form]\r\ntome=200\r\ntome_zen=1\r\nColor=clBlack\r\n[mainform]\r\ntop=0\r\nleft=0\r\n");
    EXPECT_TRUE(boxes.empty());
    app->DestroyForms();
    EXPECT_EQ(tray.Count(NotifyCall::Delete), 1);
}

TEST_F(ClockWindowTest, TheSessionsEndOrTheRestartManagerEndsTheProgramWithTheSettingsWritten) {
    ConnectShellMessages(*app);
    Tformmein* clock = &CreateStartedClock();
    HWND windows[] = {app->Handle(), clock->Handle()};
    // Every reason Windows gives, alone and together; the bits are a mask.
    for (LPARAM why : {LPARAM{ENDSESSION_CLOSEAPP}, LPARAM{0}, LPARAM{ENDSESSION_LOGOFF},
                       LPARAM{ENDSESSION_CRITICAL}, LPARAM{ENDSESSION_CLOSEAPP | ENDSESSION_CRITICAL}}) {
        fs::remove(ini);
        // The query goes to every top-level window of the program and saves.
        for (HWND w : windows) EXPECT_EQ(::SendMessageW(w, WM_QUERYENDSESSION, 0, why), TRUE) << why;
        EXPECT_EQ(ReadFile(ini), kDefaultFile) << why;
        EXPECT_TRUE(clock->ClockStopped()) << why;
        app->ProcessMessages();
        EXPECT_FALSE(app->Terminated()) << why;
        // The session does end: no icon stays and the program goes.
        const int deletes = tray.Count(NotifyCall::Delete);
        for (HWND w : windows) ::SendMessageW(w, WM_ENDSESSION, TRUE, why);
        EXPECT_EQ(tray.Count(NotifyCall::Delete), deletes + 1) << why;
        PumpUntilTerminated();
        EXPECT_TRUE(app->Terminated()) << why;
        EXPECT_TRUE(boxes.empty()) << why;
        // The next reason on a fresh program.
        EndApplication();
        StartApplication();
        app->SetTitle(std::wstring(WideText(TextId::ApplicationTitle)));
        ConnectShellMessages(*app);
        clock = &CreateStartedClock();
        windows[0] = app->Handle();
        windows[1] = clock->Handle();
    }
}

TEST_F(ClockWindowTest, APositionOffEveryMonitorMovesOntoTheNearestWorkAreaAndAPartlyVisibleOneStays) {
    struct Case {
        int top, left;
        bool kept;
    } cases[] = {{-40, -50, true},
                 {5000, 300, false},
                 {200, -3000, false},
                 {312, -20, true},
                 {300, ::GetSystemMetrics(SM_CXSCREEN) - 6, false}};  // a sliver of the disc
    for (const Case& c : cases) {
        WriteFile(ini, "[mainform]\r\ntop=" + std::to_string(c.top) + "\r\nleft=" + std::to_string(c.left) +
                           "\r\n");
        Tformmein& clock = CreateClock();
        if (c.kept) {
            EXPECT_EQ(clock.Top(), c.top);
            EXPECT_EQ(clock.Left(), c.left);
        } else {
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            RECT disc{clock.Left() + 5, clock.Top() + 5, clock.Left() + 105, clock.Top() + 105};
            ::GetMonitorInfoW(::MonitorFromRect(&disc, MONITOR_DEFAULTTONULL), &mi);
            EXPECT_GE(disc.left, mi.rcWork.left) << c.top << "," << c.left;
            EXPECT_LE(disc.right, mi.rcWork.right);
            EXPECT_GE(disc.top, mi.rcWork.top);
            EXPECT_LE(disc.bottom, mi.rcWork.bottom);
        }
        app->DestroyForms();
    }
}

TEST_F(ClockWindowTest, AMonitorOrWorkAreaChangeBringsAStrandedClockBackAndLeavesAShownOne) {
    Tformmein& clock = CreateClock();
    clock.Show();
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    const int screenWidth = mi.rcMonitor.right - mi.rcMonitor.left;
    const int screenHeight = mi.rcMonitor.bottom - mi.rcMonitor.top;
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        bool places;
    } cases[] = {
        {"a display change", WM_DISPLAYCHANGE, 32, MAKELPARAM(screenWidth, screenHeight), true},
        {"a work-area change", WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, true},
        {"another setting", WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where a removed monitor on the right would leave it.
        clock.SetBounds(mi.rcMonitor.right + 500, 300, clock.Width(), clock.Height());
        ::SendMessageW(clock.Handle(), c.msg, c.wp, c.lp);
        EXPECT_EQ(clock.Left(), c.places ? mi.rcWork.right - 105 : mi.rcMonitor.right + 500);
        EXPECT_EQ(clock.Top(), 300);
        // A clock that still shows enough stays put, negative position and all.
        clock.SetBounds(-40, -50, clock.Width(), clock.Height());
        ::SendMessageW(clock.Handle(), c.msg, c.wp, c.lp);
        EXPECT_EQ(clock.Left(), -40);
        EXPECT_EQ(clock.Top(), -50);
    }
    // Stranded while hidden: shown again, it comes back.
    clock.Hide();
    clock.SetBounds(mi.rcMonitor.right + 500, 300, clock.Width(), clock.Height());
    clock.Show();
    EXPECT_EQ(clock.Left(), mi.rcWork.right - 105);
}

TEST_F(ClockWindowTest, AnExceptionInAFaceHandlerIsReportedAndTheClockGoesOn) {
    Tformmein& clock = CreateClock();
    clock.Image1.OnMouseDown = [](win::MouseButton, win::ShiftState, int, int) {
        throw std::runtime_error("press failed");
    };
    ::SendMessageW(clock.Panel1.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"press failed.");
    clock.tmrjikanTimer();
    EXPECT_TRUE(clock.Image1.HasPicture());
}

}  // namespace
}  // namespace vesper
