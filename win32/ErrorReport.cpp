#include "win32/ErrorReport.h"

#include "win32/Application.h"
#include "win32/Form.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}
bool reportOpen = false;

// The form a message box belongs to: the open modal form (so the box is
// modal to it, as it disables its owner), else the program's active form,
// else a visible one, the main form first. Never the hidden application
// window: a box owned by it can open behind the topmost clock.
HWND MessageBoxOwner(const Application& app) {
    std::vector<Form*> forms = app.Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if ((*it)->IsModal() && (*it)->Visible()) return (*it)->Handle();
    if (Form* active = Form::FromHandle(::GetActiveWindow()); active && active->Visible())
        return active->Handle();
    for (Form* form : forms)
        if (form->Visible()) return form->Handle();
    return nullptr;
}
}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

int ShowMessageBox(std::wstring_view text, UINT type, std::wstring_view caption) {
    MessageBoxRequest request;
    request.caption = std::wstring(caption);
    if (Application* app = Application::Current()) {
        // Once the program is ending nothing may wait for the user.
        if (app->Terminated()) {
            ::OutputDebugStringW((L"Vesperdial: " + std::wstring(text) + L"\n").c_str());
            return 0;
        }
        request.owner = MessageBoxOwner(*app);
        request.caption = app->Title();
    }
    request.text = std::wstring(text);
    // Above the topmost clock and dialogs, and in front of what the user is
    // working in: the box reports something that went wrong just now.
    request.type = type | MB_TOPMOST | MB_SETFOREGROUND;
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
    } catch (const UserError& e) {
        message = ShownText(e);  // the words of the language in use
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = Utf8Text(TextId::UnexpectedError);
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
