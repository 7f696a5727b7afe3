// The base of the program's windows: a top-level window owned by the
// application's window, created on first use of its handle through the
// CreateParams hook, with the events the forms handle (create, show, close
// query, destroy), modeless and modal showing, hide-on-close, dialog border,
// stay-on-top, screen centring on the first showing, a font for its
// controls, and scaling of sizes designed at 96 pixels per inch.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clockface/Color.h"
#include "clockface/Geometry.h"
#include "win32/ColorRef.h"
#include "win32/Handles.h"
#include "win32/WindowBinding.h"

namespace vesper::win {

class Application;

enum class BorderStyle {
    Dialog,  // fixed size, caption with the close button only
    None,    // no caption and no frame
};

enum class FormStyle { Normal, StayOnTop };

enum class FormPosition {
    Default,       // where the system places a new window
    ScreenCenter,  // centred on the screen when first shown
};

// What the window is created with; CreateParams may change any of it.
struct CreateParamsData {
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int Width = CW_USEDEFAULT;
    int Height = CW_USEDEFAULT;
    HWND WndParent = nullptr;
};

// A font as designed: negative height = character height in pixels,
// positive = cell height; at 96 pixels per inch.
struct FontSpec {
    std::wstring Name = L"ＭＳ Ｐゴシック";
    int Height = -12;
    bool Bold = false;
    BYTE CharSet = SHIFTJIS_CHARSET;
    Color FontColor = static_cast<Color>(0x80000008);  // clWindowText
};

// A child window hosted by a form. The form forwards the notifications the
// child sends to its parent back to it.
class ChildControl {
public:
    virtual ~ChildControl() = default;
    virtual HWND Handle() const = 0;
    // WM_COMMAND from this control; true when handled.
    virtual bool OnCommand(WORD /*code*/) { return false; }
    // WM_NOTIFY from this control; true when handled, with the result set.
    virtual bool OnNotify(NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
    // WM_CTLCOLOR*: a brush to paint the control's background, or null for
    // the default. May set text colour and background mode on dc.
    virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }
    // The form's DPI changed: take the designed bounds and fonts at
    // Owner's new scale. The form's own font has been sent already.
    virtual void Rescale() {}
    // WM_DRAWITEM / WM_MEASUREITEM for an owner-drawn control.
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    virtual bool OnMeasureItem(MEASUREITEMSTRUCT& /*item*/) { return false; }
};

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrCancel = 2;

class Form : private MessageTarget {
public:
    Form();
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // The window handle, created on first use.
    HWND Handle();
    bool HandleAllocated() const noexcept { return static_cast<bool>(window_); }
    // The form bound to a window of ours, or null.
    static Form* FromHandle(HWND hwnd) noexcept;

    // Design-time properties: set them in the constructor, before the handle.
    void SetCaption(std::wstring caption);
    const std::wstring& Caption() const noexcept { return caption_; }
    void SetBorderStyle(BorderStyle style) noexcept { borderStyle_ = style; }
    void SetFormStyle(FormStyle style);
    void SetPosition(FormPosition position) noexcept { position_ = position; }
    // Sizes designed at 96 pixels per inch are scaled to the DPI of the
    // window's monitor when Scaled is on (the default), and again when the
    // window moves to a monitor of another DPI.
    void SetScaled(bool scaled) noexcept { scaled_ = scaled; }
    bool Scaled() const noexcept { return scaled_; }
    int Scale(int designed) const noexcept;
    // The DPI sizes are scaled to: the window's, or the screen's before the
    // window exists.
    int Dpi() const noexcept;
    static int ScreenDpi() noexcept;

    // The window's background colour.
    void SetColor(Color color);
    Color GetColor() const noexcept { return color_; }
    // A solid brush of that colour, made at the first need after each
    // change; the form and the controls on its colour all paint with it, so
    // none keeps a stale copy.
    HBRUSH BackgroundBrush();

    // The font of the form's controls (WM_SETFONT to each registered one).
    void SetFont(const FontSpec& font);
    const FontSpec& GetFontSpec() const noexcept { return fontSpec_; }
    HFONT Font();
    // A font as designed, scaled like the form's sizes.
    UniqueFont MakeFont(const FontSpec& font) const;

    // Outer bounds in screen pixels (not scaled).
    int Left();
    int Top();
    int Width();
    int Height();
    void SetLeft(int left);
    void SetTop(int top);
    void SetBounds(int left, int top, int width, int height);
    void SetSize(int width, int height);
    // Client size as designed (scaled when Scaled).
    void SetClientSize(int width, int height);

