// The program's main block: the application with its title, the four forms
// in order, no taskbar button, the message loop.
#pragma once

#include <windows.h>

#include "win32/Application.h"

namespace vesper {

// Creates formmein (the main form), Formvajon, FormInfo and FormSetei.
void CreateProgramForms(win::Application& app);

// Makes the application's own window a tool window: the program has no
// taskbar button, only the clock and its tray icon.
void HideFromTaskbar(win::Application& app);

// Hands the tray component the application's message pump and error report.
void ConnectTray(win::Application& app);

// Lets the application's own window, which is unowned and so always reached
// by the shell's broadcasts, look after the clock's tray icon: add it again
// on "TaskbarCreated" (also while the clock is hidden) and remove it when
// the session ends.
void ConnectShellMessages(win::Application& app);

namespace win {
class TimeService;
}
// The time service's servers and box from the settings, its answers to the
// correction dialog (which asks it and shows its status), and a change of
// the system time to it.
void ConnectTimeService(win::Application& app, win::TimeService& service);

// A clock ticked to ask a time server at start asks once its first frame
// is on screen; the settings dialog's window is made only when an answer
// comes (or when the dialog first opens), not at every start.
void SyncOnceStarted(win::TimeService& service);

class ResumeWatch;
// The time service starts afresh after each resume from sleep.
void WatchResume(win::Application& app, ResumeWatch& watch, win::TimeService& service);

// Every form shows wholly inside its monitor's work area, and the settings
// dialog beside the clock rather than over its disc.
void PlaceFormsOnScreen();

class OneClock;
// Brings the clock into view whenever a later start of this copy asks, and
// answers it, until the program begins to end.
void ListenForLaterStarts(win::Application& app, OneClock& one);
// The end of the run: no more answers, and the lock let go.
void StopListening(win::Application& app, OneClock& one);

// Everything from start to end; the process's exit code.
int RunProgram(HINSTANCE instance);

}  // namespace vesper
