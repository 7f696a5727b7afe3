// The clock window: a 125x125 borderless, always-on-top window clipped to a
// 100-pixel disc, layered with the face's white as its colour key, showing
// the face drawn ten times a second; dragged with the left button; the
// popup menu on a right press; the tray icon.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "clockface/ClockState.h"
#include "clockface/Frame.h"
#include "mainwindow/ClockAccessible.h"
#include "mainwindow/WineShape.h"
#include "settings/inifile_.h"
#include "tray/TaskTrayMini.h"
#include "watch/ClockSight.h"
#include "watch/FullScreenWatch.h"
#include "watch/SightNotifications.h"
#include "win32/Form.h"
#include "win32/Handles.h"
#include "win32/ImageControl.h"
#include "win32/Panel.h"
#include "win32/SystemLibrary.h"
#include "win32/Timer.h"

namespace vesper {

class FrameLog;

// The clock state of the program: one for the whole run.
ClockState& ProgramClockState();

// SetLayeredWindowAttributes.
using LayeredWindowProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

class Tformmein : public win::Form {
public:
    // Where the window's collaborators come from. The program uses the
    // defaults; tests point them elsewhere before creating the window.
    struct Environment {
        FilePath settingsPath;  // empty: beside the executable
        const char* layeredProcName = "SetLayeredWindowAttributes";
        TrayUnit* trayUnit = nullptr;  // null: the system tray
        WallClock* clock = nullptr;    // null: the system's local time
        // false: the Wine-only shape repair stays off under Wine too, so
        // tests run the path Windows takes.
        bool wineShapeRepair = true;
    };
    static Environment& Env();

    Tformmein();
    ~Tformmein() override;

    ClockState& State;

    win::Panel Panel1;
    win::ImageControl Image1;
    win::Timer tmrjikan;
    TTaskTrayMini TaskTrayMini1;
    // The popup menu, made by BuildPopupMenu; null until then.
    PopupMenuTarget* PopupMenu1 = nullptr;

    // The run-time binding of the layered-window call: user32 from the
    // system folder and its SetLayeredWindowAttributes; both null when
    // layered windows are missing, and after the window is destroyed.
    win::SystemLibrary User32Module;
    LayeredWindowProc LayeredProc = nullptr;
    // The disc region handed to the window, which owns and deletes it.
    win::WindowRegion RegionHeldByWindow;

    // The disc region in window coordinates, at the face's scale.
    win::UniqueRegion DiscRegion();
    // The disc in window coordinates, at the face's scale.
    Rect DiscInWindow();

    // Sizes the window (125x125 at 96 DPI and 100 %, scaled to the face's
    // scale) and clips it to the disc.
    void waidsinpl();
    // Applies the window colour and the layered attributes of LayerMode
    // (AppliedLayerMode: one outside 1..3 as the colour key).
    void toumei(std::int32_t alpha, Color colour);

    // Face events (image pixels).
    void Image1MouseDown(win::MouseButton Button, win::ShiftState Shift, int X, int Y);
    void Image1MouseMove(win::ShiftState Shift, int X, int Y);
    // The menu from the keyboard: at the disc's centre.
    void OpenMenuAtDiscCentre();
    // One frame: the face drawn into FaceBitmap and shown in Image1.
    void tmrjikanTimer();

    // Runs once the start is finished: the first frame on screen, the tray
    // icon added.
    std::function<void()> OnStarted;

    // Menu and tray commands.
    void PopupMenu1Popup();
    // The menu has closed: the keyboard back to the clock.
    void PopupMenu1Close();
    void pmTomeiClick();
    void pmSeteiClick();
    void popColorClick();
    void pmHihyojiClick();
    // Locks the position or lets it go: while locked a drag by the face
    // leaves the clock where it is.
    void pmKoteiClick();
    // The size submenu: the face at `percent` of its size at the monitor's
    // DPI, about the disc's centre, kept on screen.
    void SetFaceSize(int percent);
    void popHelpClick();
    void Exit1Click();
    void TaskTrayMini1MouseDown(TTaskTrayMini& Sender, TTaskTrayMini::TMouseButton Button,
                                TTaskTrayMini::TShiftState Shift, int X, int Y);

