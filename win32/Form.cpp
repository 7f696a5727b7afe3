#include "win32/Form.h"

#include <algorithm>

#include "clockface/RectMath.h"
#include "win32/Application.h"
#include "win32/Dpi.h"
#include "win32/ErrorReport.h"
#include "win32/GdiCanvas.h"
#include "win32/RectConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
constexpr wchar_t kFormClass[] = L"VesperForm";

// Falls back to the executable's module when no Application exists.
HINSTANCE CurrentInstance() {
    Application* app = Application::Current();
    return app ? app->Instance() : ::GetModuleHandleW(nullptr);
}
}  // namespace

Form::Form() = default;

Form::~Form() {
    // Handlers may refer to members of a derived form that are already gone, so they are emptied
    // before destroying the window sends its last messages. WndProc skips an empty handler.
    for (auto& [msg, handler] : handlers_) handler = nullptr;
    window_.Destroy();
}

HWND Form::Handle() {
    // Asking for the handle is what creates the window. Methods that must not cause this, such as
    // Hide and Visible, test window_ instead.
    if (!window_) CreateHandle();
    return window_.Handle();
}

Form* Form::FromHandle(HWND hwnd) noexcept {
    if (!hwnd) return nullptr;
    wchar_t name[32];
    // The class name is checked before the cast, since a window of another class holds no Form. A
    // name too long for the buffer is cut to 31 characters, still longer than kFormClass, so it
    // cannot match by accident.
    if (!::GetClassNameW(hwnd, name, 32) || std::wstring_view(name) != kFormClass) return nullptr;
    return static_cast<Form*>(BoundWindow::TargetOf(hwnd));
}

void Form::SetCaption(std::wstring caption) {
    caption_ = std::move(caption);
    if (window_) ::SetWindowTextW(window_.Handle(), caption_.c_str());
}

void Form::SetFormStyle(FormStyle style) {
    formStyle_ = style;
    if (window_) ApplyTopmost();
}

int Form::ScreenDpi() noexcept {
    return SystemDpi();
}

int Form::Dpi() const noexcept {
    // Until the window's own DPI is known, the screen's is used, so that sizes can be worked out
    // before creation.
    return dpi_ > 0 ? dpi_ : ScreenDpi();
}

int Form::Scale(int designed) const noexcept {
    // MulDiv rounds to the nearest whole number: 75 at 144 DPI is 112.5 and gives 113. A form that
    // is not scaled gets the number back unchanged.
    return scaled_ ? ::MulDiv(designed, Dpi(), 96) : designed;
}

