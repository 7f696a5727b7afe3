// The application object: its title, icon and hidden own window (which owns
// every form), the forms in order of creation with the first as main form,
// the message loop and termination.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "win32/Handles.h"

namespace vesper::win {

class Form;

// The resource id of the program's main icon.
inline constexpr int MainIconId = 1;

class Application {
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
    HWND Handle() const noexcept { return window_.get(); }
    // The program's main icon (shared, never destroyed), or the stock
    // application icon when the module has none.
    HICON Icon() const noexcept { return icon_; }
    // The main icon's image at the small-icon size of the system's DPI (16
    // pixels at 96), as the tray and window captions show it; the shared
    // icon when the module has no such image.
    HICON SmallIcon() const noexcept { return smallIcon_ ? smallIcon_.get() : icon_; }

    // Constructs a form, stores it in ref before its creation handler runs,
    // and runs that handler. The first form created is the main form.
    template <typename T>
    T* CreateForm(T*& ref) {
        auto form = std::make_unique<T>();
        ref = form.get();
        AdoptForm(std::move(form));
        return ref;
    }

    Form* MainForm() const noexcept { return mainForm_; }
    // The forms in order of creation.
    std::vector<Form*> Forms() const;

    // Shows the main form and dispatches messages until Terminate.
    void Run();
    // Requests the end of the message loop (posts the quit message).
    void Terminate();
    bool Terminated() const noexcept { return terminated_; }
    // Waits for and dispatches one message; a quit message ends the loops.
    void HandleMessage();
    // Dispatches what is queued without waiting.
    void ProcessMessages();
    // Destroys the forms, the last created first; runs their destroy handlers.
    void DestroyForms();

    // Keyboard navigation of forms with controls (tab order, access keys).
    // True when the message was used and must not be dispatched.
    static bool PreTranslate(MSG& msg);

private:
    void AdoptForm(std::unique_ptr<Form> form);
    bool ProcessMessage(MSG& msg);
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    HINSTANCE instance_;
    std::wstring title_;
    HICON icon_ = nullptr;
    UniqueIcon smallIcon_;
    UniqueWindow window_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
};

}  // namespace vesper::win
