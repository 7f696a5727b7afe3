// The clock out of sight, in-process under Wine: hidden from its menu, the
// session locked, the display off. The frame timer stops (no WM_TIMER comes
// any more) and, back in sight, the face shows the current time at once, as
// a fresh start would draw it, and the timer runs again. The session and
// power messages are sent to the window as Windows sends them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clockface/Frame.h"
#include "mainwindow/formmein.h"
#include "tests/support/wine_program_forms.h"
#include "tests/support/wine_windows.h"
#include "win32/ColorDialog.h"
#include "win32/ErrorReport.h"
#include "win32/GdiCanvas.h"

namespace vesper::win {
namespace {

class SetClock final : public WallClock {
public:
    LocalDateTime now{2026, 12, 5, 10, 15, 30, 0};
    LocalDateTime Now() override { return now; }
};

// GUID_CONSOLE_DISPLAY_STATE and GUID_ACDC_POWER_SOURCE.
constexpr GUID kDisplayState = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
constexpr GUID kPowerSource = {0x5D3E9A59, 0xE9D5, 0x4B00, {0xA6, 0xBD, 0xFF, 0x34, 0xFF, 0x51, 0x65, 0x48}};

class SightTest : public ProgramFormsTest {
protected:
    void SetUp() override {
        StartProgram(L"vesper_window_sight", clock, Forms::ClockOnly);
        DispatchQueued();  // the rest of the start, which asks for the notifications
        main->Show();
        // A running clock some tenths into its second.
        main->State.LastSecond = -999;
        for (int i = 0; i < 4; ++i) {
            clock.now.millisecond = 100 * i;
            main->tmrjikanTimer();
        }
        clock.now.millisecond = 0;
        ASSERT_EQ(main->State.TenthCount, 3);
    }
    LRESULT Session(WPARAM event) { return ::SendMessageW(main->Handle(), WM_WTSSESSION_CHANGE, event, 1); }
    LRESULT Power(const GUID& setting, DWORD value) {
        // POWERBROADCAST_SETTING with its DWORD of data, as Windows lays it out.
        alignas(POWERBROADCAST_SETTING) unsigned char buffer[sizeof(GUID) + 2 * sizeof(DWORD)] = {};
        auto* data = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
        data->PowerSetting = setting;
        data->DataLength = sizeof(DWORD);
        std::memcpy(data->Data, &value, sizeof value);
        return ::SendMessageW(main->Handle(), WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                              reinterpret_cast<LPARAM>(buffer));
    }
    LRESULT Display(DWORD state) { return Power(kDisplayState, state); }

    // The clock went out of sight half a second into 10:15:30: back in the
    // same second of a later minute, the old tenths carried on would show.
    void HalfASecondIn() {
        main->State.LastSecond = 30;
        main->State.TenthCount = 5;
    }

    // The show/hide item chosen from the clock's own menu with its access
    // key. The frames after it are the test's own: a tick of the real timer
    // meanwhile is dropped, not drawn.
    void MenuShowHide() {
        MenuDriver::Arm({'H'});
        main->PopupMenu1->Popup(300, 300);
        ASSERT_TRUE(MenuDriver::sight.seen);
        DispatchQueued(main->tmrjikan.Handle());
    }

    // Whether a tick of the frame timer arrives within about a third of a
    // second (three intervals).
    bool TimerTicks() {
        MSG msg;
        for (int i = 0; i < 35; ++i) {
            if (::PeekMessageW(&msg, main->tmrjikan.Handle(), WM_TIMER, WM_TIMER, PM_REMOVE)) return true;
            ::Sleep(10);
        }
        return false;
    }

