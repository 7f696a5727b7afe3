#include "win32/Application.h"

#include <commctrl.h>

#include <string_view>

#include "win32/ErrorReport.h"
#include "win32/Form.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
constexpr wchar_t kApplicationClass[] = L"VesperApplication";
Application* current = nullptr;
// The system modal loops open on the GUI thread, the innermost first.
SystemModalScope* innermostScope = nullptr;

// Counts the application's own loops while one runs.
struct LoopLevel {
    int& depth;
    explicit LoopLevel(int& d) : depth(d) { ++depth; }
    ~LoopLevel() { --depth; }
    LoopLevel(const LoopLevel&) = delete;
    LoopLevel& operator=(const LoopLevel&) = delete;
};

bool IsDialogWindow(HWND hwnd) {
    wchar_t name[16];
    return ::GetClassNameW(hwnd, name, 16) && std::wstring_view(name) == L"#32770";
}
}  // namespace

Application::Application(HINSTANCE instance) : instance_(instance) {
    current = this;
    icon_ = ::LoadIconW(instance_, MAKEINTRESOURCEW(MainIconId));
    if (!icon_) icon_ = ::LoadIconW(nullptr, IDI_APPLICATION);
    // LoadIcon gives the large size only; the small one is picked from the
    // icon's images at the size the shell draws it, so it is never scaled.
    smallIcon_.reset(static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(MainIconId), IMAGE_ICON,
                                                     ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
}

Application::~Application() {
    DestroyForms();
    window_.Destroy();
    if (current == this) current = nullptr;
}

Application* Application::Current() noexcept {
    return current;
}

void Application::Initialize() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (window_) return;
    WindowClass cls{kApplicationClass};
    cls.icon = icon_;
    cls.smallIcon = SmallIcon();
    // Never shown: it only owns the forms, so that none of them gets a
    // taskbar button of its own.
    WindowOptions options;
    options.caption = title_.c_str();
    options.style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
    window_.Create(*this, instance_, cls, options);
}

void Application::SetTitle(std::wstring title) {
    title_ = std::move(title);
    if (window_) ::SetWindowTextW(window_.Handle(), title_.c_str());
}

void Application::AdoptForm(std::unique_ptr<Form> form) {
    Form* raw = form.get();
    forms_.push_back(std::move(form));
    if (!mainForm_) mainForm_ = raw;
    raw->DoCreate();
}

std::vector<Form*> Application::Forms() const {
    std::vector<Form*> out;
    for (const auto& f : forms_) out.push_back(f.get());
    return out;
}

void Application::Run() {
    // At log-on the user may be typing elsewhere already: the main form
    // comes up without taking the foreground or the keyboard focus.
    if (mainForm_)
        Guarded([&] {
            if (activateMainFormAtStart_)
                mainForm_->Show();
            else
                mainForm_->ShowInactive();
        });
    while (!terminated_) HandleMessage();
}

void Application::Terminate(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
    ::PostQuitMessage(exitCode);
    EndModalLoops();
}

void Application::QuitArrived(int exitCode) {
    terminated_ = true;
    quitRequested_ = true;
    exitCode_ = exitCode;
    EndModalLoops();
    // A nested loop that keeps the quit message to itself leaves the loop
    // around it waiting in GetMessage, with the program half ended: pass it
    // on, as the system's own modal loops do.
    if (loopDepth_ > 1 || innermostScope) ::PostQuitMessage(exitCode);
}

void Application::EndModalLoops() noexcept {
    for (SystemModalScope* scope = innermostScope; scope; scope = scope->outer_)
        if (scope->window_ && ::IsWindow(scope->window_)) ::PostMessageW(scope->window_, WM_CLOSE, 0, 0);
    ::EndMenu();  // and a menu being tracked
}

