/*
 * Ties a window to a C++ object. Create passes the BoundWindow to CreateWindowExW, and Procedure
 * stores it in the window's user data at WM_NCCREATE. From then on, Procedure finds it there for
 * each message and calls the target's HandleMessage inside Guarded. WM_NCDESTROY cuts the tie
 * again.
 */
#include "win32/WindowBinding.h"

#include "win32/ErrorReport.h"
#include "win32/Win32Error.h"

namespace vesper::win {

void RegisterWindowClass(HINSTANCE instance, const WindowClass& cls) {
    WNDCLASSEXW wc{};
    if (::GetClassInfoExW(instance, cls.name, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.style = cls.style;
    wc.lpfnWndProc = &BoundWindow::Procedure;
    wc.hInstance = instance;
    wc.hIcon = cls.icon;
    wc.hIconSm = cls.smallIcon;
    wc.hCursor = cls.cursor;
    wc.lpszClassName = cls.name;
    // A class that already exists is as good as one just made, so that error is let through.
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Win32Error("RegisterClassExW", ::GetLastError());
}

HWND BoundWindow::Create(MessageTarget& target, HINSTANCE instance, const WindowClass& cls,
                         const WindowOptions& options) {
    RegisterWindowClass(instance, cls);
    // Set before the window is made, because messages reach the target while CreateWindowExW is
    // still running.
    target_ = &target;
    HWND made =
        ::CreateWindowExW(options.exStyle, cls.name, options.caption, options.style, options.x, options.y,
                          options.width, options.height, options.parent, nullptr, instance, this);
    return Check(made, "CreateWindowExW");
}

void BoundWindow::Destroy() noexcept {
    // WM_NCDESTROY clears hwnd_.
    if (hwnd_) ::DestroyWindow(hwnd_);
}

MessageTarget* BoundWindow::TargetOf(HWND hwnd) noexcept {
    // The class's procedure, not the window's: a subclassed window stays ours.
    if (!hwnd || reinterpret_cast<WNDPROC>(::GetClassLongPtrW(hwnd, GCLP_WNDPROC)) != &Procedure)
        return nullptr;
    auto* binding = reinterpret_cast<BoundWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return binding ? binding->target_ : nullptr;
}

LRESULT CALLBACK BoundWindow::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* binding = reinterpret_cast<BoundWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        binding = static_cast<BoundWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(binding));
        // Set before the message goes on, so that the target can already use Handle() while it
        // handles WM_NCCREATE.
        binding->hwnd_ = hwnd;
    }
    // Messages that come before WM_NCCREATE find no binding yet and get the default handling.
    if (!binding || !binding->target_) return ::DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    if (!Guarded([&] { result = binding->target_->HandleMessage(hwnd, msg, wp, lp); }))
        result = ::DefWindowProcW(hwnd, msg, wp, lp);
    // Done after the target has seen the message, which is the window's last; with hwnd_ null, a
    // later Destroy does nothing.
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        binding->hwnd_ = nullptr;
    }
    return result;
}

}  // namespace vesper::win
