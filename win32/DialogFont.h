// The dialogs' font in the chosen language (texts/Language.h): the
// language's own face, or the system's message font, designed at 96 pixels
// per inch like every other font of a form (Form::MakeFont scales it).
#pragma once

#include <windows.h>

#include "clockface/Color.h"
#include "win32/Form.h"

namespace vesper::win {

// A dialog font of the designed height (-12 is the dialogs' text, as the
// message font is at 96 DPI by default; other heights keep their ratio to
// it).
FontSpec DialogFont(int designedHeight, bool bold, Color color);

// The system's message font as a dialog font of `designedHeight`, read at
// `dpi` through the calls given (null where the system lacks one): face and
// character set as they are, the height brought back to 96 DPI. "Segoe UI"
// at the designed height when no call answers.
struct MessageFontCalls {
    using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    using PlainFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
    ForDpiFn forDpi = nullptr;  // SystemParametersInfoForDpi, Windows 10 1607 and later
    PlainFn plain = nullptr;    // SystemParametersInfoW, at the system's DPI
    int systemDpi = 96;
};
FontSpec MessageFont(const MessageFontCalls& calls, int dpi, int designedHeight, bool bold, Color color);
// The calls DialogFont reads the message font through: the system's, found
// at the first use; tests replace them to play another system's font.
MessageFontCalls& DialogFontCalls() noexcept;

}  // namespace vesper::win
