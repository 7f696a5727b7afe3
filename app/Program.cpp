#include "app/Program.h"

#include <vector>

#include "app/OneClock.h"
#include "clockface/WindowLayers.h"
#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/formmein.h"
#include "placement/PlacementWin.h"
#include "settings/inifile_.h"
#include "texts/Language.h"
#include "texts/Texts.h"
#include "timesync/TimeService.h"
#include "tray/TaskTrayMiniWin.h"
#include "watch/ResumeWatch.h"
#include "win32/ErrorReport.h"
#include "win32/Wine.h"

namespace vesper {

void CreateProgramForms(win::Application& app) {
    app.CreateForm(formmein);
    app.CreateForm(Formvajon);
    app.CreateForm(FormInfo);
    app.CreateForm(FormSetei, ProgramClockState());
    // The dialog's full-screen box takes effect at once.
    if (FormSetei)
        FormSetei->OnFullScreenRuleChanged = [] {
            if (formmein) formmein->CheckFullScreen();
        };
}

void HideFromTaskbar(win::Application& app) {
    HWND hwnd = app.Handle();
    LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex | static_cast<LONG_PTR>(kApplicationWindowExStyle));
}

void ConnectTray(win::Application& app) {
    win::ShellTrayPlatform& tray = win::TaskTrayPlatform();
    tray.MessagePump = [&app] { app.ProcessMessages(); };
    tray.ReportException = [] { win::ReportCurrentException(); };
}

void ConnectShellMessages(win::Application& app) {
    win::TaskTrayPlatform().AllowTaskbarCreated(app.Handle());
    app.SetMessageHandler(win::TaskbarCreatedMessage(), [](WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (formmein) formmein->TaskTrayMini1.TaskbarCreated();
        if (formmein) formmein->ShellRestarted();
        return 0;
    });
    // Log-off, shut-down, or the Restart Manager closing the program
    // (ENDSESSION_CLOSEAPP, whatever other bits come with it): the session
    // ends, or the program must, once this returns. The settings were written
    // at the query; no icon may stay behind us, and the program ends by
    // itself, since the Restart Manager waits for it to go. A session that
    // goes on after all (FALSE) keeps the clock: the window restarts it.
    app.SetMessageHandler(WM_ENDSESSION, [&app](WPARAM ending, LPARAM) -> std::optional<LRESULT> {
        if (!ending) return 0;
        if (formmein) formmein->SessionEnds();
        app.Terminate();
        return 0;
    });
}

namespace {
// The settings file this start would use; empty when even that fails.
std::wstring ThisSettingsPath() {
    try {
        return Tformmein::SettingsPath();
    } catch (...) {
        return {};
    }
}
}  // namespace

void ConnectTimeService(win::Application& app, win::TimeService& service) {
    const ClockState& state = ProgramClockState();
    service.SetServers(state.TimeSync.Servers);
    service.SetAutomatic(state.TimeSync.SyncAtStart);
    service.OnCorrection = [](const win::TimeService::Correction& c) {
        if (FormSetei) FormSetei->ApplyCorrection(c);
    };
    service.OnStatusChanged = [] {
        if (FormSetei) FormSetei->ShowTimeSyncStatus();
    };
    if (FormSetei) FormSetei->SetTimeService(&service);
    // The system time changed: what was learnt of the PC's clock no longer
    // holds (the application window is unowned, so the broadcast reaches it
    // even while the clock is hidden). A resume from sleep: WatchResume.
    app.SetMessageHandler(WM_TIMECHANGE, [&service](WPARAM, LPARAM) -> std::optional<LRESULT> {
        service.StartAfresh();
        return 0;
    });
}

void SyncOnceStarted(win::TimeService& service) {
    if (formmein) formmein->OnStarted = [&service] { service.Started(); };
}

void WatchResume(win::Application& app, ResumeWatch& watch, win::TimeService& service) {
    watch.Start(app, [&service] { service.StartAfresh(); });
}

void PlaceFormsOnScreen() {
    win::Form::SetScreenPlacement([](const Rect& window, const Rect* keepClear) {
        return PlaceForm(window, keepClear, DisplayMonitors());
    });
    // The clock has its own rule: part of its disc may stand off screen as
    // long as enough of it shows (KeepDiscOnScreen, at start).
    if (formmein) formmein->SetPlacedOnScreen(false);
    // The settings dialog is there to watch the face follow each step.
    if (FormSetei)
        FormSetei->SetKeepClear(
            []() -> std::optional<Rect> { return formmein ? formmein->DiscOnScreen() : std::nullopt; });
}

void ListenForLaterStarts(win::Application& app, OneClock& one) {
    app.WatchHandle(one.CallSignal(), [&app, &one] {
        // A clock that has begun to close answers no more: the start that
        // called waits for the lock instead and runs once it is free. Its
        // call goes back for that clock, and no more are taken here.
        if (app.QuitRequested()) {
            app.WatchHandle(one.CallSignal(), nullptr);
            one.PutBackCall();
            return;
        }
        if (formmein) formmein->BringIntoView();
        one.Answer();
    });
    // A start that could wait no longer: into view now, no answer due.
    app.WatchHandle(one.ShowSignal(), [&app] {
        if (!app.QuitRequested() && formmein) formmein->BringIntoView();
    });
}

void StopListening(win::Application& app, OneClock& one) {
    app.WatchHandle(one.CallSignal(), nullptr);
    app.WatchHandle(one.ShowSignal(), nullptr);
    // The close query has written the settings: a start waiting for the
    // lock may read them now, while the windows here are still going.
    one.Leave();
}

int RunProgram(HINSTANCE instance) {
    // One clock per settings file: a second start of this copy shows the
    // running clock and ends here, before it has read or written anything;
    // if that clock was closing, this start waits for it and runs instead.
    const std::wstring settingsPath = ThisSettingsPath();
    OneClock one(settingsPath);
    if (one.HeldByAnotherUser()) {
        // Told in the display language: this start reads nothing of that
        // clock's file.
        UseLanguage(ChooseLanguage(std::nullopt, ::GetUserDefaultUILanguage()));
        TellClockRunsForAnotherUser();
        return 0;
    }
    if (one.Taken() && one.CallRunningClock()) return 0;

    // The language before the first text is read: a hand-edited [form] lang,
    // else Windows' display language.
    UseLanguage(ChooseLanguage(settingsPath.empty() ? std::nullopt : ReadLanguage(settingsPath),
                               ::GetUserDefaultUILanguage()));

    // The manifest makes the process DPI-aware (per monitor where the system
    // knows it) before any window exists: the system must never stretch the
    // clock, or the colour key's edges would blur.
    win::Application app(instance);
    app.Initialize();
    app.SetTitle(std::wstring(WideText(TextId::ApplicationTitle)));
    ConnectTray(app);
    ConnectShellMessages(app);
    // The time service outlives the forms it talks to: they go first.
    win::TimeService timeService;
    ResumeWatch resume;
    WatchResume(app, resume, timeService);
    CreateProgramForms(app);
    ConnectTimeService(app, timeService);
    HideFromTaskbar(app);
    PlaceFormsOnScreen();
    SyncOnceStarted(timeService);
    ListenForLaterStarts(app, one);
    app.SetActivateMainFormAtStart(win::WineNeedsActivatedStart());
    app.Run();
    StopListening(app, one);
    resume.Stop();
    timeService.Shutdown();
    app.DestroyForms();
    win::Form::SetScreenPlacement(nullptr);
    win::TaskTrayPlatform().MessagePump = nullptr;
    return app.ExitCode();
}

}  // namespace vesper