    // Image1 holds exactly what a freshly started clock draws at clock.now.
    ::testing::AssertionResult ShowsAFreshFrame() {
        const ClockState& s = main->State;
        ClockState fresh;
        fresh.SecOffset = s.SecOffset;
        fresh.MinOffset = s.MinOffset;
        fresh.HourOffset = s.HourOffset;
        fresh.HandColor = s.HandColor;
        fresh.FaceColor = s.FaceColor;
        fresh.OffsetDateColor = s.OffsetDateColor;
        fresh.KeyColor = s.KeyColor;
        fresh.FaceRect = s.FaceRect;
        fresh.DialCenter = s.DialCenter;
        fresh.MonitorDpi = s.MonitorDpi;
        fresh.FaceSize = s.FaceSize;
        fresh.Layout = s.Layout;
        fresh.TenthStep = 1;
        fresh.LastSecond = -999;
        auto bitmap = std::make_unique<GdiBitmap>(s.FaceRect.Width(), s.FaceRect.Height());
        GdiBitmap& picture = *bitmap;
        fresh.FaceBitmap = std::move(bitmap);
        if (!DrawFrame(fresh, clock)) return ::testing::AssertionFailure() << "no reference frame";
        if (!main->Image1.HasPicture()) return ::testing::AssertionFailure() << "no picture";
        int differ = 0;
        for (int y = 0; y < main->Image1.Height(); ++y)
            for (int x = 0; x < main->Image1.Width(); ++x)
                differ += main->Image1.Pixel(x, y) != picture.Pixel(x, y);
        if (differ) return ::testing::AssertionFailure() << differ << " pixels differ from a fresh frame";
        return ::testing::AssertionSuccess();
    }

