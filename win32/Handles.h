// Move-only owners for Win32 handles: each handle has exactly one owner, and
// the owner releases it. Shaped like the classic unique-resource wrappers.
#pragma once

#include <windows.h>

#include <utility>

namespace vesper::win {

// Owns one handle described by Traits (type, invalid value, close call).
template <typename Traits>
class UniqueHandle {
public:
    using pointer = typename Traits::type;

    UniqueHandle() noexcept = default;
    // Takes ownership of h. The invalid value is accepted too and makes an empty owner, so the
    // result of a failed create call can be passed straight in and tested afterwards.
    explicit UniqueHandle(pointer h) noexcept : h_(h) {}
    UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, Traits::invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // The source is emptied before reset closes the handle held here, so the moved handle
        // never has two owners.
        if (this != &other) reset(std::exchange(other.h_, Traits::invalid()));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    pointer get() const noexcept { return h_; }
    // Compares with the invalid value of the Traits, not with null: a UniqueFileHandle holding
    // null counts as full, and a UniqueKernelHandle holding INVALID_HANDLE_VALUE does too. The
    // alias must match the call that made the handle.
    explicit operator bool() const noexcept { return h_ != Traits::invalid(); }
    // Gives up ownership without closing.
    [[nodiscard]] pointer release() noexcept { return std::exchange(h_, Traits::invalid()); }
    // Stores the new handle first and closes the old one after. h must not be the handle already
    // held, which would be closed and yet stay stored here.
    void reset(pointer h = Traits::invalid()) noexcept {
        pointer old = std::exchange(h_, h);
        if (old != Traits::invalid()) Traits::close(old);
    }

private:
    pointer h_ = Traits::invalid();
};

namespace detail {
template <typename H, auto CloseFn>
struct NullTraits {
    using type = H;
    static constexpr H invalid() noexcept { return nullptr; }
    static void close(H h) noexcept { CloseFn(h); }
};
struct FileTraits {
    using type = HANDLE;
    // Not constexpr, unlike the null version: INVALID_HANDLE_VALUE is an integer cast to a
    // pointer, which a constant expression does not allow.
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
inline void CloseKernelHandle(HANDLE h) noexcept {
    ::CloseHandle(h);
}
inline void DeleteGdiObject(HGDIOBJ h) noexcept {
    ::DeleteObject(h);
}
inline void DeleteMemoryDc(HDC h) noexcept {
    ::DeleteDC(h);
}
inline void DestroyWindowHandle(HWND h) noexcept {
    ::DestroyWindow(h);
}
inline void DestroyMenuHandle(HMENU h) noexcept {
    ::DestroyMenu(h);
}
inline void ReleaseModule(HMODULE h) noexcept {
    ::FreeLibrary(h);
}
inline void DestroyIconHandle(HICON h) noexcept {
    ::DestroyIcon(h);
}
inline void CloseRegistryKey(HKEY h) noexcept {
    ::RegCloseKey(h);
}
inline void UnhookWindowsHook(HHOOK h) noexcept {
    ::UnhookWindowsHookEx(h);
}
struct FindTraits {
    using type = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::FindClose(h); }
};
}  // namespace detail

using UniqueKernelHandle = UniqueHandle<detail::NullTraits<HANDLE, detail::CloseKernelHandle>>;
using UniqueFileHandle = UniqueHandle<detail::FileTraits>;  // CreateFile: invalid is -1
using UniqueWindow = UniqueHandle<detail::NullTraits<HWND, detail::DestroyWindowHandle>>;
using UniqueMenu = UniqueHandle<detail::NullTraits<HMENU, detail::DestroyMenuHandle>>;
using UniqueModule = UniqueHandle<detail::NullTraits<HMODULE, detail::ReleaseModule>>;
using UniqueIcon = UniqueHandle<detail::NullTraits<HICON, detail::DestroyIconHandle>>;
using UniqueMemoryDc = UniqueHandle<detail::NullTraits<HDC, detail::DeleteMemoryDc>>;
using UniqueRegistryKey = UniqueHandle<detail::NullTraits<HKEY, detail::CloseRegistryKey>>;
using UniqueWindowsHook = UniqueHandle<detail::NullTraits<HHOOK, detail::UnhookWindowsHook>>;
using UniqueFind = UniqueHandle<detail::FindTraits>;  // FindFirstFileEx: invalid is -1

// A GDI object (pen, brush, font, bitmap, region) that DeleteObject releases.
template <typename T>
using UniqueGdi = UniqueHandle<detail::NullTraits<T, detail::DeleteGdiObject>>;
using UniquePen = UniqueGdi<HPEN>;
using UniqueBrush = UniqueGdi<HBRUSH>;
using UniqueFont = UniqueGdi<HFONT>;
using UniqueBitmap = UniqueGdi<HBITMAP>;
using UniqueRegion = UniqueGdi<HRGN>;

// Owns a handle whose release call is chosen at run time: an entry looked up
// in a system DLL (the call may be missing from an older Windows, and then
// nothing was registered), or a test's fake. Released once, by its owner.
template <typename H, typename Result, H Invalid = H{}>
class UniqueRegistration {
public:
    using Release = Result(WINAPI*)(H);

