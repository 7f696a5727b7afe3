// The tray component on the real shell: the callback window, the shell's
// answers, and tray messages posted to the window reaching the events.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tray/TaskTrayMiniWin.h"
#include "win32/Handles.h"

namespace vesper::win {
namespace {

using Tray = TTaskTrayMini;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return ::DefWindowProcW(h, m, w, l);
}

// Hidden: without a window manager Wine waits two seconds for every shown
// window it destroys.
UniqueWindow MakeOwner() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TrayTestOwner";
        return ::RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    HWND h = ::CreateWindowExW(0, L"TrayTestOwner", L"Tray test owner", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(h, nullptr);
    return UniqueWindow(h);
}

// Dispatches everything already queued: a posted message is handled by the
// time this returns.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

struct Click {
    Tray* sender;
    Tray::TMouseButton button;
    Tray::TShiftState shift;
    POINT at;
    HWND foreground;
};

class Menu final : public PopupMenuTarget {
public:
    std::vector<POINT> shown;
    void Popup(int x, int y) override { shown.push_back({x, y}); }
};

class TrayShell : public ::testing::Test {
protected:
    ShellTrayPlatform platform;
    TrayUnit unit{platform};
    UniqueWindow owner = MakeOwner();
    std::unique_ptr<Tray> tray = std::make_unique<Tray>(owner.get(), unit);
    HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);  // shared: not destroyed
    std::vector<Click> clicks;

    void SetUp() override {
        Pump();
        tray->OnMouseDown = [this](Tray& s, Tray::TMouseButton b, Tray::TShiftState sh, int x, int y) {
            clicks.push_back({&s, b, sh, {x, y}, ::GetForegroundWindow()});
        };
    }
    void TearDown() override {
        if (tray && tray->IconAdded()) {
            EXPECT_TRUE(tray->SetIcon(2, icon, "Vesperdial"));
        }
    }
    void Post(WPARAM id, LPARAM mouse) {
        ASSERT_NE(platform.CallbackWindowHandle(), nullptr);
        ASSERT_TRUE(::PostMessageW(platform.CallbackWindowHandle(), WM_TASKTRAY, id, mouse));
        Pump();
    }
};

