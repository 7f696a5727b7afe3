// The clock's tray tip while the pointer rests on the icon, in-process under
// Wine: the first move over the icon puts the shown time and date before
// the plain tip, as the shell's notification data carries it; the time is
// the clock's now (corrected, hidden clock or not), and a move in the same
// minute tells the shell nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "mainwindow/formmein.h"
#include "tests/support/wine_clock_environment.h"
#include "tests/support/wine_windows.h"
#include "tray/TaskTrayMiniWin.h"

namespace vesper {
namespace {

class SetClock final : public WallClock {
public:
    LocalDateTime Now() override { return now; }
    LocalDateTime now{2026, 12, 5, 10, 10, 30, 0};
};

// The real callback window; the shell's calls recorded as the shell would
// get them.
class RecordingShell final : public TrayPlatform {
public:
    bool NotifyIcon(NotifyCall call, const NotifyIconRecord& record) override {
        calls.push_back(call);
        data.push_back(win::MakeNotifyIconData(record));
        return true;
    }
    TrayPoint CursorPos() override { return shell.CursorPos(); }
    void SetForeground(NativeWindow) override {}
    void ProcessMessages() override { shell.ProcessMessages(); }
    NativeWindow CallbackHandle(NativeWindow owner, TMyCallback& target) override {
        return shell.CallbackHandle(owner, target);
    }

    win::ShellTrayPlatform shell;
    std::vector<NotifyCall> calls;
    std::vector<NOTIFYICONDATAW> data;
};

class TrayTipTest : public check::ClockEnvironmentTest {
protected:
    void SetUp() override {
        PrepareSettingsFolder("tray-tip");
        Tformmein::Env().trayUnit = &unit;
        Tformmein::Env().clock = &clock;
        StartClockWindow();
        win::DispatchQueued();  // the rest of the start: the icon is added
    }
    // The pointer moves over the icon; the tips the shell was sent since.
    std::vector<std::wstring> MoveOverIcon() {
        const std::size_t before = shell.data.size();
        EXPECT_TRUE(::PostMessageW(shell.shell.CallbackWindowHandle(), WM_TASKTRAY, 1, WM_MOUSEMOVE));
        win::DispatchQueued();
        std::vector<std::wstring> tips;
        for (std::size_t i = before; i < shell.data.size(); ++i) {
            EXPECT_EQ(shell.calls[i], NotifyCall::Modify);
            EXPECT_TRUE(shell.data[i].uFlags & NIF_TIP);
            tips.emplace_back(shell.data[i].szTip);
        }
        return tips;
    }

    SetClock clock;
    RecordingShell shell;
    TrayUnit unit{shell};
};

const std::wstring kPlainTip = L"Vesperdial　(C) 2026 Vesperdial開発";

TEST_F(TrayTipTest, AMoveOverTheIconPutsTheTimeAndDateBeforeThePlainTip) {
    ASSERT_FALSE(shell.data.empty()) << "the icon was added";
    EXPECT_EQ(shell.calls.front(), NotifyCall::Add);
    EXPECT_EQ(std::wstring(shell.data.front().szTip), kPlainTip) << "added with the plain tip";

    EXPECT_EQ(MoveOverIcon(), std::vector<std::wstring>{L"10時10分　12月5日(土)\n" + kPlainTip});
    clock.now.second = 59;
    EXPECT_TRUE(MoveOverIcon().empty()) << "the same minute: nothing for the shell";
    clock.now.minute = 11;
    clock.now.second = 0;
    EXPECT_EQ(MoveOverIcon(), std::vector<std::wstring>{L"10時11分　12月5日(土)\n" + kPlainTip});
}

TEST_F(TrayTipTest, TheTipTellsTheCorrectedTimeAlsoOfAHiddenClock) {
    formmein->State.MinOffset = 30;
    formmein->pmHihyojiClick();
    if (formmein->Visible()) formmein->pmHihyojiClick();
    ASSERT_FALSE(formmein->Visible());
    clock.now.hour = 23;
    clock.now.minute = 45;
    clock.now.day = 31;
    clock.now.month = 12;
    // The face's date box shows the PC's day, uncorrected: so does the tip.
    EXPECT_EQ(MoveOverIcon(), std::vector<std::wstring>{L"0時15分　12月31日(木)\n" + kPlainTip});
}

}  // namespace
}  // namespace vesper
