#include "mainwindow/formmein.h"

#include <shellapi.h>
#include <windowsx.h>

#include <string>

#include "clockface/DialGeometry.h"
#include "clockface/WindowLayers.h"
#include "mainwindow/FrameLog.h"
#include "mainwindow/FramePace.h"
#include "placement/PlacementWin.h"
#include "settings/IniDocument.h"
#include "texts/Texts.h"
#include "tray/TaskTrayMiniWin.h"
#include "win32/Application.h"
#include "win32/Dpi.h"
#include "win32/ErrorReport.h"
#include "win32/GdiCanvas.h"
#include "win32/RectConversion.h"
#include "win32/SystemClock.h"
#include "win32/Win32Error.h"

namespace vesper {

static_assert(kExToolWindow == WS_EX_TOOLWINDOW && kExLayered == WS_EX_LAYERED &&
              kLayeredColorKey == LWA_COLORKEY && kLayeredAlpha == LWA_ALPHA);

namespace {
// Posted by the creation handler: the message loop is running and has shown
// the window.
constexpr UINT kFinishStartMessage = WM_APP + 1;
// What is in front may have changed; the shell's appbar notices.
constexpr UINT kFullScreenMessage = WM_APP + 2;
constexpr UINT kAppBarMessage = WM_APP + 3;

// Where the client area, and so the face image, starts inside the window.
Point ClientOffset(HWND hwnd) {
    RECT window{};
    POINT client{0, 0};
    ::GetWindowRect(hwnd, &window);
    ::ClientToScreen(hwnd, &client);
    return Point{client.x - window.left, client.y - window.top};
}
}  // namespace

Tformmein* formmein = nullptr;

ClockState& ProgramClockState() {
    static ClockState state;
    return state;
}

Tformmein::Environment& Tformmein::Env() {
    static Environment env;
    return env;
}

// The window's Top and Left as the settings file sees them.
class Tformmein::Position final : public WindowPosition {
public:
    explicit Position(Tformmein& form) : form_(form) {}
    std::int32_t Top() const override { return form_.Top(); }
    std::int32_t Left() const override { return form_.Left(); }
    void SetTop(std::int32_t top) override { form_.SetTop(top); }
    void SetLeft(std::int32_t left) override { form_.SetLeft(left); }

private:
    Tformmein& form_;
};

Tformmein::Tformmein()
    : State(ProgramClockState()),
      Panel1(0, 0, 150, 150, clLime),
      Image1(0, 0, 150, 150),
      tmrjikan(100, true),
      TaskTrayMini1([this] { return static_cast<NativeWindow>(Handle()); },
                    Env().trayUnit ? *Env().trayUnit : win::TaskTrayUnit()),
      position_(std::make_unique<Position>(*this)) {
    SetCaption(std::wstring(WideText(TextId::ClockWindowText)));
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::StayOnTop);
    SetColor(clBtnFace);
    SetPosition(win::FormPosition::Default);
    SetScaled(false);

    Image1.SetShowHint(true);
    Image1.OnMouseDown = [this](win::MouseButton b, win::ShiftState s, int x, int y) {
        Image1MouseDown(b, s, x, y);
    };
    Image1.OnMouseMove = [this](win::ShiftState s, int x, int y) { Image1MouseMove(s, x, y); };
    Panel1.Add(Image1);

    tmrjikan.OnTimer = [this] { tmrjikanTimer(); };
    // The face fills the window: a reader that finds it under the pointer
    // reads the clock.
    Panel1.OnGetObject = [this](WPARAM wp, LPARAM lp) { return accessible_.GetObject(Handle(), wp, lp); };

    if (!Env().clock) systemClock_ = std::make_unique<win::SystemClock>();

