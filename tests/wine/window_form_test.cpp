// The form base as the dialogs use it: dialog border, centring on the first
// showing, hide on close, modal showing, keyboard navigation between child
// controls, and the standard error report.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/wine_windows.h"
#include "win32/Application.h"
#include "win32/ErrorReport.h"
#include "win32/Form.h"
#include "win32/ImageControl.h"
#include "win32/Panel.h"
#include "win32/Timer.h"

namespace vesper::win {
namespace {

// A push button hosted by a form, recording its clicks.
class TestButton final : public ChildControl {
public:
    void Create(HWND parent, const wchar_t* caption, int x) {
        hwnd_.reset(::CreateWindowExW(0, L"BUTTON", caption,
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, 10, 60, 24,
                                      parent, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    }
    HWND Handle() const override { return hwnd_.get(); }
    bool OnCommand(WORD code) override {
        if (code == BN_CLICKED) ++clicks;
        return true;
    }
    int clicks = 0;

private:
    UniqueWindow hwnd_;
};

class TestDialog final : public Form {
public:
    TestDialog() {
        SetCaption(L"Test dialog");
        SetBorderStyle(BorderStyle::Dialog);
        SetPosition(FormPosition::ScreenCenter);
        SetClientSize(200, 80);
    }
    TestButton First, Second;
    int shows = 0;
    bool refuseClose = false;

protected:
    void CreateChildren() override {
        First.Create(Handle(), L"&First", 10);
        Second.Create(Handle(), L"&Go", 90);
        RegisterControl(First);
        RegisterControl(Second);
    }
    void FormShow() override { ++shows; }
    void FormCloseQuery(bool& canClose) override { canClose = !refuseClose; }
};

class FormBaseTest : public ApplicationTest {
protected:
    void SetUp() override {
        previous_ = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        ApplicationTest::SetUp();
    }
    void TearDown() override {
        ApplicationTest::TearDown();
        SetMessageBoxHook(previous_);
    }

    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxHook previous_;
};

TEST_F(FormBaseTest, DialogBorderGivesCaptionWithCloseButtonOwnedByTheApplication) {
    TestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    HWND hwnd = dialog->Handle();
    LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(ex & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE), WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE);
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), app->Handle());
    RECT client{};
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, dialog->Scale(200));
    EXPECT_EQ(client.bottom, dialog->Scale(80));
    EXPECT_EQ(app->MainForm(), dialog);
}

TEST_F(FormBaseTest, ScalesDesignedSizesByTheScreenDpiUnlessTurnedOff) {
    TestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    const int dpi = Form::ScreenDpi();
    EXPECT_EQ(dialog->Scale(96), dpi);
    dialog->SetScaled(false);
    EXPECT_EQ(dialog->Scale(96), 96);
}

TEST_F(FormBaseTest, CentresOnFirstShowingOnlyAndHidesOnClose) {
    TestDialog* main = nullptr;
    TestDialog* dialog = nullptr;
    app->CreateForm(main);
    app->CreateForm(dialog);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    // A 48-pixel taskbar at the bottom: the centre is still the whole monitor's.
    RECT work = mi.rcMonitor;
    work.bottom -= 48;
    RECT savedWork{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &savedWork, 0);
    ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0));
    dialog->Show();
    ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &savedWork, 0);
    ASSERT_TRUE(dialog->Visible());
    const RECT& area = mi.rcMonitor;
    EXPECT_NEAR(dialog->Left() + dialog->Width() / 2, (area.left + area.right) / 2, 1);
    EXPECT_NEAR(dialog->Top() + dialog->Height() / 2, (area.top + area.bottom) / 2, 1);
    EXPECT_EQ(dialog->shows, 1);

    ::SendMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_TRUE(::IsWindow(dialog->Handle()));  // hidden, not destroyed

    dialog->SetBounds(40, 50, dialog->Width(), dialog->Height());
    dialog->Show();
    dialog->Show();  // already shown: only comes to the front
    EXPECT_EQ(dialog->Left(), 40);
    EXPECT_EQ(dialog->Top(), 50);
    EXPECT_EQ(dialog->shows, 2);
}

