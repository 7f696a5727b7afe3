#include "win32/DialogFont.h"

#include <optional>

#include "texts/Language.h"
#include "win32/Dpi.h"
#include "win32/SystemLibrary.h"

namespace vesper::win {

namespace {
constexpr int kDesignedText = -12;

std::optional<LOGFONTW> ReadMessageFont(const MessageFontCalls& calls, int dpi, int& readAt) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (calls.forDpi && dpi > 0 &&
        calls.forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi))) {
        readAt = dpi;
        return metrics.lfMessageFont;
    }
    metrics = NONCLIENTMETRICSW{};
    metrics.cbSize = sizeof(metrics);
    if (calls.plain && calls.plain(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        readAt = calls.systemDpi > 0 ? calls.systemDpi : 96;
        return metrics.lfMessageFont;
    }
    return std::nullopt;
}

MessageFontCalls SystemCalls() noexcept {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    MessageFontCalls calls;
    calls.forDpi = SystemLibrary::Entry<MessageFontCalls::ForDpiFn>(user32, "SystemParametersInfoForDpi");
    calls.plain = &::SystemParametersInfoW;
    calls.systemDpi = SystemDpi();
    return calls;
}
}  // namespace

FontSpec MessageFont(const MessageFontCalls& calls, int dpi, int designedHeight, bool bold, Color color) {
    FontSpec message{L"Segoe UI", designedHeight, bold, DEFAULT_CHARSET, color};
    int readAt = 96;
    const std::optional<LOGFONTW> font = ReadMessageFont(calls, dpi, readAt);
    if (!font || font->lfFaceName[0] == L'\0') return message;
    message.Name = font->lfFaceName;
    message.CharSet = font->lfCharSet;
    // The message font's character height at 96 DPI; a cell height (> 0)
    // is taken as it stands, as the font mapper would come close to it.
    const int height = font->lfHeight < 0 ? font->lfHeight : -font->lfHeight;
    const int at96 = height == 0 ? kDesignedText : ::MulDiv(height, 96, readAt);
    if (at96 < 0) message.Height = ::MulDiv(designedHeight, at96, kDesignedText);
    return message;
}

MessageFontCalls& DialogFontCalls() noexcept {
    static MessageFontCalls calls = SystemCalls();
    return calls;
}

FontSpec DialogFont(int designedHeight, bool bold, Color color) {
    const DialogFace& face = ChosenPack().dialogFont;
    if (!face.face.empty())
        return FontSpec{std::wstring(face.face.begin(), face.face.end()), designedHeight, bold, face.charSet,
                        color};
    // At the screen's DPI: the height comes back at 96 DPI, so a form on any
    // monitor scales it alike. A form asks when it is made, so a font the
    // user changes counts from the next start.
    return MessageFont(DialogFontCalls(), Form::ScreenDpi(), designedHeight, bold, color);
}

}  // namespace vesper::win