    BuildPopupMenu();
    TaskTrayMini1.SetPopupMenuR(PopupMenu1);
    TaskTrayMini1.EnableMouseUp = true;
    TaskTrayMini1.EnableMouseDown = true;
    TaskTrayMini1.EnableMMouseUp = true;
    TaskTrayMini1.EnableMMouseDown = true;
    TaskTrayMini1.OnMouseDown = [this](TTaskTrayMini& sender, TTaskTrayMini::TMouseButton button,
                                       TTaskTrayMini::TShiftState shift, int x,
                                       int y) { TaskTrayMini1MouseDown(sender, button, shift, x, y); };
    // The time and date the face shows (as of the pointer's move, hidden or
    // not) before the plain tip, for those who cannot see the face.
    TaskTrayMini1.TipAtRest = [this] {
        const FrameReading now = ReadNow();
        return TrayTipAt(WordsOf(now.shown, State, now.read.utc), now.read.year, now.read.month,
                         now.read.day);
    };
}

Tformmein::~Tformmein() {
    tmrjikan.OnTimer = nullptr;
    if (formmein == this) formmein = nullptr;
}

void Tformmein::CreateParams(win::CreateParamsData& params) {
    Form::CreateParams(params);
    // No caption, system menu or frame: the window is the disc alone. The
    // dialog border's extended styles stay and give the 3-pixel frame.
    params.Style = WS_POPUP;
    // The layering rule's styles; layered only once the layered-window call
    // is bound (BindLayeredWindows).
    params.ExStyle |= ClockWindowLayers(State.LayerMode, false, State.Alpha).exStyle;
}

void Tformmein::CreateChildren() {
    Panel1.Create(Handle());
}

HICON Tformmein::AppIcon() const {
    win::Application* app = win::Application::Current();
    return app ? app->SmallIcon() : ::LoadIconW(nullptr, IDI_APPLICATION);
}

FilePath Tformmein::SettingsPath() {
    return Env().settingsPath.empty() ? win::RunningSettingsPath() : Env().settingsPath;
}

void Tformmein::waidsinpl() {
    const int size = State.Layout.WindowSize;
    SetSize(size, size);
    win::Check(RegionHeldByWindow.Set(Handle(), DiscRegion(), true), "SetWindowRgn");
}

Rect Tformmein::DiscInWindow() {
    return ClockDiscBounds(State.Layout, ClientOffset(Handle()));
}

win::UniqueRegion Tformmein::DiscRegion() {
    // The same disc the placement keeps on screen.
    const Rect disc = DiscInWindow();
    return win::UniqueRegion(
        win::Check(::CreateEllipticRgn(disc.left, disc.top, disc.right, disc.bottom), "CreateEllipticRgn"));
}

void Tformmein::ScaleFace(int monitorDpi, int faceSize, std::optional<Point> corner) {
    const Rect discBefore = DiscInWindow();
    const Point cornerBefore{Left(), Top()};
    if (!SetFaceScale(State, monitorDpi, faceSize) && !corner) return;
    const FaceLayout& layout = State.Layout;
    Panel1.SetBounds(0, 0, layout.ImageSize, layout.ImageSize);
    Image1.SetBounds(0, 0, layout.ImageSize, layout.ImageSize);
    const Point placed = corner ? *corner : KeepDiscCentre(cornerBefore, discBefore, DiscInWindow());
    SetBounds(placed.x, placed.y, layout.WindowSize, layout.WindowSize);
    RegionHeldByWindow.Set(Handle(), DiscRegion(), true);
    wineShape_.ShapeChanged();
    // A stopped clock (after the close query) stays stopped; a running one
    // shows the new face at once rather than an empty image for a tick. At
    // start the first frame comes with the message loop.
    if (State.FaceBitmap) {
        NewFaceBitmap();
        if (started_) tmrjikanTimer();
    }
}

void Tformmein::ApplyDpi(int dpi, const RECT* suggested) {
    Form::ApplyDpi(dpi, suggested);  // the form's DPI; the clock lays out its face itself
    // The suggested rectangle's corner, at the face's own size: the system's
    // scaled size may be a pixel off the rounded one.
    ScaleFace(dpi, State.FaceSize,
              suggested ? std::optional<Point>(Point{suggested->left, suggested->top}) : std::nullopt);
}

