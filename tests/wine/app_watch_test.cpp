// A handle the GUI thread's own loops wait for together with the messages
// (Application::WatchHandle): its handler runs on that thread when it is
// signalled, in the main loop and in a modal form's loop, while posted and
// sent messages keep flowing; a watch ended leaves the handle alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "tests/support/wine_test_thread.h"
#include "tests/support/wine_windows.h"
#include "win32/Application.h"
#include "win32/Form.h"

namespace vesper::win {
namespace {

using check::TestThread;

class ModalForm final : public Form {
public:
    ModalForm() {
        SetCaption(L"Modal");
        SetClientSize(120, 60);
    }
};

class AppWatchTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        event_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_TRUE(event_);
    }
    void TearDown() override {
        app->WatchHandle(event_, nullptr);
        ::CloseHandle(event_);
        ApplicationTest::TearDown();
    }
    // Sets the event from another thread after `delay` ms.
    TestThread SetLater(DWORD delay) {
        return TestThread([this, delay] {
            ::Sleep(delay);
            ::SetEvent(event_);
        });
    }
    HANDLE event_ = nullptr;
};

TEST_F(AppWatchTest, ASignalRunsItsHandlerOnTheGuiThread) {
    int runs = 0;
    DWORD ranOn = 0;
    app->WatchHandle(event_, [&] {
        ++runs;
        ranOn = ::GetCurrentThreadId();
    });
    TestThread setter = SetLater(100);
    app->HandleMessage();  // waits until the event comes
    setter.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, ::GetCurrentThreadId());
    EXPECT_EQ(::WaitForSingleObject(event_, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the wait took the signal";
}

TEST_F(AppWatchTest, MessagesFlowWhileAHandleIsWatched) {
    int runs = 0;
    app->WatchHandle(event_, [&] { ++runs; });
    Form form;
    int posted = 0, sent = 0;
    form.SetMessageHandler(WM_APP, [&](WPARAM, LPARAM) -> std::optional<LRESULT> {
        ++posted;
        return 0;
    });
    form.SetMessageHandler(WM_APP + 1, [&](WPARAM, LPARAM) -> std::optional<LRESULT> {
        ++sent;
        return 0;
    });
    // A posted message and a signal both waiting: both are handled, one
    // per turn of the loop.
    ::PostMessageW(form.Handle(), WM_APP, 0, 0);
    ::SetEvent(event_);
    app->HandleMessage();
    app->HandleMessage();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(runs, 1);
    // A message sent from another thread while the loop waits is handled
    // within the wait; the loop goes on waiting until the signal.
    const HWND target = form.Handle();
    TestThread sender([&] {
        ::Sleep(50);
        ::SendMessageW(target, WM_APP + 1, 0, 0);
        ::Sleep(50);
        ::SetEvent(event_);
    });
    app->HandleMessage();
    sender.join();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(runs, 2);
}

TEST_F(AppWatchTest, AModalFormsLoopWaitsForTheHandleToo) {
    ModalForm* modal = nullptr;
    app->CreateForm(modal);
    int runs = 0;
    app->WatchHandle(event_, [&] {
        ++runs;
        modal->Close();
    });
    TestThread setter = SetLater(200);
    EXPECT_EQ(modal->ShowModal(), mrCancel) << "closed by the handler";
    setter.join();
    EXPECT_EQ(runs, 1);
}

TEST_F(AppWatchTest, AnEndedWatchLeavesTheHandleAlone) {
    int runs = 0;
    app->WatchHandle(event_, [&] { ++runs; });
    app->WatchHandle(event_, nullptr);
    Form form;
    int posted = 0;
    form.SetMessageHandler(WM_APP, [&](WPARAM, LPARAM) -> std::optional<LRESULT> {
        ++posted;
        return 0;
    });
    ::SetEvent(event_);
    ::PostMessageW(form.Handle(), WM_APP, 0, 0);
    app->HandleMessage();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(::WaitForSingleObject(event_, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "still signalled";
}

TEST_F(AppWatchTest, AHandlerMayEndItsOwnWatch) {
    int runs = 0;
    app->WatchHandle(event_, [&] {
        ++runs;
        app->WatchHandle(event_, nullptr);
    });
    ::SetEvent(event_);
    app->HandleMessage();
    ::SetEvent(event_);
    ::PostQuitMessage(0);
    app->HandleMessage();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(app->Terminated());
}

}  // namespace
}  // namespace vesper::win
