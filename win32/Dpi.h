// The pixels per inch a window is drawn at. A per-monitor aware program
// learns its window's monitor DPI from GetDpiForWindow (Windows 10 1607 and
// later); Windows 8.1 and the first Windows 10 releases give each monitor's
// through shcore's GetDpiForMonitor; older systems have one DPI for all
// monitors, the screen's.
#pragma once

#include <windows.h>

namespace vesper::win {

// The screen's DPI (LOGPIXELSY), 96 when it cannot be read.
int SystemDpi() noexcept;

// The DPI of the monitor hwnd is on, where the system reports it per
// window or per monitor; else the screen's.
int WindowDpi(HWND hwnd) noexcept;

// The outer size of a window whose client area is width x height at `dpi`,
// with these styles and no menu: AdjustWindowRectExForDpi where the system
// has it (the frame's metrics at that DPI), else AdjustWindowRectEx (at the
// system's DPI).
SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) noexcept;

// The system calls behind these, looked up at run time; tests replace them
// to play a system that has or lacks each one.
struct DpiCalls {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // GetDpiForMonitor's shape with the DPI kind fixed: effective DPI.
    using MonitorDpiFn = HRESULT (*)(HMONITOR, UINT* dpiX, UINT* dpiY);
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    GetDpiForWindowFn getDpiForWindow = nullptr;
    MonitorDpiFn monitorDpi = nullptr;
    AdjustForDpiFn adjustWindowRectExForDpi = nullptr;
};
// The calls in use: the system's, found at the first use.
DpiCalls& SystemDpiCalls() noexcept;

}  // namespace vesper::win