void Tformmein::SetFaceSize(int percent) {
    if (percent == State.FaceSize) return;
    // The disc grows or shrinks about its centre, then is kept on screen as
    // at start.
    ScaleFace(State.MonitorDpi, percent, std::nullopt);
    KeepOnScreen();
}

void Tformmein::BindLayeredWindows() {
    // user32 from the system folder only, never from beside the program.
    win::SystemLibrary user32(L"user32.dll");
    LayeredProc = user32.Find<LayeredWindowProc>(Env().layeredProcName);
    User32Module = LayeredProc ? std::move(user32) : win::SystemLibrary{};
    if (User32Module) {
        HWND hwnd = Handle();
        LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        ::SetWindowLongPtrW(
            hwnd, GWL_EXSTYLE,
            ex | static_cast<LONG_PTR>(ClockWindowLayers(State.LayerMode, true, State.Alpha).exStyle));
    }
}

void Tformmein::toumei(std::int32_t alpha, Color colour) {
    wineShape_.ShapeChanged();
    SetColor(colour);
    COLORREF rgb = win::ColorToRGB(colour);
    if (!User32Module) return;
    const WindowLayers layers = ClockWindowLayers(State.LayerMode, true, alpha);
    LayeredProc(Handle(), rgb, layers.alpha, layers.layeredFlags);
}

void Tformmein::Image1MouseDown(win::MouseButton, win::ShiftState Shift, int X, int Y) {
    // A command chosen from the menu runs once this handler has returned, so
    // it sees this press recorded.
    if ((Shift & win::ssRight) && PopupMenu1) PopupMenu1->Popup(Left() + X, Top() + Y);
    State.DragStart = Point{X, Y};
    State.DragArmed = true;
}

void Tformmein::OpenMenuAtDiscCentre() {
    if (!PopupMenu1) return;
    const Point centre = CentreOf(Offset(DiscInWindow(), {Left(), Top()}));
    PopupMenu1->Popup(centre.x, centre.y);
}

void Tformmein::Image1MouseMove(win::ShiftState Shift, int X, int Y) {
    if (!(Shift & win::ssLeft)) return;
    if (X == State.DragStart.x && Y == State.DragStart.y) return;
    if (!State.DragArmed || State.PositionLocked) return;
    ::ReleaseCapture();
    // The system's move loop; it returns when the left button is released.
    const auto pos =
        static_cast<LPARAM>((static_cast<DWORD>(Y & 0xFFFF) << 16) | static_cast<DWORD>(X & 0xFFFF));
    ::SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, pos);
    State.DragArmed = false;
}

void Tformmein::FormShow() {
    wineShape_.ShapeChanged();
    // Monitor changes that came while the clock was hidden may not have
    // reached it (a broadcast skips hidden owned windows on Windows).
    KeepOnScreen();
    // Shown again while a full-screen program is in front: behind it.
    CheckFullScreen();
    // Shown at start it leaves the focus where the user is typing.
    if (!ShowingInactive()) SetFocus();
}

void Tformmein::tmrjikanTimer() {
    const LONGLONG start = frameLog_ ? FrameLog::Now() : 0;
    WallClock& clock = Env().clock ? *Env().clock : *systemClock_;
    FrameReading frame;
    if (!DrawFrame(State, clock, &frame)) return;  // nothing once the close query has run
    // The next frame just after the next tenth of the clock the face shows
    // (the PC's, moved by a time server's shift): a fixed interval
    // would run late by up to a system tick each time. Where the timer
    // already fires there, it is left running.
    const unsigned running = tmrjikan.InTick() ? tmrjikan.Interval() : 0;
    if (const unsigned next = NextFrameTimer(frame.shifted.millisecond, running)) tmrjikan.Restart(next);
    if (accessible_.Asked()) accessible_.Shown(Handle(), WordsOf(frame.shown, State, frame.read.utc));
    Image1.Canvas().CopyRect(State.FaceRect, State.FaceBitmap->GetCanvas(), State.FaceRect);
    Image1.Invalidate();
    wineShape_.FrameShown();
    if (frameLog_) {
        const LocalDateTime& read = frame.read;
        const CorrectedTime& shown = frame.shown;
        frameLog_->FrameDone(
            start, Panel1.Handle(),
            ((read.hour * 60L + read.minute) * 60L + read.second) * 1000L + read.millisecond,
            ((shown.Hour * 60L + shown.Minute) * 60L + shown.Second) * 1000L + frame.tenths * 100L);
    }
}