    UniqueRegistration() noexcept = default;
    UniqueRegistration(H h, Release release) noexcept : h_(h), release_(release) {}
    UniqueRegistration(UniqueRegistration&& other) noexcept
        : h_(std::exchange(other.h_, Invalid)), release_(other.release_) {}
    UniqueRegistration& operator=(UniqueRegistration&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, Invalid);
            release_ = other.release_;
        }
        return *this;
    }
    UniqueRegistration(const UniqueRegistration&) = delete;
    UniqueRegistration& operator=(const UniqueRegistration&) = delete;
    ~UniqueRegistration() { reset(); }

    H get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Invalid; }
    // The release call's result; a default Result when there was nothing.
    Result reset() noexcept {
        const H old = std::exchange(h_, Invalid);
        if (old != Invalid && release_) return release_(old);
        return Result{};
    }

private:
    H h_ = Invalid;
    Release release_ = nullptr;
};

// SetWinEventHook / UnhookWinEvent.
using UniqueWinEventHook = UniqueRegistration<HWINEVENTHOOK, BOOL>;
// RegisterPowerSettingNotification / UnregisterPowerSettingNotification,
// RegisterSuspendResumeNotification / UnregisterSuspendResumeNotification.
using UniquePowerNotify = UniqueRegistration<HPOWERNOTIFY, BOOL>;
// NotifyNetworkConnectivityHintChange or NotifyIpInterfaceChange /
// CancelMibChangeNotify2, which waits for a callback that is running: never
// released from one.
using UniqueMibNotification = UniqueRegistration<HANDLE, DWORD>;
// A Winsock socket (SOCKET is a UINT_PTR, INVALID_SOCKET all ones) /
// closesocket, from the ws2_32 the caller loaded.
using UniqueSocket = UniqueRegistration<UINT_PTR, int, ~UINT_PTR{0}>;

// The region a window was given (SetWindowRgn). After a successful call the
// system owns the region and deletes it when the window gets another or
// ends: the window keeps its handle only to tell which region it has, never
// to use or delete it. A region the system refused stays the caller's and
// is deleted here.
class WindowRegion {
public:
    // Gives `region` (null: none, the whole window) to `window`; false, with
    // GetLastError as the call left it, when refused.
    bool Set(HWND window, UniqueRegion region, bool redraw) noexcept {
        if (!::SetWindowRgn(window, region.get(), redraw ? TRUE : FALSE)) {
            const DWORD error = ::GetLastError();
            region.reset();
            ::SetLastError(error);
            return false;
        }
        held_ = region.release();  // the system's from here on
        return true;
    }
    // The region the window holds now, the system's; null when none.
    HRGN get() const noexcept { return held_; }

private:
    HRGN held_ = nullptr;
};

// Runs a call when the scope ends, unless dismissed: for a cleanup that has
// no handle of its own (memory a system call handed out, a state to put
// back).
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) noexcept : f_(std::move(f)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (armed_) f_();
    }
    void Dismiss() noexcept { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};

// Selects an object into a DC and puts the previous one back on scope exit.
class SelectedObject {
public:
    // Not for regions: SelectObject returns a region's complexity for them, not the previous
    // object. The DC must outlive this object.
    SelectedObject(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(::SelectObject(dc, obj)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (old_) ::SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// BeginPaint/EndPaint pair for WM_PAINT.
class PaintDc {
public:
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    explicit PaintDc(HWND hwnd) noexcept : hwnd_(hwnd) { dc_ = ::BeginPaint(hwnd, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { ::EndPaint(hwnd_, &ps_); }
    HDC get() const noexcept { return dc_; }
    const PAINTSTRUCT& info() const noexcept { return ps_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

// GetDC/ReleaseDC pair (the client area), or GetWindowDC/ReleaseDC (the
// whole window, frame included).
class WindowDc {
public:
    enum Area { Client, WholeWindow };
    explicit WindowDc(HWND hwnd, Area area = Client) noexcept
        : hwnd_(hwnd), dc_(area == WholeWindow ? ::GetWindowDC(hwnd) : ::GetDC(hwnd)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ::ReleaseDC(hwnd_, dc_);
    }
    HDC get() const noexcept { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

}  // namespace vesper::win
