// The DPI side of the Wine tests that run at each DPI (ctest runs them at
// 96, 120, 144 and 192 through scripts/wine-run's VESPER_DPI): a length
// designed at 96 DPI worked out at another, apart from the program's own
// scaling so that a test checks it, and the DPI a failure was seen at.
#pragma once

#include <windows.h>

#include <string>

namespace vesper::check {

// A length designed at 96 DPI, at `dpi`, rounded to the nearest pixel.
inline int AtDpi(int designed, int dpi) {
    return ::MulDiv(designed, dpi, 96);
}

// "at 144 DPI", for SCOPED_TRACE.
inline std::string AtDpiTrace(int dpi) {
    return "at " + std::to_string(dpi) + " DPI";
}

}  // namespace vesper::check