FrameReading Tformmein::ReadNow() {
    return ReadShownTime(State, Env().clock ? *Env().clock : *systemClock_);
}

ClockWords Tformmein::WordsNow() {
    const FrameReading now = ReadNow();
    return WordsOf(now.shown, State, now.read.utc);
}

void Tformmein::NewFaceBitmap() {
    const FaceLayout& layout = State.Layout;
    State.FaceBitmap = std::make_unique<win::GdiBitmap>(layout.FaceRect.Width(), layout.FaceRect.Height());
    State.FaceRect = layout.FaceRect;
    State.DialCenter = layout.DialCenter;
}

void Tformmein::ReadSettings() {
    try {
        LoadSettings(State, *position_, SettingsPath());
    } catch (const ColorConversionError&) {
        // A hand-edited colour must not cost the user the clock: report it,
        // keep black hands and still take the stored position and time
        // settings, which the settings read only after the colour.
        win::ReportCurrentException();
        State.HandColor = clBlack;
        win::Guarded([&] {
            IniDocument file(SettingsPath(), PlatformFileStore());
            LoadSettingsAfterColour(file, State, *position_);
        });
    } catch (const std::exception&) {
        win::ReportCurrentException();
    }
    KeepOnScreen();
}

std::optional<Rect> Tformmein::DiscOnScreen() {
    if (!Visible()) return std::nullopt;
    return Offset(DiscInWindow(), {Left(), Top()});
}

void Tformmein::KeepOnScreen() {
    const std::vector<MonitorArea> monitors = DisplayMonitors();
    Point stored{Left(), Top()};
    Point placed = KeepDiscOnScreen(stored, DiscInWindow(), monitors);
    if (!(placed == stored)) SetBounds(placed.x, placed.y, Width(), Height());
}

// The start, in the order docs/recipes.md lists these steps by name
// ("The start, step by step").
void Tformmein::FormCreate() {
    frameLog_ = FrameLog::FromEnvironment();
    SetTrayHint();
    ClearCorrections();
    LayOutAtWindowDpi();
    waidsinpl();
    NewFaceBitmap();
    ResetSecondHand();
    TakeDefaults();
    ReadSettings();
    PlaceOnMonitor();
    // See-through or not follows from the mode read (IsTransparent).
    // The tray icon: once the first frame is on screen (AddTrayIcon, in
    // FinishStart).
    BindLayeredWindows();
    RequireLayeredWindows();
    SetColours();
    toumei(State.Alpha, State.KeyColor);
    // The rest once the loop runs; with a full queue, now.
    if (!::PostMessageW(Handle(), kFinishStartMessage, 0, 0)) FinishStart();
}

void Tformmein::FinishStart() {
    started_ = true;
    ShowFirstFrame();
    AddTrayIcon();
    WatchSight();
    WatchFullScreen();
    if (OnStarted) OnStarted();
}

void Tformmein::SetTrayHint() {
    Image1.SetHint(std::string(Utf8Text(TextId::TrayTip)));
}

void Tformmein::ClearCorrections() {
    State.SecOffset = State.MinOffset = State.HourOffset = 0;
}

void Tformmein::LayOutAtWindowDpi() {
    // The face at the window's DPI and the designed size until the settings
    // say otherwise.
    SetFaceScale(State, win::WindowDpi(Handle()), DesignSize);
    if (!State.Layout.Scale.IsDesigned()) {
        const int image = State.Layout.ImageSize;
        Panel1.SetBounds(0, 0, image, image);
        Image1.SetBounds(0, 0, image, image);
    }
}

void Tformmein::ResetSecondHand() {
    State.TenthStep = 1;
    State.TenthCount = 0;
    State.LastSecond = -999;
}

