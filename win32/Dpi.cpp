#include "win32/Dpi.h"

#include "win32/Handles.h"
#include "win32/SystemLibrary.h"

namespace vesper::win {

namespace {

constexpr int kMdtEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// shcore's GetDpiForMonitor, loaded from System32 the first time it is
// needed (only where GetDpiForWindow is missing) and kept for the run.
HRESULT ShcoreMonitorDpi(HMONITOR monitor, UINT* dpiX, UINT* dpiY) {
    static const SystemLibrary shcore(L"shcore.dll");
    static const auto getDpiForMonitor = shcore.Find<GetDpiForMonitorFn>("GetDpiForMonitor");
    if (!getDpiForMonitor) return E_NOTIMPL;
    return getDpiForMonitor(monitor, kMdtEffectiveDpi, dpiX, dpiY);
}

DpiCalls LookUp() noexcept {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    DpiCalls calls;
    calls.getDpiForWindow = SystemLibrary::Entry<DpiCalls::GetDpiForWindowFn>(user32, "GetDpiForWindow");
    calls.monitorDpi = &ShcoreMonitorDpi;
    calls.adjustWindowRectExForDpi =
        SystemLibrary::Entry<DpiCalls::AdjustForDpiFn>(user32, "AdjustWindowRectExForDpi");
    return calls;
}

}  // namespace

DpiCalls& SystemDpiCalls() noexcept {
    static DpiCalls calls = LookUp();
    return calls;
}

int SystemDpi() noexcept {
    const WindowDc screen(nullptr);
    const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND hwnd) noexcept {
    const DpiCalls& calls = SystemDpiCalls();
    if (!hwnd) return SystemDpi();
    if (calls.getDpiForWindow) {
        // 0 for a window handle that is no longer valid.
        if (const UINT dpi = calls.getDpiForWindow(hwnd); dpi > 0) return static_cast<int>(dpi);
        return SystemDpi();
    }
    if (calls.monitorDpi) {
        // Windows 8.1 to 10 1511: the monitor's effective DPI. A process
        // that is not per-monitor aware is told the system's, as it should.
        UINT x = 0, y = 0;
        if (HMONITOR monitor = ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
            monitor && SUCCEEDED(calls.monitorDpi(monitor, &x, &y)) && y > 0)
            return static_cast<int>(y);
    }
    return SystemDpi();
}

SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) noexcept {
    RECT r{0, 0, width, height};
    const DpiCalls& calls = SystemDpiCalls();
    // AdjustWindowRectEx measures the frame at the system's DPI, a few
    // pixels off on a monitor of another.
    if (!calls.adjustWindowRectExForDpi || dpi <= 0 ||
        !calls.adjustWindowRectExForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
        r = RECT{0, 0, width, height};
        ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace vesper::win
