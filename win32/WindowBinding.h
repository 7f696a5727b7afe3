// One way to tie a window to the object that handles its messages, and one
// way to register a window class.
//
// A BoundWindow owns its window: the object is bound when the window is
// created (WM_NCCREATE) and unbound when it is gone (WM_NCDESTROY); every
// message in between goes to the object's HandleMessage through the one
// error boundary (Guarded). Handle() stays valid while the window is being
// destroyed, and is null once it is gone, whoever destroyed it: the window
// is never destroyed twice.
#pragma once

#include <windows.h>

namespace vesper::win {

class MessageTarget {
public:
    // What the window procedure returns. An exception that escapes is
    // reported and the message gets the default handling.
    virtual LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) = 0;

protected:
    ~MessageTarget() = default;
};

// A window class of this module whose procedure is the binding's. Made once
// per name; later calls with the same name change nothing.
struct WindowClass {
    const wchar_t* name = nullptr;
    UINT style = 0;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
};
void RegisterWindowClass(HINSTANCE instance, const WindowClass& cls);

struct WindowOptions {
    DWORD exStyle = 0;
    const wchar_t* caption = L"";
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;  // HWND_MESSAGE for a message-only window
};

class BoundWindow {
public:
    BoundWindow() = default;
    ~BoundWindow() { Destroy(); }
    BoundWindow(const BoundWindow&) = delete;
    BoundWindow& operator=(const BoundWindow&) = delete;

    // Registers cls (once) and creates the window for target; throws
    // Win32Error when the system refuses.
    HWND Create(MessageTarget& target, HINSTANCE instance, const WindowClass& cls,
                const WindowOptions& options);
    // Destroys the window, if there is one.
    void Destroy() noexcept;

    HWND Handle() const noexcept { return hwnd_; }
    explicit operator bool() const noexcept { return hwnd_ != nullptr; }

    // The object bound to a window of a bound class; null for any other.
    static MessageTarget* TargetOf(HWND hwnd) noexcept;

private:
    friend void RegisterWindowClass(HINSTANCE instance, const WindowClass& cls);
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    MessageTarget* target_ = nullptr;
    HWND hwnd_ = nullptr;
};

}  // namespace vesper::win
