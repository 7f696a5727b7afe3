#include "win32/Panel.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "win32/ErrorReport.h"
#include "win32/Form.h"
#include "win32/ImageControl.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
constexpr wchar_t kPanelClass[] = L"VesperPanel";
}

Panel::Panel(int left, int top, int width, int height, Color color)
    : bounds_{left, top, left + width, top + height}, color_(color) {}

Panel::~Panel() {
    tooltip_.reset();
    window_.Destroy();
    for (ImageControl* image : images_) image->parent_ = nullptr;
}

void Panel::Create(HWND parent) {
    if (window_) return;
    WindowClass cls{kPanelClass};
    cls.cursor = ::LoadCursorW(nullptr, IDC_ARROW);
    WindowOptions options;
    options.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    options.x = bounds_.left;
    options.y = bounds_.top;
    options.width = bounds_.right - bounds_.left;
    options.height = bounds_.bottom - bounds_.top;
    options.parent = parent;
    window_.Create(*this, ::GetModuleHandleW(nullptr), cls, options);
    UpdateHints();
}

void Panel::SetBounds(int left, int top, int width, int height) {
    bounds_ = RECT{left, top, left + width, top + height};
    if (!window_.Handle()) return;
    ::MoveWindow(window_.Handle(), left, top, width, height, TRUE);
    UpdateHints();  // the tooltip's rectangles follow the images
}

void Panel::SetColor(Color color) {
    color_ = color;
    brush_.reset();
    if (window_.Handle()) ::InvalidateRect(window_.Handle(), nullptr, FALSE);
}

void Panel::Add(ImageControl& image) {
    if (std::find(images_.begin(), images_.end(), &image) == images_.end()) images_.push_back(&image);
    image.parent_ = this;
    image.shown_.clear();
    UpdateHints();
    image.Invalidate();
}

void Panel::Remove(ImageControl& image) noexcept {
    images_.erase(std::remove(images_.begin(), images_.end(), &image), images_.end());
    if (captured_ == &image) captured_ = nullptr;
    image.parent_ = nullptr;
    image.shown_.clear();
}