TEST_F(TrayShell, CallbackWindowIsAHiddenEmptyChildOfTheOwner) {
    EXPECT_EQ(platform.CallbackWindowHandle(), nullptr);  // made when first needed
    tray->SetIcon(3, icon, "Vesperdial");                 // fills the record, no shell call
    HWND cb = platform.CallbackWindowHandle();
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(tray->NotifyData().hWnd, cb);
    EXPECT_EQ(::GetParent(cb), owner.get());
    EXPECT_TRUE(::GetWindowLongW(cb, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(::IsWindowVisible(cb));
    RECT r{};
    ::GetWindowRect(cb, &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);

    // A second component shares the window.
    Tray second(owner.get(), unit);
    EXPECT_EQ(second.IconID(), 2);
    second.SetIcon(3, icon, "second");
    EXPECT_EQ(second.NotifyData().hWnd, cb);
}

TEST_F(TrayShell, AddModifyDeleteAndTheShellsAnswers) {
    EXPECT_TRUE(tray->SetIcon(0, icon, "Vesperdial"));
    EXPECT_FALSE(tray->SetIcon(0, icon, "Vesperdial")) << "the shell refuses a second add of one id";
    EXPECT_TRUE(tray->SetIcon(1, icon, "Vesperdial \xE6\x99\x82\xE8\xA8\x88"));
    EXPECT_TRUE(tray->SetIcon(2, icon, "Vesperdial"));
    EXPECT_FALSE(tray->SetIcon(1, icon, "gone")) << "modify after delete";
    EXPECT_FALSE(tray->SetIcon(2, icon, "gone")) << "delete after delete";
    EXPECT_FALSE(tray->SetIcon(3, icon, "no call"));
}

TEST_F(TrayShell, PostedLeftPressReachesOnMouseDownWithTheCursor) {
    tray->SetIcon(3, icon, "Vesperdial");  // makes the callback window
    ::SetForegroundWindow(::GetDesktopWindow());
    ASSERT_NE(::GetForegroundWindow(), owner.get());
    ASSERT_TRUE(::SetCursorPos(123, 45));
    POINT cursor{};
    ::GetCursorPos(&cursor);

    Post(1, WM_LBUTTONDOWN);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].sender, tray.get());
    EXPECT_EQ(clicks[0].button, Tray::TMouseButton::mbLeft);
    EXPECT_EQ(clicks[0].shift, 8);
    EXPECT_EQ(clicks[0].at.x, cursor.x);
    EXPECT_EQ(clicks[0].at.y, cursor.y);
    EXPECT_EQ(clicks[0].foreground, owner.get());
    EXPECT_EQ(unit.CallbackWindow.CurrentTray, tray.get());

    // Neither an unknown id nor another mouse message raises it.
    Post(2, WM_LBUTTONDOWN);
    Post(1, WM_MOUSEMOVE);
    Post(1, WM_LBUTTONDBLCLK);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(TrayShell, PostedRightReleasePopsUpTheMenuAtTheCursor) {
    tray->SetIcon(3, icon, "Vesperdial");  // makes the callback window
    Menu menu;
    tray->SetPopupMenuR(&menu);
    ASSERT_TRUE(::SetCursorPos(60, 70));
    POINT cursor{};
    ::GetCursorPos(&cursor);
    Post(1, WM_RBUTTONDOWN);
    EXPECT_TRUE(menu.shown.empty());
    Post(1, WM_RBUTTONUP);
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_EQ(menu.shown[0].x, cursor.x);
    EXPECT_EQ(menu.shown[0].y, cursor.y);
}

TEST_F(TrayShell, AnErrorInAHandlerIsReportedAndStopsAtTheWindow) {
    tray->SetIcon(3, icon, "Vesperdial");  // makes the callback window
    std::vector<std::string> reports;
    platform.ReportException = [&] {
        try {
            throw;
        } catch (const std::exception& e) {
            reports.push_back(e.what());
        }
    };
    tray->OnMouseDown = [](Tray&, Tray::TMouseButton, Tray::TShiftState, int, int) {
        throw std::runtime_error("handler failed");
    };
    Post(1, WM_LBUTTONDOWN);
    EXPECT_EQ(reports, std::vector<std::string>{"handler failed"});
}

TEST_F(TrayShell, TaskbarCreatedAddsALostIconAgain) {
    ASSERT_TRUE(tray->SetIcon(0, icon, "Vesperdial"));
    // The shell loses the icon behind the component's back, as a restarted
    // Explorer does.
    NOTIFYICONDATAW data = MakeNotifyIconData(tray->NotifyData());
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(tray->SetIcon(1, icon, "Vesperdial"));

    EXPECT_TRUE(tray->TaskbarCreated());
    EXPECT_TRUE(tray->SetIcon(1, icon, "Vesperdial")) << "the icon is back";
    EXPECT_NE(TaskbarCreatedMessage(), 0u);
}

// What ChangeWindowMessageFilterEx was asked, and what it answers.
struct FilterCall {
    HWND window;
    UINT message;
    DWORD action;
    PCHANGEFILTERSTRUCT extra;
};
std::vector<FilterCall> g_filterCalls;
BOOL g_filterAnswer = TRUE;
BOOL WINAPI RecordFilter(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT extra) {
    g_filterCalls.push_back({window, message, action, extra});
    if (!g_filterAnswer) ::SetLastError(ERROR_ACCESS_DENIED);  // a low-integrity process
    return g_filterAnswer;
}

// "TaskbarCreated" is let through UIPI on the window given, the one that
// handles it; a refusal is reported, not raised.
TEST_F(TrayShell, TaskbarCreatedIsAllowedThroughTheMessageFilter) {
    platform.MessageFilter = &RecordFilter;
    for (const BOOL answer : {TRUE, FALSE}) {
        g_filterCalls.clear();
        g_filterAnswer = answer;
        EXPECT_EQ(platform.AllowTaskbarCreated(owner.get()), answer != FALSE);
        ASSERT_EQ(g_filterCalls.size(), 1u);
        EXPECT_EQ(g_filterCalls[0].window, owner.get());
        EXPECT_EQ(g_filterCalls[0].message, TaskbarCreatedMessage());
        EXPECT_EQ(g_filterCalls[0].action, static_cast<DWORD>(MSGFLT_ALLOW));
        EXPECT_EQ(g_filterCalls[0].extra, nullptr);
    }
    g_filterCalls.clear();
    EXPECT_FALSE(platform.AllowTaskbarCreated(nullptr));
    EXPECT_TRUE(g_filterCalls.empty());
    // user32's own call, found at run time.
    platform.MessageFilter = nullptr;
    EXPECT_TRUE(platform.AllowTaskbarCreated(owner.get()));
}

TEST_F(TrayShell, ARefusedAddIsRetriedOnTheCallbackWindowsTimer) {
    ASSERT_TRUE(tray->SetIcon(0, icon, "Vesperdial"));
    // The shell refuses to add an icon it already shows, as it may when an
    // earlier add timed out but went through.
    ASSERT_FALSE(tray->SetIcon(0, icon, "Vesperdial"));
    EXPECT_EQ(tray->AddRetriesLeft(), kAddRetryTries);
    ASSERT_TRUE(::PostMessageW(platform.CallbackWindowHandle(), WM_TIMER, kTrayRetryTimerId, 0));
    Pump();
    EXPECT_EQ(tray->AddRetriesLeft(), 0) << "the icon is there: the retry's modify succeeds";
}

TEST_F(TrayShell, TheCallbackWindowGoesWithItsOwnerAndIsMadeAgain) {
    tray->SetIcon(3, icon, "Vesperdial");
    owner.reset();
    EXPECT_EQ(platform.CallbackWindowHandle(), nullptr);

    UniqueWindow next = MakeOwner();
    Tray later(next.get(), unit);
    later.OnMouseDown = tray->OnMouseDown;
    later.SetIcon(3, icon, "later");
    ASSERT_NE(platform.CallbackWindowHandle(), nullptr);
    EXPECT_EQ(::GetParent(platform.CallbackWindowHandle()), next.get());
    Post(2, WM_LBUTTONDOWN);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].sender, &later);
}

