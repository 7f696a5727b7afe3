// Ending the program from inside a nested loop: the main form's close is
// asked from a message that another thread sends while the main loop, a
// modal form, a message box or the colour dialog waits in its own loop (as
// the shell sends the tray icon's message), and the handler then runs the
// application's pump (as the tray component does). Every loop must end at
// once, nothing may stay on the screen and the close query runs once.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/wine_test_thread.h"
#include "tests/support/wine_windows.h"
#include "win32/Application.h"
#include "win32/ColorDialog.h"
#include "win32/ErrorReport.h"
#include "win32/Form.h"

namespace vesper::win {
namespace {

constexpr UINT kOpen = WM_APP + 1;    // posted: opens the nested loop
constexpr UINT kExit = WM_APP + 2;    // sent from the other thread: the exit command
constexpr UINT kRescue = WM_APP + 3;  // posted by the watchdog: wakes a stuck loop

class MainForm final : public Form {
public:
    MainForm() {
        SetCaption(L"Quit test");
        SetClientSize(120, 60);
    }
    int closeQueries = 0;

protected:
    void FormCloseQuery(bool&) override { ++closeQueries; }
};

class ModalForm final : public Form {
public:
    ModalForm() {
        SetCaption(L"Modal");
        SetClientSize(120, 60);
    }
};

// The windows of this thread that are on the screen.
std::vector<HWND> VisibleWindows(DWORD thread) {
    std::vector<HWND> found;
    ::EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM lp) {
            if (::IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool DialogOpen(DWORD thread) {
    for (HWND hwnd : VisibleWindows(thread)) {
        wchar_t name[16];
        if (::GetClassNameW(hwnd, name, 16) && std::wstring(name) == L"#32770") return true;
    }
    return false;
}

enum class Nested { None, ModalForm, MessageBox, ColorDialog };

struct Case {
    const char* name;
    Nested nested;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class AppQuitTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { DiscardQueuedMessages(); }
};

TEST_P(AppQuitTest, AnExitFromASentMessageEndsEveryLoopAtOnce) {
    const Case& c = GetParam();
    auto app = std::make_unique<Application>();
    app->Initialize();
    app->SetTitle(L"Vesperdial");
    MainForm* main = nullptr;
    ModalForm* modal = nullptr;
    app->CreateForm(main);
    app->CreateForm(modal);
    const DWORD thread = ::GetCurrentThreadId();
    HWND mainHwnd = main->Handle();
    HWND modalHwnd = modal->Handle();

    std::atomic<bool> nestedOpen{false}, loopEnded{false}, rescued{false};
    int modalResult = -1;
    bool colourChosen = true;
    bool boxReturned = false;
    main->SetMessageHandler(kOpen, [&](WPARAM, LPARAM) -> std::optional<LRESULT> {
        nestedOpen = c.nested == Nested::None;
        switch (c.nested) {
            case Nested::None:
                break;
            case Nested::ModalForm:
                modalResult = modal->ShowModal();
                break;
            case Nested::MessageBox:
                ShowMessage(L"open while the program ends");
                boxReturned = true;
                break;
            case Nested::ColorDialog: {
                ColorDialog dialog;
                colourChosen = dialog.Execute(mainHwnd);
                break;
            }
        }
        return 0;
    });
    // The exit command, then the pump, as a tray icon's menu runs them.
    main->SetMessageHandler(kExit, [&](WPARAM, LPARAM) -> std::optional<LRESULT> {
        main->Close();
        app->ProcessMessages();
        return 0;
    });
    main->SetMessageHandler(kRescue, [&](WPARAM, LPARAM) -> std::optional<LRESULT> { return 0; });

    check::TestThread shell([&] {
        // Waits for the nested loop to be open, sends the exit, then gives
        // the program a generous while to end before waking it by force
        // (only a loop that missed the end needs that).
        auto open = [&] {
            switch (c.nested) {
                case Nested::None:
                    return nestedOpen.load();
                case Nested::ModalForm:
                    return ::IsWindowVisible(modalHwnd) != FALSE;
                default:
                    return DialogOpen(thread);
            }
        };
        for (int i = 0; i < 1000 && !open() && !loopEnded; ++i) ::Sleep(10);
        // Let the first paints run: the exit must come to a loop that has
        // nothing else to do, as when a user picks it from the tray.
        ::Sleep(500);
        ::SendMessageW(mainHwnd, kExit, 0, 0);
        // Wine without a window manager may take 2 s to hide each window.
        for (int i = 0; i < 3000 && !loopEnded; ++i) ::Sleep(10);
        while (!loopEnded) {
            rescued = true;
            for (HWND hwnd : VisibleWindows(thread))
                if (hwnd != mainHwnd) ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            ::PostMessageW(mainHwnd, kRescue, 0, 0);
            ::Sleep(200);
        }
    });
    ::PostMessageW(mainHwnd, kOpen, 0, 0);
    app->Run();
    std::vector<HWND> left = VisibleWindows(thread);
    std::erase(left, mainHwnd);  // destroyed with the forms, after the loop
    loopEnded = true;
    shell.join();

    EXPECT_FALSE(rescued) << c.name << ": a loop kept waiting after the exit";
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(main->closeQueries, 1) << c.name;
    EXPECT_TRUE(left.empty()) << c.name << ": " << left.size() << " window(s) left on the screen";
    switch (c.nested) {
        case Nested::ModalForm:
            EXPECT_EQ(modalResult, mrCancel);
            break;
        case Nested::MessageBox:
            EXPECT_TRUE(boxReturned);
            break;
        case Nested::ColorDialog:
            EXPECT_FALSE(colourChosen) << "a colour never confirmed is no choice";
            break;
        case Nested::None:
            break;
    }
    app->DestroyForms();
}

INSTANTIATE_TEST_SUITE_P(Loops, AppQuitTest,
                         ::testing::Values(Case{"main loop", Nested::None},
                                           Case{"modal form", Nested::ModalForm},
                                           Case{"message box", Nested::MessageBox},
                                           Case{"colour dialog", Nested::ColorDialog}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             switch (info.param.nested) {
                                 case Nested::None:
                                     return std::string("MainLoop");
                                 case Nested::ModalForm:
                                     return std::string("ModalForm");
                                 case Nested::MessageBox:
                                     return std::string("MessageBox");
                                 case Nested::ColorDialog:
                                     return std::string("ColorDialog");
                             }
                             return std::string();
                         });

class AppEndingTest : public ApplicationTest {};

TEST_F(AppEndingTest, ANestedPumpPassesTheQuitOnWithItsCode) {
    ::PostQuitMessage(5);
    // A pump run inside a dispatched message is nested in the loop outside.
    Form form;
    form.SetMessageHandler(WM_APP, [&](WPARAM, LPARAM) -> std::optional<LRESULT> {
        app->ProcessMessages();
        return 0;
    });
    ::PostMessageW(form.Handle(), WM_APP, 0, 0);
    app->HandleMessage();  // dispatches WM_APP; the pump inside meets the quit
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(app->ExitCode(), 5);
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "the quit is left for the loop around the pump";
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(AppEndingTest, NothingModalOpensOnceTheProgramIsEnding) {
    MessageBoxRecorder recorder;
    int runnerCalls = 0;
    ColorDialog::Runner previousRunner = ColorDialog::SetRunner([&](HWND, COLORREF&) {
        ++runnerCalls;
        return true;
    });
    ModalForm* modal = nullptr;
    app->CreateForm(modal);
    app->Terminate(2);
    app->ProcessMessages();
    ASSERT_TRUE(app->Terminated());
    EXPECT_EQ(app->ExitCode(), 2);

    EXPECT_EQ(modal->ShowModal(), mrCancel);
    EXPECT_FALSE(modal->Visible());
    ShowMessage(L"too late");
    EXPECT_TRUE(recorder.boxes.empty());
    ColorDialog dialog;
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_EQ(runnerCalls, 0);

    ColorDialog::SetRunner(previousRunner);
}

}  // namespace
}  // namespace vesper::win
