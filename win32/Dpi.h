// The pixels per inch a window is drawn at. A per-monitor aware program
// learns its window's monitor DPI from GetDpiForWindow (Windows 10 1607 and
// later); older systems have one DPI for all monitors, the screen's.
#pragma once

#include <windows.h>

namespace vesper::win {

// The screen's DPI (LOGPIXELSY), 96 when it cannot be read.
int SystemDpi() noexcept;

// The DPI of the monitor hwnd is on, where the system reports it per
// window; else the screen's.
int WindowDpi(HWND hwnd) noexcept;

}  // namespace vesper::win