TEST_F(FormBaseTest, MainFormCloseEndsTheProgramUnlessTheQueryRefuses) {
    TestDialog* main = nullptr;
    app->CreateForm(main);
    main->refuseClose = true;
    main->Close();
    app->ProcessMessages();
    EXPECT_FALSE(app->Terminated());
    main->refuseClose = false;
    main->Close();
    app->ProcessMessages();
    EXPECT_TRUE(app->Terminated());
}

TEST_F(FormBaseTest, ShowModalDisablesTheOtherWindowsUntilClosed) {
    TestDialog* main = nullptr;
    TestDialog* dialog = nullptr;
    app->CreateForm(main);
    app->CreateForm(dialog);
    main->Show();
    bool mainEnabledInside = true, dialogVisibleInside = false;
    Timer closer(20, true);
    closer.OnTimer = [&] {
        closer.SetEnabled(false);
        mainEnabledInside = ::IsWindowEnabled(main->Handle()) != FALSE;
        dialogVisibleInside = dialog->Visible() && dialog->IsModal();
        dialog->Close();
    };
    int result = dialog->ShowModal();
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(mainEnabledInside);
    EXPECT_TRUE(dialogVisibleInside);
    EXPECT_TRUE(::IsWindowEnabled(main->Handle()));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(dialog->IsModal());
}

TEST_F(FormBaseTest, TabAndAccessKeysNavigateTheControls) {
    TestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    dialog->Show();
    ::SetFocus(dialog->First.Handle());
    ASSERT_EQ(::GetFocus(), dialog->First.Handle());

    ::PostMessageW(dialog->First.Handle(), WM_KEYDOWN, VK_TAB, 1);
    app->ProcessMessages();
    EXPECT_EQ(::GetFocus(), dialog->Second.Handle());

    // Alt+G presses "&Go" through the dialog manager.
    ::PostMessageW(::GetFocus(), WM_SYSCHAR, 'g', 1 | (1 << 29));
    app->ProcessMessages();
    EXPECT_EQ(dialog->Second.clicks, 1);
    EXPECT_EQ(dialog->First.clicks, 0);
}

TEST_F(FormBaseTest, AnEscapedExceptionIsReportedWithTitleAndFullStopAndTheProgramGoesOn) {
    struct Case {
        const char* message;
        const wchar_t* text;
    } cases[] = {{"boom", L"boom."}, {"already ends.", L"already ends."}, {"書けません", L"書けません."}};
    for (const Case& c : cases) {
        boxes.clear();
        Timer thrower(10, true);
        bool ran = false;
        thrower.OnTimer = [&] {
            thrower.SetEnabled(false);
            ran = true;
            throw std::runtime_error(c.message);
        };
        while (!ran) app->HandleMessage();
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].caption, L"Vesperdial");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
}

TEST_F(FormBaseTest, AnErrorWhileAReportIsOpenDoesNotStackASecondBox) {
    int depth = 0, maxDepth = 0;
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        maxDepth = std::max(maxDepth, ++depth);
        Guarded([] { throw std::runtime_error("again"); });  // as a tick inside the box would
        --depth;
        return IDOK;
    });
    Guarded([] { throw std::runtime_error("first"); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"first.");
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(FormBaseTest, APanelsTooltipTakenDownByItsFormLeavesNoHandleBehind) {
    TestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    ImageControl image(0, 0, 20, 20);
    Panel panel(0, 0, 40, 40, clLime);
    image.SetHint("hint");
    image.SetShowHint(true);
    panel.Add(image);
    panel.Create(dialog->Handle());
    const HWND tooltip = panel.Tooltip();
    ASSERT_TRUE(::IsWindow(tooltip));
    EXPECT_EQ(::GetWindow(tooltip, GW_OWNER), dialog->Handle());
    // The form destroys the windows it owns before its children: the panel
    // must not keep the dead handle to destroy it again later.
    ::DestroyWindow(tooltip);
    EXPECT_EQ(panel.Tooltip(), nullptr);
}

}  // namespace
}  // namespace vesper::win