    SetClock clock;
};

// The same second of a later minute: a face still showing the old picture,
// or the old tenths carried on, differs from a fresh frame.
const LocalDateTime kLater{2026, 12, 5, 10, 21, 30, 0};

TEST_F(SightTest, OutOfSightTheTimerStopsAndBackInSightTheCurrentTimeShowsAtOnce) {
    struct Way {
        const char* what;
        std::function<void()> leave, back;
    };
    const Way ways[] = {
        {"the session locked and unlocked", [&] { EXPECT_EQ(Session(WTS_SESSION_LOCK), 0); },
         [&] { EXPECT_EQ(Session(WTS_SESSION_UNLOCK), 0); }},
        {"the display off and on", [&] { EXPECT_EQ(Display(0), TRUE); },
         [&] { EXPECT_EQ(Display(1), TRUE); }},
        {"the display off, then dimmed", [&] { Display(0); }, [&] { Display(2); }},
        {"hidden and shown from the menu", [&] { MenuShowHide(); }, [&] { MenuShowHide(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        clock.now = LocalDateTime{2026, 12, 5, 10, 15, 30, 0};
        for (int i = 0; i < 3; ++i) main->tmrjikanTimer();
        ASSERT_TRUE(TimerTicks());

        way.leave();
        EXPECT_FALSE(main->tmrjikan.Enabled());
        EXPECT_FALSE(TimerTicks());
        HalfASecondIn();

        clock.now = kLater;
        way.back();
        // No message has run since: the frame was drawn by the change itself.
        EXPECT_TRUE(ShowsAFreshFrame());
        EXPECT_TRUE(main->Visible());
        EXPECT_TRUE(main->tmrjikan.Enabled());
        EXPECT_TRUE(TimerTicks());
    }
}

TEST_F(SightTest, WhatLeavesTheClockInSightKeepsItTicking) {
    struct Message {
        const char* what;
        std::function<void()> send;
    };
    const Message messages[] = {
        {"a dimmed display", [&] { Display(2); }},
        {"the display on", [&] { Display(1); }},
        {"an unlock without a lock", [&] { Session(WTS_SESSION_UNLOCK); }},
        {"another session event", [&] { Session(WTS_CONSOLE_DISCONNECT); }},
        {"another power setting with the value of a display off", [&] { Power(kPowerSource, 0); }},
        {"a resume from sleep",
         [&] { ::SendMessageW(main->Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0); }},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(m.what);
        m.send();
        EXPECT_TRUE(main->tmrjikan.Enabled());
        EXPECT_TRUE(TimerTicks());
    }
}

TEST_F(SightTest, HiddenThenLockedAndUnlockedStaysHiddenAndStill) {
    MenuShowHide();
    ASSERT_FALSE(main->Visible());
    Session(WTS_SESSION_LOCK);
    Display(0);
    Display(1);
    Session(WTS_SESSION_UNLOCK);
    EXPECT_FALSE(main->Visible());
    EXPECT_FALSE(main->tmrjikan.Enabled());
    EXPECT_FALSE(TimerTicks());

    // The colour command still draws its one frame while hidden, and only that.
    ColorDialog::SetRunner([](HWND, COLORREF& rgb) {
        rgb = RGB(0, 0, 128);
        return true;
    });
    const std::int32_t lastSecond = (main->State.LastSecond = -999);
    main->popColorClick();
    EXPECT_NE(main->State.LastSecond, lastSecond);
    EXPECT_FALSE(main->tmrjikan.Enabled());

    HalfASecondIn();
    clock.now = kLater;
    MenuShowHide();
    EXPECT_TRUE(main->Visible());
    EXPECT_TRUE(ShowsAFreshFrame());
    EXPECT_TRUE(TimerTicks());
}

TEST_F(SightTest, LockedAndHiddenComesBackOnlyWhenShownAfterTheUnlock) {
    Session(WTS_SESSION_LOCK);
    MenuShowHide();  // a tray menu cannot open on a locked session, but nothing may break if it does
    ASSERT_FALSE(main->Visible());
    Session(WTS_SESSION_UNLOCK);
    EXPECT_FALSE(main->tmrjikan.Enabled());
    EXPECT_FALSE(main->Visible());
    HalfASecondIn();
    clock.now = kLater;
    MenuShowHide();
    EXPECT_TRUE(ShowsAFreshFrame());
    EXPECT_TRUE(main->tmrjikan.Enabled());
}

TEST_F(SightTest, AfterTheCloseQueryNothingStartsTheClockAgain) {
    Session(WTS_SESSION_LOCK);
    ASSERT_TRUE(main->CloseQuery());
    Session(WTS_SESSION_UNLOCK);
    Display(0);
    Display(1);
    EXPECT_FALSE(main->tmrjikan.Enabled());
    EXPECT_EQ(main->State.FaceBitmap, nullptr);
    EXPECT_FALSE(TimerTicks());
}

TEST_F(SightTest, ALogOffCancelledWhileLockedRestartsTheClockAtTheUnlock) {
    Session(WTS_SESSION_LOCK);
    ::SendMessageW(main->Handle(), WM_QUERYENDSESSION, 0, 0);
    ::SendMessageW(main->Handle(), WM_ENDSESSION, FALSE, 0);
    EXPECT_NE(main->State.FaceBitmap, nullptr);
    EXPECT_FALSE(main->tmrjikan.Enabled());
    EXPECT_FALSE(TimerTicks());
    HalfASecondIn();
    clock.now = kLater;
    Session(WTS_SESSION_UNLOCK);
    EXPECT_TRUE(ShowsAFreshFrame());
    EXPECT_TRUE(main->tmrjikan.Enabled());
}

TEST_F(SightTest, EachFrameSetsTheTimerForJustAfterTheNextTenthAndAHiddenClockStaysStill) {
    struct Case {
        int millisecond;
        UINT interval;
    } cases[] = {{0, 102}, {250, 52}, {299, 3}, {999, 3}, {901, 101}};
    for (const Case& c : cases) {
        clock.now.millisecond = c.millisecond;
        main->tmrjikanTimer();
        EXPECT_EQ(main->tmrjikan.Interval(), c.interval) << c.millisecond;
        EXPECT_TRUE(main->tmrjikan.Enabled());
    }
    EXPECT_TRUE(TimerTicks());

    // Hidden, a frame drawn by a command still paces the next one but wakes
    // nothing; back in sight the timer runs from the frame drawn then.
    MenuShowHide();
    ASSERT_FALSE(main->Visible());
    clock.now.millisecond = 440;
    main->tmrjikanTimer();
    EXPECT_FALSE(main->tmrjikan.Enabled());
    EXPECT_FALSE(TimerTicks());
    clock.now.millisecond = 620;
    MenuShowHide();
    EXPECT_TRUE(main->tmrjikan.Enabled());
    EXPECT_EQ(main->tmrjikan.Interval(), 82u);
    EXPECT_EQ(main->State.TenthCount, 6);  // the tenth of the time shown, 0.620 s into its second
    EXPECT_TRUE(TimerTicks());
}

TEST_F(SightTest, SessionEventsAreAskedForThroughTheSystemFoldersWtsapi32) {
    HMODULE wtsapi = ::GetModuleHandleW(L"wtsapi32.dll");
    ASSERT_NE(wtsapi, nullptr);
    wchar_t path[MAX_PATH], system[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(wtsapi, path, MAX_PATH), 0u);
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(::CompareStringOrdinal(path, static_cast<int>(n), system, static_cast<int>(n), TRUE),
              CSTR_EQUAL)
        << "loaded from elsewhere";
}

}  // namespace
}  // namespace vesper::win