    // How a form is placed when it shows: given its window rectangle and a
    // screen rectangle it should keep clear of (or null), the rectangle to
    // use. The program sets it once; without it a form stays where it is.
    // The program's own rectangles: RECT stays inside the form.
    using ScreenPlacement = std::function<Rect(const Rect& window, const Rect* keepClear)>;
    static void SetScreenPlacement(ScreenPlacement placement);
    // Off for a form that keeps its own rule for where it may stand.
    void SetPlacedOnScreen(bool placed) noexcept { placedOnScreen_ = placed; }
    // Esc closes the form as its title bar's close button does (the dialog
    // keys' cancel); off by default (the clock window must not end on Esc).
    void SetClosedByEscape(bool closed) noexcept { closedByEscape_ = closed; }
    // The screen rectangle this form should not cover when it shows (the
    // clock's disc for the settings dialog), or none.
    void SetKeepClear(std::function<std::optional<Rect>()> keepClear) { keepClear_ = std::move(keepClear); }

    // Makes the window visible (modeless) and brings it to the front.
    void Show();
    // Makes the window visible without activating it: the keyboard focus
    // stays where the user is typing.
    void ShowInactive();
    // True while FormShow runs for ShowInactive.
    bool ShowingInactive() const noexcept { return showingInactive_; }
    void Hide();
    bool Visible() const noexcept;
    // Asks the close query; a modal form then ends its loop, the main form
    // ends the program and any other form is hidden.
    void Close();
    // Shows the form modally: the other windows of the program are disabled
    // until the form closes; returns the modal result.
    int ShowModal();
    int ModalResult() const noexcept { return modalResult_; }
    bool IsModal() const noexcept { return modal_; }
    // Runs the close query; an exception counts as a refusal.
    bool CloseQuery();
    void SetFocus();

    // Child controls whose notifications this form forwards.
    void RegisterControl(ChildControl& control);
    void UnregisterControl(ChildControl& control) noexcept;
    bool HasControls() const noexcept { return !controls_.empty(); }
    // Puts the controls in this tab order (z-order of the child windows).
    static void SetTabOrder(std::initializer_list<HWND> order) noexcept;

    // A handler for one message number, ahead of the form's own handling.
    // It returns a result when it handled the message.
    using MessageHandler = std::function<std::optional<LRESULT>(WPARAM, LPARAM)>;
    void SetMessageHandler(UINT message, MessageHandler handler);

    // Runs the creation handler; the application calls this once, right
    // after constructing the form.
    void DoCreate();
    // Runs the destroy handler and destroys the window.
    void DoDestroy();

protected:
    // Fills the creation parameters from the design properties; overrides
    // call the base first and then change what they need.
    virtual void CreateParams(CreateParamsData& params);
    // Creates the child windows once the form's own window exists.
    virtual void CreateChildren() {}

    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& /*canClose*/) {}
    virtual void FormDestroy() {}

    // The form's message handling; overrides pass what they do not handle on.
    virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);

    // The one way from a new DPI (WM_DPICHANGED, `suggested` the system's
    // rectangle) to a form laid out at it: a scaled form takes its designed
    // client size, font and controls there; a form that draws at its own
    // scale overrides this and calls it first.
    virtual void ApplyDpi(int dpi, const RECT* suggested);
    // Through the program's ScreenPlacement, before each showing, and by a
    // form that grows while shown.
    void PlaceOnScreen();

private:
    void CreateHandle();
    void ShowWindowAs(bool activate);
    void ApplyTopmost();
    void PaintBackground(HDC dc);
    void FillClient(HDC dc);
    void SystemColorsChanged();
    // The focused child, when it is a push button of this form.
    HWND FocusedPushButton() const noexcept;
    ChildControl* FindControl(HWND child) const noexcept;
    LRESULT HandleMessage(HWND, UINT msg, WPARAM wp, LPARAM lp) final { return WndProc(msg, wp, lp); }

    HWND savedFocus_ = nullptr;
    std::wstring caption_;
    BorderStyle borderStyle_ = BorderStyle::Dialog;
    FormStyle formStyle_ = FormStyle::Normal;
    FormPosition position_ = FormPosition::Default;
    bool scaled_ = true;
    int dpi_ = 0;  // the window's, once it exists
    bool shownOnce_ = false;
    bool showingInactive_ = false;
    bool modal_ = false;
    bool creating_ = false;
    int modalResult_ = mrNone;
    int designedLeft_ = CW_USEDEFAULT;
    int designedTop_ = CW_USEDEFAULT;
    int designedWidth_ = CW_USEDEFAULT;
    int designedHeight_ = CW_USEDEFAULT;
    std::optional<SIZE> designedClient_;
    Color color_ = static_cast<Color>(0x8000000F);  // clBtnFace
    UniqueBrush brush_;
    FontSpec fontSpec_;
    UniqueFont font_;
    std::vector<ChildControl*> controls_;
    std::map<UINT, MessageHandler> handlers_;
    std::function<std::optional<Rect>()> keepClear_;
    bool placedOnScreen_ = true;
    bool closedByEscape_ = false;
    BoundWindow window_;  // last: destroyed first
};

}  // namespace vesper::win