void Form::ApplyDpi(int dpi, const RECT* suggested) {
    // Set first, because Scale, the client size and the fonts below all read it.
    dpi_ = dpi;
    if (!scaled_) return;
    HWND hwnd = window_.Handle();
    // Windows suggests a rectangle with WM_DPICHANGED; CreateHandle has none and passes null.
    if (suggested)
        ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Keeps the suggested position but works the size out again from the designed client area, so
    // repeated moves between monitors do not add up rounding errors.
    if (designedClient_) SetClientSize(designedClient_->cx, designedClient_->cy);
    font_.reset();
    if (!controls_.empty()) {
        HFONT f = Font();
        // The form's font goes to all controls before any is rescaled. A label's Rescale measures
        // its text with the current font and may put its own font in place, which a later
        // WM_SETFONT would overwrite.
        for (ChildControl* c : controls_)
            if (c->Handle()) ::SendMessageW(c->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
        for (ChildControl* c : controls_) c->Rescale();
    }
    ::InvalidateRect(hwnd, nullptr, TRUE);
}

void Form::SetColor(Color color) {
    color_ = color;
    // Dropping the brush is enough: BackgroundBrush makes one in the new colour when the repaint
    // asks for it.
    brush_.reset();
    if (window_) ::InvalidateRect(window_.Handle(), nullptr, TRUE);
}

HBRUSH Form::BackgroundBrush() {
    // A system colour is turned into RGB at this moment, so the brush goes stale when the theme
    // changes; SystemColorsChanged drops it for that reason. The form owns the brush, and callers
    // may use it but not delete it.
    if (!brush_) brush_.reset(Check(::CreateSolidBrush(ColorToRGB(color_)), "CreateSolidBrush"));
    return brush_.get();
}

void Form::SetFont(const FontSpec& font) {
    fontSpec_ = font;
    font_.reset();
    if (!controls_.empty()) {
        HFONT f = Font();
        for (ChildControl* c : controls_)
            if (c->Handle()) ::SendMessageW(c->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
    }
}

HFONT Form::Font() {
    // Made at the current scale, so ApplyDpi and SetFont reset it whenever its height or
    // description changes.
    if (!font_) font_ = MakeFont(fontSpec_);
    return font_.get();
}

// The caller owns the result; a label keeps one of its own this way. Scale preserves the sign of
// the height, which CreateFontW needs, as a negative value means character height and a positive
// one cell height.
UniqueFont Form::MakeFont(const FontSpec& font) const {
    return UniqueFont(
        Check(::CreateFontW(Scale(font.Height), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                            font.CharSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, ResolveFontFace(font.Name).c_str()),
              "CreateFontW"));
}

int Form::Left() {
    // Before creation this is the stored value, with 0 in place of CW_USEDEFAULT. Afterwards it is
    // the real window's edge in screen coordinates.
    if (!window_) return designedLeft_ == CW_USEDEFAULT ? 0 : designedLeft_;
    RECT r{};
    ::GetWindowRect(window_.Handle(), &r);
    return r.left;
}

int Form::Top() {
    if (!window_) return designedTop_ == CW_USEDEFAULT ? 0 : designedTop_;
    RECT r{};
    ::GetWindowRect(window_.Handle(), &r);
    return r.top;
}

int Form::Width() {
    if (!window_) return designedWidth_ == CW_USEDEFAULT ? 0 : designedWidth_;
    RECT r{};
    ::GetWindowRect(window_.Handle(), &r);
    return r.right - r.left;
}

int Form::Height() {
    if (!window_) return designedHeight_ == CW_USEDEFAULT ? 0 : designedHeight_;
    RECT r{};
    ::GetWindowRect(window_.Handle(), &r);
    return r.bottom - r.top;
}

void Form::SetLeft(int left) {
    SetBounds(left, Top(), Width(), Height());
}

void Form::SetTop(int top) {
    SetBounds(Left(), top, Width(), Height());
}

void Form::SetSize(int width, int height) {
    SetBounds(Left(), Top(), width, height);
}

void Form::SetBounds(int left, int top, int width, int height) {
    if (!window_) {
        designedLeft_ = left;
        designedTop_ = top;
        designedWidth_ = width;
        designedHeight_ = height;
        // The outer size given last takes over: CreateHandle would otherwise prefer a client size
        // set earlier.
        designedClient_.reset();
        return;
    }
    ::SetWindowPos(window_.Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetClientSize(int width, int height) {
    // Kept unscaled, so that CreateHandle and ApplyDpi can scale it for whatever DPI applies then.
    // A width of 300 gives a client area of 450 pixels at 144 DPI, with the frame added outside
    // it.
    designedClient_ = SIZE{width, height};
    if (!window_) return;
    // The frame as the system draws it: at the window's DPI, which may not
    // be the system's.
    const SIZE size = WindowSizeForClient(
        Scale(width), Scale(height), static_cast<DWORD>(::GetWindowLongPtrW(window_.Handle(), GWL_STYLE)),
        static_cast<DWORD>(::GetWindowLongPtrW(window_.Handle(), GWL_EXSTYLE)), WindowDpi(window_.Handle()));
    ::SetWindowPos(window_.Handle(), nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CreateParams(CreateParamsData& params) {
    params.Caption = caption_;
    Application* app = Application::Current();
    // For a popup window this is the owner, not a parent: the form stays above it and is destroyed
    // with it.
    params.WndParent = app ? app->Handle() : nullptr;
    switch (borderStyle_) {
        case BorderStyle::Dialog:
            params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
            params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
        case BorderStyle::None:
            // Without caption or border the client area covers the whole window.
            params.Style = WS_POPUP | WS_CLIPSIBLINGS;
            params.ExStyle = 0;
            break;
    }
    if (designedLeft_ != CW_USEDEFAULT) {
        params.X = designedLeft_;
        params.Y = designedTop_ == CW_USEDEFAULT ? 0 : designedTop_;
    }
    if (designedWidth_ != CW_USEDEFAULT) {
        params.Width = Scale(designedWidth_);
        params.Height = Scale(designedHeight_);
    }
}

void Form::CreateHandle() {
    if (creating_) throw std::logic_error("form handle requested while it is being created");
    creating_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{creating_};

    CreateParamsData params;
    CreateParams(params);
    if (designedClient_) {
        const SIZE size = WindowSizeForClient(Scale(designedClient_->cx), Scale(designedClient_->cy),
                                              params.Style, params.ExStyle, Dpi());
        params.Width = size.cx;
        params.Height = size.cy;
    }
    if (params.Width == CW_USEDEFAULT || params.X == CW_USEDEFAULT) {
        // Popup windows take no system default; cascade like a new window would.
        if (params.X == CW_USEDEFAULT) params.X = params.Y = 0;
        if (params.Width == CW_USEDEFAULT) params.Width = params.Height = 0;
    }
    HINSTANCE instance = CurrentInstance();
    Application* app = Application::Current();
    WindowClass cls{kFormClass, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW)};
    cls.icon = app ? app->Icon() : nullptr;
    cls.smallIcon = app ? app->SmallIcon() : nullptr;
    WindowOptions options{params.ExStyle, params.Caption.c_str(), params.Style,  params.X,
                          params.Y,       params.Width,           params.Height, params.WndParent};
    window_.Create(*this, instance, cls, options);
    // Made at the screen's DPI; a window on a monitor of another takes its
    // own before any control is made.
    const int windowDpi = WindowDpi(window_.Handle());
    if (windowDpi != Dpi())
        Form::ApplyDpi(windowDpi, nullptr);  // the form's own overrides run once it is made
    else
        dpi_ = windowDpi;
    ApplyTopmost();
    CreateChildren();
}

void Form::ApplyTopmost() {
    ::SetWindowPos(window_.Handle(), formStyle_ == FormStyle::StayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0,
                   0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::Show() {
    ShowWindowAs(true);
}

void Form::ShowInactive() {
    ShowWindowAs(false);
}

void Form::ShowWindowAs(bool activate) {
    HWND hwnd = Handle();
    // Placement and FormShow belong to the change from hidden to shown. A form that is already
    // visible is merely brought to the front below.
    if (!::IsWindowVisible(hwnd)) {
        // Centred at the first showing only, so a form that was moved and hidden comes back where
        // it was.
        if (!shownOnce_ && position_ == FormPosition::ScreenCenter) {
            RECT r{};
            ::GetWindowRect(hwnd, &r);
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
            // The centre of the whole primary monitor, taskbar included, as
            // the class library's poScreenCenter places a form.
            const Rect centred = CentredIn(ToRect(r), ToRect(mi.rcMonitor));
            ::SetWindowPos(hwnd, nullptr, centred.left, centred.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        shownOnce_ = true;
        // After centring and before showing, so the placement function has the last word and the
        // window does not jump in view.
        PlaceOnScreen();
        // Stays set while ShowWindow and FormShow run, so code called from them can tell that the
        // form is being shown without activation.
        showingInactive_ = !activate;
        ::ShowWindow(hwnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
        // An exception from FormShow is reported and the form still comes to the front.
        Guarded([&] { FormShow(); });
        showingInactive_ = false;
    }
    if (!activate) {
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(hwnd);
}

namespace {
// One placement function for all forms, built at first use. While it is empty, PlaceOnScreen does
// nothing.
Form::ScreenPlacement& Placement() {
    static Form::ScreenPlacement placement;
    return placement;
}
}  // namespace

void Form::SetScreenPlacement(ScreenPlacement placement) {
    Placement() = std::move(placement);
}

void Form::PlaceOnScreen() {
    if (!Placement() || !placedOnScreen_) return;
    HWND hwnd = window_.Handle();
    RECT window{};
    if (!::GetWindowRect(hwnd, &window)) return;
    const Rect r = ToRect(window);
    std::optional<Rect> clear;
    if (keepClear_) Guarded([&] { clear = keepClear_(); });
    const Rect placed = Placement()(r, clear ? &*clear : nullptr);
    if (placed == r) return;
    const bool resized = placed.Width() != r.Width() || placed.Height() != r.Height();
    ::SetWindowPos(hwnd, nullptr, placed.left, placed.top, placed.Width(), placed.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Smaller than designed: controls that fill the client area follow.
    if (resized)
        for (ChildControl* c : controls_) c->Rescale();
}

void Form::Hide() {
    if (window_) ::ShowWindow(window_.Handle(), SW_HIDE);
}

bool Form::Visible() const noexcept {
    return window_ && ::IsWindowVisible(window_.Handle());
}

bool Form::CloseQuery() {
    bool canClose = true;
    // Closing is allowed unless FormCloseQuery says otherwise. If it throws, the answer is no and
    // the form stays open.
    if (!Guarded([&] { FormCloseQuery(canClose); })) return false;
    return canClose;
}

void Form::Close() {
    if (modal_) {
        // A modal form is not hidden here. Setting the result ends the loop in ShowModal, whose
        // cleanup hides it. A result chosen earlier, say by a button, is kept.
        if (CloseQuery() && modalResult_ == mrNone) modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    Application* app = Application::Current();
    // Closing the main form ends the program; another form is hidden with its window intact, ready
    // to be shown again.
    if (app && app->MainForm() == this)
        app->Terminate();
    else
        Hide();
}

namespace {
struct DisableContext {
    HWND keep;
    std::vector<HWND> disabled;
};
BOOL CALLBACK DisableOthers(HWND hwnd, LPARAM lp) {
    auto* ctx = reinterpret_cast<DisableContext*>(lp);
    // Windows that were disabled already are not recorded, so they are not enabled afterwards by
    // mistake. With one modal form inside another, the inner one leaves alone what the outer one
    // disabled.
    if (hwnd != ctx->keep && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
        ::EnableWindow(hwnd, FALSE);
        ctx->disabled.push_back(hwnd);
    }
    // TRUE continues the enumeration.
    return TRUE;
}
}  // namespace

int Form::ShowModal() {
    Application* app = Application::Current();
    // Refuses to start a second loop for the same form, or a loop without an application to fetch
    // messages.
    if (modal_ || !app) return mrNone;
    if (app->Terminated()) return mrCancel;  // the program is ending
    // Created before anything is disabled, so a failure here leaves the other windows usable.
    HWND hwnd = Handle();
    ::ReleaseCapture();
    // Read before the others are disabled, while the active window is still the one to return to.
    HWND previousActive = ::GetActiveWindow();
    DisableContext ctx{hwnd, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), DisableOthers, reinterpret_cast<LPARAM>(&ctx));
    modal_ = true;
    // Cleared before Show, so a result set in FormShow counts and the loop ends without waiting
    // for a message.
    modalResult_ = mrNone;
    // Runs on every way out, also when an exception leaves the loop, so the other windows do not
    // stay disabled.
    struct Restore {
        Form& form;
        DisableContext& ctx;
        HWND previousActive;
        ~Restore() {
            // Enable the others before hiding, so activation returns to one of them.
            for (HWND h : ctx.disabled)
                if (::IsWindow(h)) ::EnableWindow(h, TRUE);
            form.Hide();
            form.modal_ = false;
            if (previousActive && ::IsWindow(previousActive) && ::IsWindowVisible(previousActive))
                ::SetActiveWindow(previousActive);
        }
    } restore{*this, ctx, previousActive};
    Show();
    while (modalResult_ == mrNone && !app->Terminated()) app->HandleMessage();
    // Still mrNone here means that the program is ending, which callers see as a cancel.
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void Form::SetFocus() {
    if (window_) ::SetFocus(window_.Handle());
}

void Form::RegisterControl(ChildControl& control) {
    // The list holds plain pointers and owns nothing, so a control must unregister before it is
    // destroyed. Registering twice adds no second entry.
    if (std::find(controls_.begin(), controls_.end(), &control) == controls_.end())
        controls_.push_back(&control);
    // A new control starts with the form's font; a label with a font of its own replaces it
    // afterwards.
    if (control.Handle())
        ::SendMessageW(control.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

void Form::UnregisterControl(ChildControl& control) noexcept {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void Form::SetTabOrder(std::initializer_list<HWND> order) noexcept {
    // The dialog keys follow the Z order of the children. The first window goes to the top and the
    // next ones directly below their predecessor, so a list of a, b, c is tabbed through in that
    // order.
    HWND after = HWND_TOP;
    for (HWND h : order) {
        ::SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = h;
    }
}

// A message has at most one handler. A new one replaces the old, and an empty one removes it.
void Form::SetMessageHandler(UINT message, MessageHandler handler) {
    if (handler)
        handlers_[message] = std::move(handler);
    else
        handlers_.erase(message);
}

void Form::DoCreate() {
    Guarded([&] { FormCreate(); });
}

void Form::DoDestroy() {
    // FormDestroy runs while the window still exists, and the window is destroyed even if it
    // throws.
    Guarded([&] { FormDestroy(); });
    window_.Destroy();
}

ChildControl* Form::FindControl(HWND child) const noexcept {
    // A control without a window also has a null handle and would match. Null does occur here:
    // WM_COMMAND from a menu or accelerator carries no window.
    if (!child) return nullptr;
    for (ChildControl* c : controls_)
        if (c->Handle() == child) return c;
    return nullptr;
}

void Form::PaintBackground(HDC dc) {
    HBRUSH brush = BackgroundBrush();
    if (::WindowFromDC(dc) != window_.Handle()) {
        // A child painting the form under itself (a themed button's rounded
        // corners): its DC is clipped to the child, so fill all of it.
        FillClient(dc);
        return;
    }
    // The clipping changed below must not remain in the caller's DC, so its state is saved here
    // and restored at the end.
    int saved = ::SaveDC(dc);
    // Child windows paint themselves; painting under them would show the
    // form's colour for a moment, as on every change of the clock's colour.
    for (HWND child = ::GetWindow(window_.Handle(), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // The area under a hidden child belongs to the form and has to be painted.
        if (!::IsWindowVisible(child)) continue;
        RECT c{};
        ::GetWindowRect(child, &c);
        ::MapWindowPoints(nullptr, window_.Handle(), reinterpret_cast<POINT*>(&c), 2);
        ::ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
    }
    RECT r{};
    ::GetClientRect(window_.Handle(), &r);
    ::FillRect(dc, &r, brush);
    ::RestoreDC(dc, saved);
}

void Form::FillClient(HDC dc) {
    RECT r{};
    ::GetClientRect(window_.Handle(), &r);
    ::FillRect(dc, &r, BackgroundBrush());
}

void Form::SystemColorsChanged() {
    // The background may be a system colour: make its brush afresh.
    brush_.reset();
    // Only top-level windows hear of the change; the common controls
    // (up-downs, tooltips) keep their old colours unless told.
    for (HWND child = ::GetWindow(window_.Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
    ::RedrawWindow(window_.Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

HWND Form::FocusedPushButton() const noexcept {
    HWND focus = ::GetFocus();
    // Restricted to registered controls, so a window nested inside a control does not count.
    if (!focus || !FindControl(focus)) return nullptr;
    const auto code = ::SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    // Push buttons report one of these two bits. Check boxes and edits report neither, so Enter is
    // not turned into a press for them.
    return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON) ? focus : nullptr;
}

LRESULT Form::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    return ::DefWindowProcW(window_.Handle(), msg, wp, lp);
}

LRESULT Form::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (auto it = handlers_.find(msg); it != handlers_.end() && it->second) {
        MessageHandler handler = it->second;  // a handler may replace itself
        if (std::optional<LRESULT> r = handler(wp, lp)) return *r;
    }
    if (msg == WM_DPICHANGED) {
        ApplyDpi(HIWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
    }
    switch (msg) {
        case WM_CLOSE:
            Close();
            return 0;
        case WM_QUERYENDSESSION:
            return CloseQuery() ? TRUE : FALSE;
        case WM_ERASEBKGND:
            PaintBackground(reinterpret_cast<HDC>(wp));
            return 1;
        case WM_PRINTCLIENT:
            // Asked to paint into another DC, e.g. under a themed button.
            if (lp & PRF_ERASEBKGND || lp & PRF_CLIENT) FillClient(reinterpret_cast<HDC>(wp));
            return 0;
        case WM_SYSCOLORCHANGE:
            SystemColorsChanged();
            return 0;
        case DM_GETDEFID:
            // The keyboard's Enter presses the focused push button, as Space
            // does; the dialog keys ask for the default button to press.
            if (HWND button = FocusedPushButton()) return MAKELRESULT(::GetDlgCtrlID(button), DC_HASDEFID);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(window_.Handle(), focus)) savedFocus_ = focus;
            } else if (!controls_.empty()) {
                HWND target =
                    savedFocus_ && ::IsWindow(savedFocus_) && ::IsChild(window_.Handle(), savedFocus_)
                        ? savedFocus_
                        : ::GetNextDlgTabItem(window_.Handle(), nullptr, FALSE);
                if (target) {
                    ::SetFocus(target);
                    return 0;
                }
            }
            break;
        case WM_COMMAND:
            if (ChildControl* c = FindControl(reinterpret_cast<HWND>(lp)))
                if (c->OnCommand(HIWORD(wp))) return 0;
            // The dialog keys' Esc: IDCANCEL from no control of the form's
            // (none has that id: theirs count from 1000).
            if (closedByEscape_ && LOWORD(wp) == IDCANCEL && HIWORD(wp) == BN_CLICKED &&
                !FindControl(reinterpret_cast<HWND>(lp))) {
                Close();
                return 0;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lp);
            if (ChildControl* c = FindControl(header->hwndFrom)) {
                LRESULT result = 0;
                if (c->OnNotify(*header, result)) return result;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            auto dc = reinterpret_cast<HDC>(wp);
            if (ChildControl* c = FindControl(reinterpret_cast<HWND>(lp)))
                if (HBRUSH b = c->OnCtlColor(dc)) return reinterpret_cast<LRESULT>(b);
            if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
                // Labels and buttons sit on the form's own colour.
                ::SetBkColor(dc, ColorToRGB(color_));
                ::SetTextColor(dc, ColorToRGB(fontSpec_.FontColor));
                return reinterpret_cast<LRESULT>(BackgroundBrush());
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (item->CtlType != ODT_MENU)
                if (ChildControl* c = FindControl(item->hwndItem))
                    if (c->OnDrawItem(*item)) return TRUE;
            break;
        }
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (item->CtlType != ODT_MENU)
                if (ChildControl* c =
                        FindControl(::GetDlgItem(window_.Handle(), static_cast<int>(item->CtlID))))
                    if (c->OnMeasureItem(*item)) return TRUE;
            break;
        }
        default:
            break;
    }
    return DefaultProc(msg, wp, lp);
}

}  // namespace vesper::win