TEST_F(TrayShell, ProcessMessagesLeavesTheQuitMessageForTheMainLoop) {
    ::PostQuitMessage(3);
    platform.ProcessMessages();
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(TrayRecord, NotifyIconDataIsTheFirstLayoutWithATerminatedTip) {
    NotifyIconRecord r;
    r.hWnd = reinterpret_cast<NativeWindow>(0x1234);
    r.uID = 1;
    r.uFlags = 7;
    r.uCallbackMessage = WM_TASKTRAY;
    r.hIcon = reinterpret_cast<NativeIcon>(0x5678);
    std::string kana;
    for (int i = 0; i < 31; ++i) kana += "\xE6\x99\x82";  // 時: 62 bytes of CP932
    r.szTip = CutTipToCp932(kana + "\xE6\x99\x82");
    NOTIFYICONDATAW d = MakeNotifyIconData(r);
    EXPECT_EQ(d.cbSize, NOTIFYICONDATAW_V1_SIZE);
    EXPECT_EQ(d.hWnd, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(d.uID, 1u);
    EXPECT_EQ(d.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(d.uCallbackMessage, 0x465u);
    EXPECT_EQ(d.hIcon, reinterpret_cast<HICON>(0x5678));
    EXPECT_EQ(std::wstring(d.szTip), std::wstring(31, L'\u6642'));

    // Within the 63 bytes of CP932 that the tip holds.
    char bytes[128];
    int n = ::WideCharToMultiByte(932, 0, d.szTip, -1, bytes, sizeof bytes, nullptr, nullptr);
    EXPECT_EQ(n, 63);  // 62 bytes and the zero

    r.szTip.clear();
    EXPECT_EQ(MakeNotifyIconData(r).szTip[0], L'\0');
}

TEST(TrayProgramUnit, TheProgramsUnitWorksOnTheRealShell) {
    UniqueWindow owner = MakeOwner();
    Tray tray(owner.get(), TaskTrayUnit());
    int presses = 0;
    tray.OnMouseDown = [&](Tray&, Tray::TMouseButton, Tray::TShiftState, int, int) { ++presses; };
    HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
    tray.SetIcon(3, icon, "Vesperdial");
    ::PostMessageW(TaskTrayPlatform().CallbackWindowHandle(), WM_TASKTRAY, tray.IconID(), WM_LBUTTONDOWN);
    Pump();
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace vesper::win
