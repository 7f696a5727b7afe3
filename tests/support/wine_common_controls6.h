// Common controls 6 for a Wine test: the program's manifest asks for them
// (themed buttons with pictures); a test exe has no manifest of its own, so it
// borrows the program's while it makes its controls.
#pragma once

#include <windows.h>

#include <string>

#include "win32/TextConversion.h"

namespace vesper::win {

class CommonControls6 {
public:
    CommonControls6() {
        // The build makes the manifest (it carries the version).
        std::wstring path = L"Z:" + Widen(VESPER_MANIFEST_PATH);
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        ACTCTXW ctx{};
        ctx.cbSize = sizeof ctx;
        ctx.lpSource = path.c_str();
        context_ = ::CreateActCtxW(&ctx);
        if (context_ != INVALID_HANDLE_VALUE && !::ActivateActCtx(context_, &cookie_)) {
            ::ReleaseActCtx(context_);
            context_ = INVALID_HANDLE_VALUE;
        }
    }
    ~CommonControls6() {
        if (context_ == INVALID_HANDLE_VALUE) return;
        ::DeactivateActCtx(0, cookie_);
        ::ReleaseActCtx(context_);
    }
    CommonControls6(const CommonControls6&) = delete;
    CommonControls6& operator=(const CommonControls6&) = delete;
    bool Active() const { return context_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

}  // namespace vesper::win