void Panel::RemoveHints() noexcept {
    if (!tooltip_) return;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = window_.Handle();
        tool.uId = i + 1;
        ::SendMessageW(tooltip_.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void Panel::UpdateHints() {
    if (!window_.Handle()) return;
    bool any = std::any_of(images_.begin(), images_.end(),
                           [](const ImageControl* i) { return i->ShowHint() && !i->Hint().empty(); });
    if (!any && !tooltip_) return;
    if (!tooltip_) {
        // Always shown: the clock is rarely the active window.
        tooltip_.reset(
            Check(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, ::GetAncestor(window_.Handle(), GA_ROOT),
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr),
                  "CreateWindowExW"));
        // The form owns the tooltip and destroys it before its children, this
        // panel among them: hear of it, so the handle is never destroyed twice.
        ::SetWindowSubclass(tooltip_.get(), &Panel::TooltipProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    RemoveHints();
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const ImageControl& image = *images_[i];
        if (!image.ShowHint() || image.Hint().empty()) continue;
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = window_.Handle();
        tool.uId = i + 1;
        std::wstring text = Widen(image.Hint());
        // Mouse messages are relayed from WndProc rather than by letting the
        // tooltip subclass the panel: a subclassed window pays for the
        // subclass lookup on every message, each repaint included.
        tool.uFlags = 0;
        tool.rect = image.Bounds();
        tool.lpszText = text.data();
        ::SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

ImageControl* Panel::ImageAt(int x, int y) const noexcept {
    POINT pt{x, y};
    for (auto it = images_.rbegin(); it != images_.rend(); ++it)
        if (::PtInRect(&(*it)->Bounds(), pt)) return *it;
    return nullptr;
}

void Panel::Paint() {
    PaintDc paint(window_.Handle());
    HDC dc = paint.get();
    // Pictures first, then the colour around them: nothing is drawn twice,
    // so a new frame never flickers.
    for (const ImageControl* image : images_) {
        if (!image->HasPicture()) continue;
        image->Paint(dc);
        const RECT& r = image->Bounds();
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    if (!brush_) brush_.reset(::CreateSolidBrush(ColorToRGB(color_)));
    RECT client{};
    ::GetClientRect(window_.Handle(), &client);
    ::FillRect(dc, &client, brush_.get());
}

void Panel::RelayToTooltip(UINT msg, WPARAM wp, LPARAM lp) const noexcept {
    if (!tooltip_) return;
    MSG relayed{};
    relayed.hwnd = window_.Handle();
    relayed.message = msg;
    relayed.wParam = wp;
    relayed.lParam = lp;
    relayed.time = static_cast<DWORD>(::GetMessageTime());
    DWORD pos = ::GetMessagePos();
    relayed.pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ::SendMessageW(tooltip_.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT Panel::HandleMessage(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEMOVE || (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONUP)) RelayToTooltip(msg, wp, lp);
    switch (msg) {
        case WM_GETOBJECT:
            if (OnGetObject) {
                auto answer = OnGetObject;  // the handler may replace itself
                if (std::optional<LRESULT> object = answer(wp, lp)) return *object;
            }
            return ::DefWindowProcW(window_.Handle(), msg, wp, lp);
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers everything
        case WM_SYSCOLORCHANGE:
            // The colour may be a system colour; the tooltip draws in them.
            brush_.reset();
            if (tooltip_) ::SendMessageW(tooltip_.get(), WM_SYSCOLORCHANGE, wp, lp);
            ::InvalidateRect(window_.Handle(), nullptr, FALSE);
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            int x = GET_X_LPARAM(lp);
            int y = GET_Y_LPARAM(lp);
            ImageControl* image = ImageAt(x, y);
            if (!image) return 0;
            if (msg == WM_LBUTTONDOWN) {
                // A left press keeps the mouse until release, as a drag needs.
                ::SetCapture(window_.Handle());
                captured_ = image;
            }
            MouseButton button = msg == WM_LBUTTONDOWN   ? MouseButton::Left
                                 : msg == WM_RBUTTONDOWN ? MouseButton::Right
                                                         : MouseButton::Middle;
            if (image->OnMouseDown) {
                // A press may open a menu here, whose loop runs the tooltip's
                // timers: a hint the mouse was resting for would pop up over
                // the menu. No hint while the press is handled.
                RemoveHints();
                image->OnMouseDown(button, ShiftFromMouseKeys(wp), x - image->bounds_.left,
                                   y - image->bounds_.top);
                UpdateHints();
            }
            return 0;
        }
        case WM_MOUSEMOVE: {
            int x = GET_X_LPARAM(lp);
            int y = GET_Y_LPARAM(lp);
            ImageControl* image = captured_ ? captured_ : ImageAt(x, y);
            if (image && image->OnMouseMove)
                image->OnMouseMove(ShiftFromMouseKeys(wp), x - image->bounds_.left, y - image->bounds_.top);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            int x = GET_X_LPARAM(lp);
            int y = GET_Y_LPARAM(lp);
            ImageControl* image = captured_ ? captured_ : ImageAt(x, y);
            if (msg == WM_LBUTTONUP && ::GetCapture() == window_.Handle()) ::ReleaseCapture();
            if (image && image->OnMouseUp) {
                MouseButton button = msg == WM_LBUTTONUP   ? MouseButton::Left
                                     : msg == WM_RBUTTONUP ? MouseButton::Right
                                                           : MouseButton::Middle;
                image->OnMouseUp(button, ShiftFromMouseKeys(wp), x - image->bounds_.left,
                                 y - image->bounds_.top);
            }
            return 0;
        }
        case WM_DESTROY:
            tooltip_.reset();  // unless the form has taken it down already
            return 0;
        case WM_CAPTURECHANGED:
            captured_ = nullptr;
            return 0;
        case WM_NCDESTROY:
            captured_ = nullptr;
            return ::DefWindowProcW(window_.Handle(), msg, wp, lp);
        default:
            return ::DefWindowProcW(window_.Handle(), msg, wp, lp);
    }
}

LRESULT CALLBACK Panel::TooltipProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self) {
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, &Panel::TooltipProc, id);
        (void)reinterpret_cast<Panel*>(self)->tooltip_.release();
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace vesper::win
