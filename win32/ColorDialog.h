// The platform's colour dialog (ChooseColorW): starts at Color, and on OK
// leaves the chosen colour there. Tests replace the dialog with a runner of
// their own so that nothing modal blocks them.
#pragma once

#include <windows.h>

#include <functional>

#include "clockface/Color.h"

namespace vesper::win {

class ColorDialog {
public:
    ColorDialog();

    vesper::Color Color = clBlack;

    // Shows the dialog owned by owner; true when the user chose a colour.
    bool Execute(HWND owner);

    // Stands in for the system dialog: gets the owner and the starting colour
    // as RGB, sets the chosen one and returns true, or returns false for a
    // cancel. Returns the previous runner; an empty one means the system's.
    using Runner = std::function<bool(HWND owner, COLORREF& rgb)>;
    static Runner SetRunner(Runner runner);

private:
    COLORREF custom_[16];
};

}  // namespace vesper::win
