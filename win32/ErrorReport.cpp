#include "win32/ErrorReport.h"

#include "win32/Application.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}
bool reportOpen = false;
}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

int ShowMessageBox(std::wstring_view text, UINT type) {
    MessageBoxRequest request;
    if (Application* app = Application::Current()) {
        // Once the program is ending nothing may wait for the user.
        if (app->Terminated()) {
            ::OutputDebugStringW((L"Vesperdial: " + std::wstring(text) + L"\n").c_str());
            return 0;
        }
        request.owner = app->Handle();
        request.caption = app->Title();
    }
    request.text = std::wstring(text);
    request.type = type;
    if (Hook()) return Hook()(request);
    SystemModalScope modal;  // an exit requested meanwhile closes the box
    return ::MessageBoxW(request.owner, request.text.c_str(), request.caption.c_str(), request.type);
}

void ShowMessage(std::wstring_view text) {
    ShowMessageBox(text, MB_OK);
}

std::wstring ErrorReportText(std::string_view utf8Message) {
    std::wstring text = Widen(utf8Message);
    // A Japanese message ends with its own full stop.
    if (text.empty() || (text.back() != L'.' && text.back() != L'。')) text += L'.';
    return text;
}

void ReportCurrentException() noexcept {
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unexpected error";
    }
    if (reportOpen) {
        ::OutputDebugStringW((L"Vesperdial: " + Widen(message) + L"\n").c_str());
        return;
    }
    reportOpen = true;
    try {
        ShowMessageBox(ErrorReportText(message), MB_OK | MB_ICONERROR);
    } catch (...) {
    }
    reportOpen = false;
}

}  // namespace vesper::win