void Tformmein::TakeDefaults() {
    State.LayerMode = LayerColorKey;  // see-through (IsTransparent)
    State.FaceSize = DesignSize;
    State.StayOverFullScreen = false;
}

void Tformmein::PlaceOnMonitor() {
    // The DPI was read where the window was made, on the primary monitor;
    // the stored place may lie on a monitor of another; and the stored size
    // may not be 100 %. The stored corner stays where it is.
    if (const int placed = win::WindowDpi(Handle());
        FaceScale(placed, State.FaceSize) != State.Layout.Scale) {
        ScaleFace(placed, State.FaceSize, Point{Left(), Top()});
        KeepOnScreen();  // the disc's size changed with it
    } else {
        State.MonitorDpi = placed;
    }
}

void Tformmein::RequireLayeredWindows() {
    if (User32Module) return;
    win::ShowMessage(WideText(TextId::NoLayeredWindows));
    if (win::Application* app = win::Application::Current()) app->Terminate();
}

void Tformmein::SetColours() {
    State.FaceColor = 0xFFFFFF;
    State.OffsetDateColor = clRed;
    State.KeyColor = State.FaceColor;
}

void Tformmein::ShowFirstFrame() {
    // The face at once, rather than a timer interval after the window was
    // made, and painted before anything else can hold up the thread.
    tmrjikanTimer();  // draws nothing once a close query has run
    ::UpdateWindow(Panel1.Handle());
}

void Tformmein::AddTrayIcon() {
    // Adding the icon waits on the shell, for long while Explorer is still
    // starting at log-on: the face need not wait with it.
    TaskTrayMini1.SetIcon(0, AppIcon(), Utf8Text(TextId::TrayTip));
}

void Tformmein::WatchSight() {
    // Told when the session locks or the display goes off, the clock rests;
    // and a program started (or restarted) behind the lock screen rests at once.
    sightNotifications_.Start(Handle());
    SessionLockedNow();
}

void Tformmein::WatchFullScreen() {
    // A full-screen program may be in front already (a start at log-on
    // behind a game, a restart during a slide show).
    fullScreenWatch_.Start(Handle(), kFullScreenMessage, kAppBarMessage);
    CheckFullScreen();
}

void Tformmein::CheckFullScreen() {
    bool aside = false;
    HWND decider = nullptr;
    if (!State.StayOverFullScreen && fullScreenWatch_.Watching() && !ClockStopped() && Visible()) {
        const std::vector<MonitorArea> monitors = DisplayMonitors();
        RECT window{};
        ::GetWindowRect(Handle(), &window);
        if (const MonitorArea* mine = MonitorOf(win::ToRect(window), monitors))
            aside = fullScreenWatch_.FullScreenOn(mine->monitor, monitors, &decider);
    }
    fullScreenWatch_.Follow(::GetForegroundWindow(), decider);
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (aside) {
        // To the bottom of the z-order, out of the topmost band: the program
        // in front covers the clock's whole monitor, so nothing there can be
        // seen behind it, and no other window has to be named (placing the
        // clock right after the program in front failed under Wine when the
        // two were already next to each other).
        ::SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, flags);
        SightChanged(sight_.SetCovered(true));
    } else if (sight_.Covered()) {
        ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, flags);
        SightChanged(sight_.SetCovered(false));
    }
}

void Tformmein::SessionLockedNow() {
    if (const std::optional<bool> locked = sightNotifications_.SessionLocked())
        SightChanged(sight_.SetLocked(*locked));
}

void Tformmein::FormCloseQuery(bool& CanClose) {
    tmrjikan.SetEnabled(false);
    State.FaceBitmap.reset();  // no-op when an earlier query released it
    try {
        SaveSettings(State, *position_, SettingsPath());
    } catch (const std::exception&) {
        // A settings file that cannot be written must not keep the user from
        // ending the clock: say so (unless Windows is ending the session,
        // when nothing modal may appear) and close all the same.
        if (!endingSession_) win::ReportCurrentException();
    }
    CanClose = true;
}