    // The clock read now as a frame would read it, without drawing: what
    // the words for those who cannot see the face tell, whether frames run
    // or not.
    FrameReading ReadNow();
    ClockWords WordsNow();
    // What accessibility clients are told of the window.
    const ClockAccessible& Accessible() const noexcept { return accessible_; }

    // The disc in screen pixels while the clock shows; none while hidden.
    std::optional<Rect> DiscOnScreen();

    // Looks down the z-order of the clock's monitor (FullScreen.h): a
    // full-screen program on top of it sends the clock to the bottom of the z-order, out of the
    // topmost band, and stops its frames (unless StayOverFullScreen);
    // anything else brings it back on top, without the focus, drawing at
    // once.
    void CheckFullScreen();
    // Whether the clock has stepped aside for a full-screen program.
    bool SteppedAside() const noexcept { return sight_.Covered(); }
    // The taskbar came back after the shell restarted.
    void ShellRestarted() { fullScreenWatch_.ShellRestarted(); }

    // Another start of this copy asked for the clock: shown if hidden (as
    // the show/hide command shows it) and raised above the other topmost
    // windows, without taking the focus.
    void BringIntoView();

    // The settings file's path, computed afresh on each call: the test
    // environment's, else the one beside the exe.
    static FilePath SettingsPath();
    // The program's icon for the tray, at the small-icon size.
    HICON AppIcon() const;

    // Whether the close query has stopped the clock (timer off, bitmap gone).
    bool ClockStopped() const noexcept { return !State.FaceBitmap; }
    // The session ends, or the Restart Manager closes the program: the
    // settings are saved (if no query has saved them yet) without a word to
    // the user, and the tray icon goes.
    void SessionEnds();

protected:
    void CreateParams(win::CreateParamsData& params) override;
    void CreateChildren() override;
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormDestroy() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    class Position;
    struct MenuParts;
    struct MenuPartsDeleter {
        void operator()(MenuParts* parts) const noexcept;
    };

    // Made in formmein_menu.cpp: the menu with its items and images.
    void BuildPopupMenu();
    void FormMouseWheel() {}
    void BindLayeredWindows();
    // The steps of the start (FormCreate), in order.
    void SetTrayHint();
    void ClearCorrections();
    void LayOutAtWindowDpi();
    void ResetSecondHand();
    void TakeDefaults();
    void ReadSettings();
    void PlaceOnMonitor();
    void RequireLayeredWindows();
    void SetColours();
    // The rest of the start, run by the first turn of the message loop, and
    // its steps.
    void FinishStart();
    void ShowFirstFrame();
    void AddTrayIcon();
    void WatchSight();
    void WatchFullScreen();
    void KeepOnScreen();
    void RestartClock();
    // Stops the frame timer when nobody can see the clock; draws the
    // current time at once and starts it again when it can be seen.
    void SightChanged(SightChange change);
    // Takes the session's lock state as the system reports it now.
    void SessionLockedNow();
    void NewFaceBitmap();
    // The face, image and window at a new DPI, the window at the suggested place.
    void ApplyDpi(int dpi, const RECT* suggested) override;
    // The one path from a changed scale (the monitor's DPI, the chosen size)
    // to a new face: layout, window, region, panel, image and face bitmap,
    // and the face drawn at once once the clock runs. The window's corner
    // goes to `corner`, or without one the disc keeps its centre.
    void ScaleFace(int monitorDpi, int faceSize, std::optional<Point> corner);

    std::unique_ptr<Position> position_;
    std::unique_ptr<WallClock> systemClock_;
    std::unique_ptr<MenuParts, MenuPartsDeleter> menu_;
    std::unique_ptr<FrameLog> frameLog_;
    WineShapeRepair wineShape_{*this};
    ClockSight sight_;
    SightNotifications sightNotifications_;
    FullScreenWatch fullScreenWatch_;
    ClockAccessible accessible_{[this] { return WordsNow(); }};
    // While Windows asks whether the session may end, nothing modal may show.
    bool endingSession_ = false;
    // The message loop runs and the first frame is drawn.
    bool started_ = false;
};

extern Tformmein* formmein;

}  // namespace vesper
