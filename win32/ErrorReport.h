// The standard error report: an exception that escapes an event handler is
// caught where the message is dispatched and shown in a message box
// captioned with the application title; the program goes on.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace vesper::win {

// One message box as the program asks for it.
struct MessageBoxRequest {
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    UINT type = 0;
};

// Shows message boxes; tests put a recorder here so nothing modal blocks.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Replaces the way message boxes are shown and returns the previous hook.
// An empty hook means the real MessageBoxW.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// A message box captioned with the application title, topmost and in the
// foreground, owned by the open modal form, else the program's active or a
// visible form. Before there is an application, captioned `caption`.
int ShowMessageBox(std::wstring_view text, UINT type, std::wstring_view caption = {});

// A plain notice with one OK button.
void ShowMessage(std::wstring_view text);

// The report's text for an exception message (UTF-8): the message followed
// by a full stop, unless it ends with one ("." or "。").
std::wstring ErrorReportText(std::string_view utf8Message);

// Shows the report for the exception being handled. Call only inside a
// catch block. While one report is open, a further error (say, from every
// timer tick inside the report's own message loop) is not stacked on top.
void ReportCurrentException() noexcept;

// Runs f; an exception that escapes it is reported. True when f finished.
template <typename F>
bool Guarded(F&& f) noexcept {
    try {
        f();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

}  // namespace vesper::win
