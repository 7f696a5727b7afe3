// The clock window and a dialog at the DPI the test runs at (ctest runs this
// at 96, 120, 144 and 192 through scripts/wine-run's VESPER_DPI), and after
// a WM_DPICHANGED: size, region, face and fonts at the new scale, with no
// drawing object left behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "clockface/DialGeometry.h"
#include "correction/setei.h"
#include "info/Vajon_.h"
#include "mainwindow/formmein.h"
#include "tests/support/clockface_started_state.h"
#include "tests/support/wine_clock_environment.h"
#include "tests/support/wine_dpi.h"
#include "tests/support/wine_windows.h"
#include "texts/Texts.h"
#include "timesync/TimeSync.h"
#include "timesync/TimeSyncWin.h"
#include "win32/Dpi.h"
#include "win32/GdiCanvas.h"
#include "win32/Handles.h"
#include "win32/TextConversion.h"

namespace vesper {
namespace {

using check::AtDpi;
using check::AtDpiTrace;
using win::ClientBounds;
using win::ClientSize;
using win::MenuDriver;

// 7:35:00 keeps every hand clear of the date box.
struct SevenThirtyFive : testing::FixedClock {
    SevenThirtyFive() { now = {2024, 3, 28, 7, 35, 0, 0}; }
};

// Windows telling the window it is now on a monitor of `dpi`, with the
// rectangle it suggests there.
void SendDpiChanged(HWND hwnd, int dpi, RECT suggested) {
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

int FontHeight(HWND hwnd) {
    return win::FontOf(hwnd).lfHeight;
}

// The face's pixels as the window's disc shows them: hand colour on white.
class ClockDpiTest : public check::ClockEnvironmentTest {
protected:
    void SetUp() override {
        PrepareSettingsFolder("dpi");
        Tformmein::Env().clock = &clock;
        StartClockWindow();
    }

    ClockState& State() { return ProgramClockState(); }

    // The window's size, region, face bitmap and image all at dpi and size.
    void ExpectScaledTo(int dpi, int size = 100) {
        SCOPED_TRACE(AtDpiTrace(dpi));
        SCOPED_TRACE("size " + std::to_string(size) + " %");
        Tformmein& clock = *formmein;
        const FaceLayout l = FaceLayoutAt(FaceScale(dpi, size));
        EXPECT_EQ(State().MonitorDpi, dpi);
        EXPECT_EQ(State().FaceSize, size);
        EXPECT_EQ(State().Layout.Scale, l.Scale);
        EXPECT_EQ(clock.Width(), l.WindowSize);
        EXPECT_EQ(clock.Height(), l.WindowSize);
        EXPECT_EQ(clock.Image1.Width(), l.ImageSize);
        RECT panel{};
        ::GetClientRect(clock.Panel1.Handle(), &panel);
        EXPECT_EQ(panel.right, l.ImageSize);
        ASSERT_TRUE(State().FaceBitmap);
        EXPECT_EQ(State().FaceBitmap->Width(), l.FaceRect.Width());
        EXPECT_EQ(State().FaceRect, l.FaceRect);
        EXPECT_EQ(State().DialCenter, l.DialCenter);

        // The region is the scaled disc, where the image's disc lies.
        RECT window{};
        POINT client{0, 0};
        ::GetWindowRect(clock.Handle(), &window);
        ::ClientToScreen(clock.Handle(), &client);
        const int dx = client.x - window.left, dy = client.y - window.top;
        win::UniqueRegion actual(::CreateRectRgn(0, 0, 0, 0));
        ASSERT_EQ(::GetWindowRgn(clock.Handle(), actual.get()), COMPLEXREGION);
        win::UniqueRegion expected(
            ::CreateEllipticRgn(l.Disc.left + dx, l.Disc.top + dy, l.Disc.right + dx, l.Disc.bottom + dy));
        win::UniqueRegion difference(::CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(::CombineRgn(difference.get(), actual.get(), expected.get(), RGN_XOR), NULLREGION);

        // A frame: every tick a full block of the hand colour, the hands'
        // tips where the scaled geometry puts them, in the image.
        clock.tmrjikanTimer();
        ASSERT_TRUE(clock.Image1.HasPicture());
        const DialGeometry g = ComputeDialGeometry({7, 35, 0}, State().TenthCount, l.DialCenter, l);
        for (int i = 0; i < TickCount; ++i) {
            const Point p = g.TickPoints[static_cast<std::size_t>(i)];
            const int n = l.TickSize(i);
            EXPECT_EQ(clock.Image1.Pixel(p.x, p.y), clBlack) << "tick " << i;
            EXPECT_EQ(clock.Image1.Pixel(p.x + n - 1, p.y + n - 1), clBlack) << "tick " << i;
        }
        for (Point p : {g.HourTip, g.MinuteTip, g.SecondTip, g.SecondTail, l.DialCenter})
            EXPECT_EQ(clock.Image1.Pixel(p.x, p.y), clBlack) << p.x << "," << p.y;
        // Inside the disc but clear of everything drawn: the key white.
        EXPECT_EQ(clock.Image1.Pixel(l.Disc.left + l.Disc.Width() / 4, l.DialCenter.y + l.Disc.Height() / 8),
                  0xFFFFFFu);
    }

    void SendDpiChanged(int dpi, const RECT& suggested) {
        vesper::SendDpiChanged(formmein->Handle(), dpi, suggested);
    }

    SevenThirtyFive clock;
};

TEST_F(ClockDpiTest, WindowRegionAndFaceAtTheMonitorsDpi) {
    const int dpi = win::WindowDpi(formmein->Handle());
    EXPECT_EQ(dpi, win::SystemDpi());
    ExpectScaledTo(dpi);
    if (dpi == DesignDpi) {
        // The designed window exactly.
        EXPECT_EQ(formmein->Width(), 125);
        EXPECT_EQ(State().FaceRect, (Rect{0, 0, 210, 210}));
    }
}

TEST_F(ClockDpiTest, DpiChangeRebuildsTheWindowAtTheSuggestedPlaceAndLeavesNothingBehind) {
    Tformmein& clock = *formmein;
    clock.Show();
    const int start = State().MonitorDpi;
    const int other = start == 192 ? 96 : 192;
    clock.tmrjikanTimer();
    const long gdiBefore = win::LiveGdiObjects();

    SendDpiChanged(other, RECT{40, 30, 40 + 7, 30 + 9});  // only the corner counts
    EXPECT_EQ(clock.Left(), 40);
    EXPECT_EQ(clock.Top(), 30);
    ExpectScaledTo(other);

    // And back: the same drawing objects as before the move.
    SendDpiChanged(start, RECT{60, 50, 61, 51});
    EXPECT_EQ(clock.Left(), 60);
    ExpectScaledTo(start);
    EXPECT_EQ(win::LiveGdiObjects(), gdiBefore);
}

// The disc's centre on the screen, doubled (it may lie between pixels).
Point DiscCentre2() {
    const Rect disc = *formmein->DiscOnScreen();
    return {disc.left + disc.right, disc.top + disc.bottom};
}

// The size submenu, by its access keys from the keyboard's menu (at the
// disc's centre): window, region, face and image at the size, the disc's
// centre where it was, and nothing left behind once back at 100 %.
TEST_F(ClockDpiTest, TheSizeFromTheMenuScalesTheClockAboutTheDiscsCentre) {
    Tformmein& clock = *formmein;
    clock.Show();
    clock.SetBounds(300, 200, clock.Width(), clock.Height());
    const int dpi = State().MonitorDpi;
    clock.tmrjikanTimer();
    const long gdiBefore = win::LiveGdiObjects();
    const Point centre = DiscCentre2();
    struct Step {
        WPARAM key;
        int size;
    };
    for (const Step& step : {Step{'2', 200}, Step{'7', 75}, Step{'5', 150}, Step{'1', 100}}) {
        MenuDriver::Arm({'Z', step.key});
        clock.OpenMenuAtDiscCentre();
        ASSERT_TRUE(MenuDriver::sight.seen);
        win::DispatchQueued();
        ExpectScaledTo(dpi, step.size);
        const Point now = DiscCentre2();
        EXPECT_LE(std::abs(now.x - centre.x), 1) << step.size << " %";
        EXPECT_LE(std::abs(now.y - centre.y), 1) << step.size << " %";
        // The menu shows the size in use.
        MenuDriver::Arm({VK_ESCAPE});
        clock.OpenMenuAtDiscCentre();
        ASSERT_EQ(MenuDriver::sight.subItems.size(), 4u);
        const int sizes[] = {75, 100, 150, 200};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(MenuDriver::sight.subItems[i].checked, sizes[i] == step.size) << sizes[i];
    }
    EXPECT_EQ(clock.Left(), 300);
    EXPECT_EQ(clock.Top(), 200);
    EXPECT_EQ(win::LiveGdiObjects(), gdiBefore);
}

// The size is the same crisp drawing the DPI gives: at twice the size the
// face is, pixel for pixel, the face at twice the DPI.
TEST_F(ClockDpiTest, TwiceTheSizeIsTheFaceAtTwiceTheDpi) {
    Tformmein& clock = *formmein;
    clock.Show();
    const int dpi = State().MonitorDpi;
    auto pixels = [&] {
        State().LastSecond = -999;  // the same tenth each time: the second hand too
        clock.tmrjikanTimer();
        std::vector<Color> out;
        const int side = State().Layout.ImageSize;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) out.push_back(clock.Image1.Pixel(x, y));
        return out;
    };
    clock.SetFaceSize(200);
    const std::vector<Color> doubled = pixels();
    clock.SetFaceSize(100);
    SendDpiChanged(dpi * 2, RECT{0, 0, 1, 1});
    ExpectScaledTo(dpi * 2, 100);
    EXPECT_TRUE(pixels() == doubled);
    // A DPI change keeps the chosen size.
    SendDpiChanged(dpi, RECT{0, 0, 1, 1});
    clock.SetFaceSize(150);
    SendDpiChanged(144, RECT{20, 20, 21, 21});
    ExpectScaledTo(144, 150);
}

TEST_F(ClockDpiTest, ASizeChangeAfterTheCloseQueryKeepsTheClockStopped) {
    formmein->CloseQuery();
    ASSERT_FALSE(State().FaceBitmap);
    formmein->SetFaceSize(200);
    EXPECT_FALSE(State().FaceBitmap);
    EXPECT_EQ(formmein->Width(), FaceLayoutAt(FaceScale(State().MonitorDpi, 200)).WindowSize);
}

TEST_F(ClockDpiTest, ADpiChangeAfterTheCloseQueryKeepsTheClockStopped) {
    formmein->CloseQuery();
    ASSERT_FALSE(State().FaceBitmap);
    SendDpiChanged(144, RECT{0, 0, 1, 1});
    EXPECT_FALSE(State().FaceBitmap);
    EXPECT_EQ(formmein->Width(), FaceLayoutAt(FaceScale(144, 100)).WindowSize);
}

TEST_F(ClockDpiTest, PlacementJudgesAndMovesTheDiscTheRegionShows) {
    Tformmein& clock = *formmein;
    clock.Show();
    if (State().MonitorDpi != 192) SendDpiChanged(192, RECT{100, 100, 101, 101});
    // The disc in window coordinates, as the window region cuts it.
    win::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(::GetWindowRgn(clock.Handle(), region.get()), COMPLEXREGION);
    RECT disc{};
    ::GetRgnBox(region.get(), &disc);
    // An elliptic region's box is a pixel short of the rectangle it was made
    // from, at its right and bottom (Wine 8).
    ASSERT_EQ(disc.right - disc.left, FaceLayoutAt(FaceScale(192, 100)).Disc.Width() - 1);
    disc.right += 1;
    disc.bottom += 1;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    auto settle = [&](int left) {
        clock.SetBounds(left, 300, clock.Width(), clock.Height());
        ::SendMessageW(clock.Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    };

    // 60 columns of the disc at the left edge: enough to see and grab.
    const int kept = mi.rcMonitor.left - disc.right + 60;
    settle(kept);
    EXPECT_EQ(clock.Left(), kept);
    EXPECT_EQ(clock.Top(), 300);

    // 29 columns at the right edge: the whole disc comes into the work area.
    settle(mi.rcMonitor.right - disc.left - 29);
    EXPECT_EQ(clock.Left() + disc.right, mi.rcWork.right);
    EXPECT_EQ(clock.Top(), 300);
}

// The program's dialogs on an application of the test's own.
class DialogDpiTest : public win::ApplicationTest {
protected:
    // Makes the correction dialog's window, which takes the DPI the system
    // reports then: a test sets its fakes first.
    HWND OpenCorrectionDialog() {
        setei = std::make_unique<TFormSetei>(state);
        return setei->Handle();
    }
    void TearDown() override {
        setei.reset();
        ApplicationTest::TearDown();
    }

    ClockState state;
    std::unique_ptr<TFormSetei> setei;
};

// The time server's status line at its longest: every kind of message with
// the widest numbers it can carry and a long server name wraps onto the
// label's two lines at a blank, and nothing is cut at its edge.
TEST_F(DialogDpiTest, EveryTimeServerStatusFitsItsTwoLines) {
    HWND hwnd = OpenCorrectionDialog();
    SCOPED_TRACE(AtDpiTrace(win::WindowDpi(hwnd)));
    using namespace timesync;
    const std::string server = "time.windows.com";
    const Ticks s = kTicksPerSecond;
    std::vector<std::string> texts = {QueryingText(), NoServerText(),
                                      std::string(Utf8Text(TextId::NoNetwork))};
    const Measurement answers[] = {
        {-(215'999 * s + 999 * kTicksPerMillisecond), 4'999 * kTicksPerMillisecond, s - 1},
        {s / 2 - 1, 4'999 * kTicksPerMillisecond, s - 1},
        {-9'999 * 86'400 * s - 23 * 3600 * s, 0, 0},
    };
    for (const Measurement& m : answers) {
        for (const char* name : {server.c_str(), "[::1]:65535"}) {
            // The widest time of an answer, and a bound grown for a day.
            texts.push_back(AnswerText({name, m.offset, Uncertainty(m), 23, 59}));
            texts.push_back(AnswerText({name, m.offset, 86'400 * s, 23, 59}));
        }
    }
    for (Failure f : {Failure::NameNotFound, Failure::NoAnswer, Failure::Invalid, Failure::Unsynchronised,
                      Failure::RateLimited, Failure::Refused, Failure::Skipped, Failure::Waiting}) {
        QueryOutcome o;
        o.failures.push_back({server, f, "WXYZ", 86'400'000});
        texts.push_back(OutcomeText(o));
    }
    HWND label = setei->lblJikoku.Handle();
    const LONG_PTR style = ::GetWindowLongPtrW(label, GWL_STYLE);
    EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT) << "a label that wraps, not one cut at its edge";
    EXPECT_TRUE(style & SS_NOPREFIX);
    const RECT bounds = ClientBounds(label);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const win::WindowDc dc(label);
    const HGDIOBJ old =
        ::SelectObject(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.get(), &metrics);
    EXPECT_GE(height, 2 * metrics.tmHeight) << "two lines of the label's font";
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        setei->lblJikoku.SetText(text);
        EXPECT_EQ(setei->TimeSyncStatus(), text);
        // Broken at blanks only, each line within the label, two at most.
        std::wstring shown = win::WindowText(label), rejoined;
        if (shown.find(L"\r\n") != std::wstring::npos && shown.find(L" (") == std::wstring::npos &&
            text.find(" (") != std::string::npos) {
            EXPECT_EQ(shown.substr(shown.find(L"\r\n") + 2, 1), L"(") << "the parenthesised part kept whole";
        }
        int lines = 0;
        for (std::size_t at = 0; at <= shown.size(); ++lines) {
            std::size_t end = shown.find(L"\r\n", at);
            if (end == std::wstring::npos) end = shown.size();
            const std::wstring line = shown.substr(at, end - at);
            RECT r{0, 0, 0, 0};
            ::DrawTextW(dc.get(), line.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            EXPECT_LE(r.right, width) << "line " << lines + 1 << " is cut at the edge";
            rejoined += (rejoined.empty() ? L"" : L" ") + line;
            at = end + 2;
        }
        EXPECT_LE(lines, 2);
        EXPECT_EQ(rejoined, win::Widen(text)) << "broken where a blank was, nothing lost";
    }
    ::SelectObject(dc.get(), old);
}

// Long server names: the label and the dialog grow to every line of the
// status, a name with no blank is broken inside where it must, and nothing
// is cut: the text measured as the label draws it (DT_WORDBREAK at its
// width) fits inside it, and the boxes below stay clear of it.
TEST_F(DialogDpiTest, LongServerNamesAreWrappedNeverCut) {
    HWND hwnd = OpenCorrectionDialog();
    SCOPED_TRACE(AtDpiTrace(win::WindowDpi(hwnd)));
    using namespace timesync;
    const Ticks s = kTicksPerSecond, ms = kTicksPerMillisecond;
    const std::string name38 = "ntp1.internal-time-service.example.com";  // 38 letters
    const std::string name68 = "time-server-for-the-whole-north-east-region.corporate-net.example.jp";
    ASSERT_EQ(name38.size(), 38u);
    ASSERT_EQ(name68.size(), 68u);
    std::vector<std::string> texts;
    for (const std::string& name : {name38, name68, name68 + ":65535"}) {
        texts.push_back(AnswerText({name, 4985 * s + 372 * ms, 601 * ms, 12, 3}));
        texts.push_back(AnswerText({name, 12 * ms, 601 * ms, 12, 3}));
        QueryOutcome o;
        o.failures.push_back({name, Failure::NameNotFound, "", 0});
        texts.push_back(OutcomeText(o));
    }
    HWND label = setei->lblJikoku.Handle();
    const win::WindowDc dc(label);
    const HGDIOBJ old =
        ::SelectObject(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    const auto squeezed = [](std::wstring t) {
        std::erase_if(t, [](wchar_t c) { return c == L' ' || c == L'\r' || c == L'\n'; });
        return t;
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        setei->ShowStatusText(text);
        EXPECT_EQ(setei->TimeSyncStatus(), text);
        const RECT bounds = ClientBounds(label);
        const std::wstring shown = win::WindowText(label);
        RECT r{0, 0, bounds.right - bounds.left, 0};
        ::DrawTextW(dc.get(), shown.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(r.right, bounds.right - bounds.left) << "cut at the edge";
        EXPECT_LE(r.bottom, bounds.bottom - bounds.top) << "lines below the label";
        EXPECT_EQ(squeezed(shown), squeezed(win::Widen(text))) << "nothing lost";
        RECT client{};
        ::GetClientRect(hwnd, &client);
        EXPECT_LE(bounds.bottom, ClientBounds(setei->cbJikoku.Handle()).top) << "the box below overlaps";
        EXPECT_LE(ClientBounds(setei->cbZengamen.Handle()).bottom, client.bottom) << "the last box is cut";
    }
    ::SelectObject(dc.get(), old);
    // A short status again: back to the designed two lines.
    setei->ShowStatusText(QueryingText());
    EXPECT_EQ(ClientSize(hwnd).cy, AtDpi(259, win::WindowDpi(hwnd)));
}

TEST_F(DialogDpiTest, CorrectionDialogIsLaidOutAtItsDpiAndAgainAfterAChange) {
    HWND hwnd = OpenCorrectionDialog();
    const int dpi = win::WindowDpi(hwnd);
    auto expectAt = [&](int at) {
        SCOPED_TRACE(AtDpiTrace(at));
        EXPECT_EQ(setei->Dpi(), at);
        EXPECT_EQ(ClientSize(hwnd).cx, AtDpi(287, at));
        EXPECT_EQ(ClientSize(hwnd).cy, AtDpi(259, at));
        const RECT edit = ClientBounds(setei->Edit2.Handle());
        EXPECT_EQ(edit.left, AtDpi(54, at));
        EXPECT_EQ(edit.top, AtDpi(49, at));
        EXPECT_EQ(edit.right - edit.left, AtDpi(41, at));
        const RECT button = ClientBounds(setei->BitBtn3.Handle());
        EXPECT_EQ(button.left, AtDpi(158, at));
        EXPECT_EQ(button.bottom - button.top, AtDpi(25, at));
        EXPECT_EQ(FontHeight(setei->Label1.Handle()), -AtDpi(12, at));
        // The labels fit their text and stay clear of the edits beside them.
        const RECT label = ClientBounds(setei->Label2.Handle());
        EXPECT_LE(label.right, edit.left);
        EXPECT_GE(label.bottom - label.top, AtDpi(12, at));
    };
    expectAt(dpi);
    const int other = dpi == 192 ? 120 : 192;
    const RECT suggested{100, 80, 100 + AtDpi(300, other), 80 + AtDpi(170, other)};
    SendDpiChanged(hwnd, other, suggested);
    expectAt(other);
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 80);
    SendDpiChanged(hwnd, dpi, suggested);
    expectAt(dpi);
}

TEST_F(DialogDpiTest, VersionWindowsTextFillsItAfterAChange) {
    auto form = std::make_unique<TFormvajon>();
    HWND hwnd = form->Handle();
    const int dpi = win::WindowDpi(hwnd);
    const int other = dpi == 192 ? 144 : 192;
    SendDpiChanged(hwnd, other, RECT{10, 10, 20, 20});
    const SIZE client = ClientSize(hwnd);
    EXPECT_EQ(client.cx, AtDpi(534, other));
    EXPECT_EQ(client.cy, AtDpi(544, other));
    const RECT memo = ClientBounds(form->Memo1.Handle());
    EXPECT_EQ(memo.left, 0);
    EXPECT_EQ(memo.top, 0);
    EXPECT_EQ(memo.right, client.cx);
    EXPECT_EQ(memo.bottom, client.cy);
    EXPECT_EQ(FontHeight(form->Memo1.Handle()), -AtDpi(15, other));
    form.reset();
}

// The system's DPI calls replaced for one test, put back at its end: Wine
// has one DPI for every monitor, and every call.
class FakeDpiCalls {
public:
    FakeDpiCalls() : saved_(win::SystemDpiCalls()) {}
    ~FakeDpiCalls() { win::SystemDpiCalls() = saved_; }
    FakeDpiCalls(const FakeDpiCalls&) = delete;
    FakeDpiCalls& operator=(const FakeDpiCalls&) = delete;
    win::DpiCalls& calls() { return win::SystemDpiCalls(); }

private:
    win::DpiCalls saved_;
};

// A second monitor of another DPI: windows whose left edge lies at x >= 600.
int rightDpi = 0;
UINT WINAPI DpiByPlace(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return static_cast<UINT>(r.left >= 600 ? rightDpi : win::SystemDpi());
}

class ClockStartDpiTest : public check::ClockEnvironmentTest {
protected:
    void SetUp() override {
        PrepareSettingsFolder("startdpi");
        Tformmein::Env().clock = &clock;
        rightDpi = win::SystemDpi() == 192 ? 144 : 192;
        fake.calls().getDpiForWindow = &DpiByPlace;
    }
    SevenThirtyFive clock;
    FakeDpiCalls fake;
};

TEST_F(ClockStartDpiTest, AClockStoredOnAMonitorOfAnotherDpiTakesThatMonitorsDpiAtStart) {
    struct Case {
        int left;
        int dpi;
    } cases[] = {{100, win::SystemDpi()}, {700, rightDpi}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored at left " + std::to_string(c.left));
        std::ofstream(ini, std::ios::binary) << "[mainform]\r\ntop=120\r\nleft=" << c.left << "\r\n";
        StartClockWindow();
        const FaceLayout l = FaceLayoutAt(FaceScale(c.dpi, 100));
        EXPECT_EQ(ProgramClockState().MonitorDpi, c.dpi);
        EXPECT_EQ(formmein->Left(), c.left);
        EXPECT_EQ(formmein->Top(), 120);
        EXPECT_EQ(formmein->Width(), l.WindowSize);
        EXPECT_EQ(formmein->Image1.Width(), l.ImageSize);
        ASSERT_TRUE(ProgramClockState().FaceBitmap);
        EXPECT_EQ(ProgramClockState().FaceBitmap->Width(), l.FaceRect.Width());
        win::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
        ASSERT_EQ(::GetWindowRgn(formmein->Handle(), region.get()), COMPLEXREGION);
        RECT disc{};
        ::GetRgnBox(region.get(), &disc);
        EXPECT_EQ(disc.right - disc.left + 1, l.Disc.Width());  // Wine's box is a pixel short
        EndApplication();
    }
}

UINT WINAPI NoWindowDpi(HWND) {
    return 0;
}
UINT WINAPI WindowDpi168(HWND) {
    return 168;
}
HRESULT MonitorDpi120(HMONITOR, UINT* x, UINT* y) {
    *x = *y = 120;
    return S_OK;
}
HRESULT MonitorDpiFails(HMONITOR, UINT*, UINT*) {
    return E_INVALIDARG;
}

// The dialogs' tests with the system's DPI calls faked.
class DpiCallsTest : public DialogDpiTest {
protected:
    FakeDpiCalls fake;
};

TEST_F(DpiCallsTest, AWindowsDpiComesFromTheWindowElseItsMonitorElseTheScreen) {
    HWND hwnd = app->Handle();
    struct Case {
        const char* what;
        win::DpiCalls::GetDpiForWindowFn forWindow;
        win::DpiCalls::MonitorDpiFn forMonitor;
        int dpi;
    } cases[] = {
        {"the window's", &WindowDpi168, &MonitorDpi120, 168},
        {"a window the system does not know", &NoWindowDpi, &MonitorDpi120, win::SystemDpi()},
        {"before Windows 10 1607: the monitor's", nullptr, &MonitorDpi120, 120},
        {"the monitor's refused", nullptr, &MonitorDpiFails, win::SystemDpi()},
        {"neither call", nullptr, nullptr, win::SystemDpi()},
    };
    for (const Case& c : cases) {
        fake.calls().getDpiForWindow = c.forWindow;
        fake.calls().monitorDpi = c.forMonitor;
        EXPECT_EQ(win::WindowDpi(hwnd), c.dpi) << c.what;
    }
}

// A frame of dpi / 8 pixels on each side, whatever the styles: not the
// system's, so that its use shows.
UINT adjustedAt = 0;
BOOL WINAPI FrameByDpi(LPRECT r, DWORD, BOOL, DWORD, UINT dpi) {
    adjustedAt = dpi;
    const int frame = static_cast<int>(dpi) / 8;
    ::InflateRect(r, frame, frame);
    return TRUE;
}
BOOL WINAPI AdjustFails(LPRECT r, DWORD, BOOL, DWORD, UINT) {
    ::InflateRect(r, 1000, 1000);  // what it leaves must not count
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

TEST_F(DpiCallsTest, AWindowsSizeFromItsClientSizeHasTheFrameAtItsDpi) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    RECT system{0, 0, 200, 100};
    ::AdjustWindowRectEx(&system, style, FALSE, ex);
    const SIZE atSystem{system.right - system.left, system.bottom - system.top};

    fake.calls().adjustWindowRectExForDpi = &FrameByDpi;
    SIZE s = win::WindowSizeForClient(200, 100, style, ex, 144);
    EXPECT_EQ(adjustedAt, 144u);
    EXPECT_EQ(s.cx, 200 + 2 * 18);
    EXPECT_EQ(s.cy, 100 + 2 * 18);

    for (win::DpiCalls::AdjustForDpiFn adjust :
         {&AdjustFails, static_cast<win::DpiCalls::AdjustForDpiFn>(nullptr)}) {
        fake.calls().adjustWindowRectExForDpi = adjust;
        s = win::WindowSizeForClient(200, 100, style, ex, 144);
        EXPECT_EQ(s.cx, atSystem.cx);
        EXPECT_EQ(s.cy, atSystem.cy);
    }
}

// The window's DPI as Windows reports it once WM_DPICHANGED comes.
int windowDpiNow = 0;
UINT WINAPI WindowDpiNow(HWND) {
    return static_cast<UINT>(windowDpiNow);
}

TEST_F(DpiCallsTest, ADialogMovedToAnotherDpiTakesTheFrameOfThatDpi) {
    fake.calls().adjustWindowRectExForDpi = &FrameByDpi;
    windowDpiNow = win::SystemDpi();
    fake.calls().getDpiForWindow = &WindowDpiNow;
    HWND hwnd = OpenCorrectionDialog();
    const int dpi = win::WindowDpi(hwnd);
    const int other = dpi == 192 ? 120 : 192;
    windowDpiNow = other;
    SendDpiChanged(hwnd, other, RECT{100, 80, 400, 250});
    EXPECT_EQ(adjustedAt, static_cast<UINT>(other));
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    // The designed client size at that DPI with the fake's frame (Wine then
    // draws its own frame inside it).
    EXPECT_EQ(window.right - window.left, AtDpi(287, other) + 2 * (other / 8));
    EXPECT_EQ(window.bottom - window.top, AtDpi(259, other) + 2 * (other / 8));
}

}  // namespace
}  // namespace vesper
