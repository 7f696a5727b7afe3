// The application object: its title, icon and hidden own window (which owns
// every form), the forms in order of creation with the first as main form,
// the message loop and termination.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win32/Handles.h"
#include "win32/MainIcon.h"
#include "win32/WindowBinding.h"

namespace vesper::win {

class Form;

// The resource id of the program's main icon.
inline constexpr int MainIconId = IDI_MAIN_ICON;

class Application : private MessageTarget {
public:
    explicit Application(HINSTANCE instance = ::GetModuleHandleW(nullptr));
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object of the run, or null before it exists.
    static Application* Current() noexcept;

    // Creates the hidden own window and loads the common controls.
    void Initialize();

    const std::wstring& Title() const noexcept { return title_; }
    void SetTitle(std::wstring title);

    HINSTANCE Instance() const noexcept { return instance_; }
    // The application's own window: hidden, the owner of every form.
    HWND Handle() const noexcept { return window_.Handle(); }
    // The program's main icon (shared, never destroyed), or the stock
    // application icon when the module has none.
    HICON Icon() const noexcept { return icon_; }
    // The main icon's image at the small-icon size of the system's DPI (16
    // pixels at 96), as the tray and window captions show it; the shared
    // icon when the module has no such image.
    HICON SmallIcon() const noexcept { return smallIcon_ ? smallIcon_.get() : icon_; }

    // Constructs a form, stores it in ref before its creation handler runs,
    // and runs that handler; args go to the form's constructor. The first
    // form created is the main form.
    template <class T, class... Args>
    T* CreateForm(T*& ref, Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        ref = form.get();
        AdoptForm(std::move(form));
        return ref;
    }

    Form* MainForm() const noexcept { return mainForm_; }
    // The forms in order of creation.
    std::vector<Form*> Forms() const;

    // Shows the main form, without activating it unless asked to, and
    // dispatches messages until Terminate.
    void Run();
    // Run shows the main form activated (the default leaves the foreground
    // and the keyboard focus where they are).
    void SetActivateMainFormAtStart(bool activate) noexcept { activateMainFormAtStart_ = activate; }
    // Requests the end of the program: posts the quit message and at once
    // closes the system's modal dialogs that are open (see
    // SystemModalScope), so that every loop, nested or not, ends.
    void Terminate(int exitCode = 0);
    // True once a quit message has reached one of the application's loops.
    // From then on no modal form, dialog or message box is shown.
    bool Terminated() const noexcept { return terminated_; }
    // True from the request to end the program on (Terminate, or a quit
    // message that reached a loop of ours).
    bool QuitRequested() const noexcept { return quitRequested_; }
    // The code the quit message carried (0 before one came).
    int ExitCode() const noexcept { return exitCode_; }
    // Waits for and dispatches one message, or runs the handler of one
    // watched handle that was signalled; a quit message ends the loops.
    void HandleMessage();
    // Dispatches what is queued without waiting. Stops at a quit message.
    void ProcessMessages();
    // Destroys the forms, the last created first; runs their destroy handlers.
    void DestroyForms();

    // A handler for one message to the application's own window, which is
    // unowned and top-level: the broadcasts that Windows promises only to
    // such windows ("TaskbarCreated", the end of the session) come here.
    // It returns a result when it handled the message.
    using MessageHandler = std::function<std::optional<LRESULT>(WPARAM, LPARAM)>;
    void SetMessageHandler(UINT message, MessageHandler handler);

    // Runs `handler` on the GUI thread each time `handle` is signalled: the
    // application's own loops (the main loop, modal forms) wait on it
    // together with the messages (queued messages first), so no thread has
    // to wait for it. The
    // handle must stop being signalled by the wait itself (an auto-reset
    // event), or the messages would starve. The loops of the system (menus,
    // message boxes, common dialogs, the move loop) wait for messages only:
    // a signal that comes meanwhile is handled once they end. A null handler
    // stops the watch.
    void WatchHandle(HANDLE handle, std::function<void()> handler);

    // Keyboard navigation of forms with controls (tab order, access keys).
    // True when the message was used and must not be dispatched.
    static bool PreTranslate(MSG& msg);

private:
    friend class SystemModalScope;
    void AdoptForm(std::unique_ptr<Form> form);
    bool ProcessMessage(MSG& msg);
    // A quit message was taken off the queue by a loop of ours.
    void QuitArrived(int exitCode);
    // Closes the open system dialogs and any tracked menu.
    static void EndModalLoops() noexcept;
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;

    HINSTANCE instance_;
    std::wstring title_;
    HICON icon_ = nullptr;
    UniqueIcon smallIcon_;
    BoundWindow window_;
    std::vector<std::unique_ptr<Form>> forms_;
    std::map<UINT, MessageHandler> handlers_;
    std::vector<HANDLE> watched_;  // with their handlers at the same index
    std::vector<std::function<void()>> watchHandlers_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool activateMainFormAtStart_ = false;
    bool quitRequested_ = false;  // by Terminate or a quit message
    int exitCode_ = 0;
    int loopDepth_ = 0;  // the application's own loops running, nested
};

// Brackets a modal loop that belongs to the system, not to the application
// (a common dialog, a message box), around the call that runs it. The
// dialog window it creates is noted; a quit request closes it (WM_CLOSE, as
// the user would, which counts as a cancel), and when the call returns after
// a quit request the quit message is posted again, since not every system
// loop passes it on. One scope per call; scopes may nest.
class SystemModalScope {
public:
    SystemModalScope();
    ~SystemModalScope();
    SystemModalScope(const SystemModalScope&) = delete;
    SystemModalScope& operator=(const SystemModalScope&) = delete;

    // The dialog window that the call made, once it exists.
    HWND Window() const noexcept { return window_; }

private:
    friend class Application;
    static LRESULT CALLBACK CbtProc(int code, WPARAM wp, LPARAM lp);

    UniqueWindowsHook hook_;
    HWND window_ = nullptr;
    SystemModalScope* outer_ = nullptr;
};

}  // namespace vesper::win