bool Application::ProcessMessage(MSG& msg) {
    if (msg.message == WM_QUIT) {
        QuitArrived(static_cast<int>(msg.wParam));
        return false;
    }
    if (!PreTranslate(msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

void Application::HandleMessage() {
    LoopLevel level(loopDepth_);
    MSG msg{};
    while (!watched_.empty()) {
        // What is queued comes first: the user's input that came before a
        // signal (the exit command a menu has just posted) is handled before it.
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ProcessMessage(msg);
            return;
        }
        const auto count = static_cast<DWORD>(watched_.size());
        // Returns at once for input already in the queue, seen or not.
        const DWORD woke =
            ::MsgWaitForMultipleObjectsEx(count, watched_.data(), INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke < WAIT_OBJECT_0 + count || (woke >= WAIT_ABANDONED_0 && woke < WAIT_ABANDONED_0 + count)) {
            const DWORD index = woke < WAIT_OBJECT_0 + count ? woke - WAIT_OBJECT_0 : woke - WAIT_ABANDONED_0;
            std::function<void()> handler = watchHandlers_[index];  // it may end its own watch
            Guarded(handler);
            return;
        }
        if (woke != WAIT_OBJECT_0 + count) break;  // a handle gone bad: messages only, this once
    }
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) {
        terminated_ = true;
        return;
    }
    if (!got) msg.message = WM_QUIT;
    ProcessMessage(msg);
}

void Application::ProcessMessages() {
    LoopLevel level(loopDepth_);
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!ProcessMessage(msg)) break;
}

void Application::DestroyForms() {
    while (!forms_.empty()) {
        std::unique_ptr<Form> form = std::move(forms_.back());
        forms_.pop_back();
        if (mainForm_ == form.get()) mainForm_ = nullptr;
        form->DoDestroy();
        form.reset();
    }
}

bool Application::PreTranslate(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
    HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
    // Only forms with child controls navigate; the clock window has none.
    Form* form = Form::FromHandle(root);
    if (!form || !form->HasControls()) return false;
    return ::IsDialogMessageW(root, &msg) != FALSE;
}

void Application::WatchHandle(HANDLE handle, std::function<void()> handler) {
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        if (watched_[i] != handle) continue;
        watched_.erase(watched_.begin() + static_cast<std::ptrdiff_t>(i));
        watchHandlers_.erase(watchHandlers_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // MsgWaitForMultipleObjectsEx takes up to MAXIMUM_WAIT_OBJECTS - 1.
    if (!handle || !handler || watched_.size() >= MAXIMUM_WAIT_OBJECTS - 1) return;
    watched_.push_back(handle);
    watchHandlers_.push_back(std::move(handler));
}

void Application::SetMessageHandler(UINT message, MessageHandler handler) {
    if (handler)
        handlers_[message] = std::move(handler);
    else
        handlers_.erase(message);
}

LRESULT Application::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (auto it = handlers_.find(msg); it != handlers_.end()) {
        MessageHandler handler = it->second;  // a handler may replace itself
        std::optional<LRESULT> result;
        Guarded([&] { result = handler(wp, lp); });
        if (result) return *result;
    }
    if (msg == WM_CLOSE) {
        // A tool that closes a program's windows one by one reaches this
        // hidden window too. Left to DefWindowProc it would destroy the window
        // and every form it owns while the loop runs on: close as the exit
        // command does instead (the main form's close query, then the end).
        if (mainForm_)
            Guarded([&] { mainForm_->Close(); });
        else
            Terminate();
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// --- SystemModalScope --------------------------------------------------------

SystemModalScope::SystemModalScope() : outer_(innermostScope) {
    innermostScope = this;
    // Without the hook the dialog cannot be closed from outside, but the
    // quit is still passed on when it ends.
    hook_.reset(::SetWindowsHookExW(WH_CBT, &SystemModalScope::CbtProc, nullptr, ::GetCurrentThreadId()));
}

SystemModalScope::~SystemModalScope() {
    hook_.reset();
    innermostScope = outer_;
    if (Application* app = Application::Current(); app && app->quitRequested_)
        ::PostQuitMessage(app->exitCode_);
}

LRESULT CALLBACK SystemModalScope::CbtProc(int code, WPARAM wp, LPARAM lp) {
    // Every scope's hook calls here; the first call notes the window.
    if (code == HCBT_CREATEWND && innermostScope && !innermostScope->window_) {
        const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lp);
        const auto hwnd = reinterpret_cast<HWND>(wp);
        if (!(create->lpcs->style & WS_CHILD) && IsDialogWindow(hwnd)) {
            innermostScope->window_ = hwnd;
            // Opened after the end was requested: it must not stay.
            if (Application* app = Application::Current(); app && app->quitRequested_)
                ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace vesper::win
