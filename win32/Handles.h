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
// DeleteObject fails on a pen, brush, font or bitmap still selected into a DC, so a SelectedObject
// must end before the owner of its object does.
inline void DeleteGdiObject(HGDIOBJ h) noexcept {
    ::DeleteObject(h);
}
inline void DeleteMemoryDc(HDC h) noexcept {
    ::DeleteDC(h);
}
// DestroyWindow works only on the thread that created the window, so a UniqueWindow must be reset
// or destroyed there.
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
}  // namespace detail

using UniqueKernelHandle = UniqueHandle<detail::NullTraits<HANDLE, detail::CloseKernelHandle>>;
using UniqueFileHandle = UniqueHandle<detail::FileTraits>;  // CreateFile: invalid is -1
using UniqueWindow = UniqueHandle<detail::NullTraits<HWND, detail::DestroyWindowHandle>>;
using UniqueMenu = UniqueHandle<detail::NullTraits<HMENU, detail::DestroyMenuHandle>>;
using UniqueModule = UniqueHandle<detail::NullTraits<HMODULE, detail::ReleaseModule>>;
using UniqueIcon = UniqueHandle<detail::NullTraits<HICON, detail::DestroyIconHandle>>;
using UniqueMemoryDc = UniqueHandle<detail::NullTraits<HDC, detail::DeleteMemoryDc>>;

// A GDI object (pen, brush, font, bitmap, region) that DeleteObject releases.
template <typename T>
using UniqueGdi = UniqueHandle<detail::NullTraits<T, detail::DeleteGdiObject>>;
using UniquePen = UniqueGdi<HPEN>;
using UniqueBrush = UniqueGdi<HBRUSH>;
using UniqueFont = UniqueGdi<HFONT>;
using UniqueBitmap = UniqueGdi<HBITMAP>;
using UniqueRegion = UniqueGdi<HRGN>;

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

// GetDC/ReleaseDC pair.
class WindowDc {
public:
    // A null hwnd gives the DC of the whole screen, and ReleaseDC then takes the same null.
    explicit WindowDc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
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
