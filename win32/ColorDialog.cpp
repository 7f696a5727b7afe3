#include "win32/ColorDialog.h"

#include <commdlg.h>

#include <optional>
#include <utility>

#include "win32/Application.h"
#include "win32/Form.h"
#include "win32/SystemLibrary.h"
#include "win32/Win32Error.h"

namespace vesper::win {

namespace {
ColorDialog::Runner& CurrentRunner() {
    static ColorDialog::Runner runner;
    return runner;
}

// comdlg32 brings the print spooler's DLLs with it and only this dialog needs
// it, so it is loaded when the dialog first opens, from the system folder
// only (never a DLL of that name beside the exe), and kept for the run.
using ChooseColorFn = BOOL(WINAPI*)(LPCHOOSECOLORW);
ChooseColorFn SystemChooseColor() {
    static std::optional<SystemLibrary> comdlg32;
    if (!comdlg32 || !comdlg32->Loaded()) {
        comdlg32.emplace(L"comdlg32.dll");
        Check(comdlg32->Loaded(), "LoadLibraryExW(comdlg32.dll)");
    }
    return Check(comdlg32->Find<ChooseColorFn>("ChooseColorW"), "GetProcAddress(ChooseColorW)");
}
}  // namespace

ColorDialog::ColorDialog() {
    for (COLORREF& c : custom_) c = RGB(255, 255, 255);
}

ColorDialog::Runner ColorDialog::SetRunner(Runner runner) {
    return std::exchange(CurrentRunner(), std::move(runner));
}

bool ColorDialog::Execute(HWND owner) {
    if (Application* app = Application::Current(); app && app->Terminated()) return false;
    // A system colour starts the dialog at its current value.
    COLORREF rgb = ColorToRGB(Color);
    bool chosen = false;
    if (const Runner& runner = CurrentRunner()) {
        chosen = runner(owner, rgb);
    } else {
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = owner;
        cc.rgbResult = rgb;
        cc.lpCustColors = custom_;
        cc.Flags = CC_RGBINIT;
        // Ending the program while the dialog is open closes it as a cancel:
        // a colour never confirmed with OK is not a choice. One confirmed
        // before is in the settings, which the close query writes after.
        SystemModalScope modal;
        chosen = SystemChooseColor()(&cc) != FALSE;
        rgb = cc.rgbResult;
    }
    if (chosen) Color = static_cast<vesper::Color>(rgb & 0x00FFFFFF);
    return chosen;
}

}  // namespace vesper::win