void Tformmein::SessionEnds() {
    // Normally the query came first and stopped the clock; a sender that
    // skipped it still gets the settings written.
    if (!ClockStopped()) {
        endingSession_ = true;
        CloseQuery();
        endingSession_ = false;
    }
    TaskTrayMini1.RemoveIcon();
}

void Tformmein::RestartClock() {
    if (State.FaceBitmap) return;
    NewFaceBitmap();
    if (sight_.Seen()) tmrjikan.SetEnabled(true);
}

void Tformmein::SightChanged(SightChange change) {
    // After the close query the clock stays stopped, seen or not.
    if (change == SightChange::None || ClockStopped()) return;
    if (change == SightChange::Lost) {
        tmrjikan.SetEnabled(false);
        return;
    }
    StartTenthsAfresh(State);
    tmrjikanTimer();
    tmrjikan.SetEnabled(true);
}

void Tformmein::FormDestroy() {
    if (frameLog_) frameLog_->Write();
    sightNotifications_.Stop();
    fullScreenWatch_.Stop();
    accessible_.Detach();
    LayeredProc = nullptr;
    User32Module.reset();
    TaskTrayMini1.SetIcon(2, AppIcon(), Utf8Text(TextId::TrayTip));
}

LRESULT Tformmein::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_QUERYENDSESSION: {
            // Save and agree at once: a log-off must never wait on the clock.
            endingSession_ = true;
            CloseQuery();
            endingSession_ = false;
            return TRUE;
        }
        case WM_ENDSESSION:
            // The session goes on after all (another program refused): the
            // clock runs again on a new bitmap.
            if (!wp) RestartClock();
            return 0;
        case WM_NCPAINT:
            if (wineShape_.PaintFrame()) return 0;
            break;
        case WM_WINDOWPOSCHANGED:
            wineShape_.WindowMoved();
            break;
        case WM_DISPLAYCHANGE:
            // A monitor may have gone with the clock on it: the start-up rule
            // brings it back, and leaves a clock that still shows alone. A
            // program in front may cover the new monitor or no longer.
            KeepOnScreen();
            CheckFullScreen();
            break;
        case WM_SETTINGCHANGE:
            if (wp == SPI_SETWORKAREA) KeepOnScreen();
            break;
        case WM_WTSSESSION_CHANGE:
            if (const std::optional<bool> locked = SessionLockEvent(wp))
                SightChanged(sight_.SetLocked(*locked));
            return 0;
        case WM_POWERBROADCAST:
            if (const std::optional<DisplayState> display = ConsoleDisplayEvent(wp, lp)) {
                SightChanged(sight_.SetDisplay(*display));
                return TRUE;
            }
            break;
        case WM_TIMER:
            if (wp != SightNotifications::RetryTimerId) break;
            // Early in log-on the session services may not have been up.
            if (sightNotifications_.RetryTimer()) SessionLockedNow();
            return 0;
        case WM_GETOBJECT:
            // Only when a client asks: oleacc is loaded then, never before.
            if (const std::optional<LRESULT> object = accessible_.GetObject(Handle(), wp, lp)) return *object;
            break;
        case WM_MOUSEWHEEL:
            FormMouseWheel();
            return 0;
        case WM_CONTEXTMENU:
            // Shift+F10 or the menu key (both coordinates -1): the menu
            // opens at the disc's centre. A mouse's menu opened on the press.
            if (GET_X_LPARAM(lp) == -1 && GET_Y_LPARAM(lp) == -1) {
                OpenMenuAtDiscCentre();
                return 0;
            }
            break;
        case kFinishStartMessage:
            FinishStart();
            return 0;
        case kFullScreenMessage:
            fullScreenWatch_.Handled();
            CheckFullScreen();
            return 0;
        case kAppBarMessage:
            // A full-screen program opens or closes somewhere: the notice
            // does not say on which monitor, so look at what is in front.
            if (wp == ABN_FULLSCREENAPP) CheckFullScreen();
            return 0;
        default:
            break;
    }
    return Form::WndProc(msg, wp, lp);
}

}  // namespace vesper
