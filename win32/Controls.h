// The child controls of the program's dialogs and windows: label, read-only
// edit, up-down, button with a picture, check box, multi-line memo and a
// static icon.
// Bounds are given as designed at 96 pixels per inch; the form scales them.
// Each control registers with its form, which forwards the control's
// notifications back to it, and lets go of its window when the form's
// window takes it down first.
#pragma once

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "win32/Form.h"
#include "win32/Handles.h"
#include "win32/ImageList.h"

namespace vesper::win {

// Whether a high-contrast theme is on (SPI_GETHIGHCONTRAST), asked afresh
// at each call. Tests put a probe of their own in place; an empty probe
// asks the system.
bool HighContrastOn();
using HighContrastProbe = std::function<bool()>;
HighContrastProbe SetHighContrastProbe(HighContrastProbe probe);

struct Bounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class Control : public ChildControl {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control() override;

    HWND Handle() const override { return hwnd_.get(); }
    int Id() const noexcept { return id_; }

    void SetEnabled(bool enabled);
    bool Enabled() const;
    // Window text as UTF-8.
    void SetText(const std::string& utf8);
    std::string Text() const;
    // Back at the designed bounds, scaled to the form's new DPI.
    void Rescale() override;
    // New designed bounds (96 DPI), kept through later changes of DPI.
    void SetDesignedBounds(const Bounds& designed);
    const Bounds& DesignedBounds() const noexcept { return designed_; }

protected:
    // Creates the window as a child of form at the designed bounds and
    // registers it with the form. Throws Win32Error on failure.
    void CreateWindowIn(Form& form, const wchar_t* className, const std::wstring& text, DWORD style,
                        DWORD exStyle, const Bounds& designed);
    Form* Owner() const noexcept { return form_; }

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                         DWORD_PTR self);

    Form* form_ = nullptr;
    UniqueWindow hwnd_;
    int id_ = 0;
    Bounds designed_{};
};

// A text on the form's colour. It sizes itself to its text unless AutoSize
// is turned off before Create; it may have a font and colour of its own,
// the colour giving way to the button text's while high contrast is on.
class Label : public Control {
public:
    void SetFont(const FontSpec& font) { ownFont_ = font; }
    void SetAutoSize(bool autoSize) noexcept { autoSize_ = autoSize; }
    // A status text: breaks onto further lines at its blanks instead of
    // being cut at its edge (the control itself would break within a run of
    // kanji), and shows "&" as it is; before Create.
    void SetWordWrap(bool wrap) noexcept { wordWrap_ = wrap; }
    void Create(Form& form, const std::wstring& caption, const Bounds& designed);
    // With word wrap the text is laid out afresh at each scale; Text gives
    // it back as it was set, its line breaks the blanks they stand for.
    void SetText(const std::string& utf8);
    std::string Text() const;
    // With word wrap: the lines the text takes at the label's width now.
    int Lines() const noexcept { return lines_; }
    HBRUSH OnCtlColor(HDC dc) override;
    void Rescale() override;

private:
    // Its own font at the form's scale, and its size to fit the text.
    void ApplyFontAndSize();
    // The wrapped text's lines, each as wide as the label at most where its
    // blanks allow.
    void BreakLines();

    std::optional<FontSpec> ownFont_;
    int lines_ = 1;
    UniqueFont font_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    std::wstring text_;  // as set, with word wrap
};

// A one-line edit the user cannot type into; a tab stop that shows its text
// on the window colour.
class ReadOnlyEdit : public Control {
public:
    void Create(Form& form, const std::wstring& text, const Bounds& designed);
    HBRUSH OnCtlColor(HDC dc) override;
};

// The common controls' up-down: vertical, no wrap, one step per press and
// per repeat. OnChangingEx runs before the position changes, with the
// position it is about to take (one step beyond a limit when an arrow is
// pressed there), and also before a position set from code. Attached to a
// field (SetBuddy), Up and Down pressed in that field step it the same way;
// the field's text and place stay the caller's.
class UpDown : public Control {
public:
    using ChangingEx = std::function<void(bool& allowChange, std::int16_t newValue, int direction)>;
    // Direction values passed to OnChangingEx.
    static constexpr int kNone = 0, kUp = 1, kDown = 2;

    ChangingEx OnChangingEx;

    // name: what a screen reader calls the arrows (the row's label).
    void Create(Form& form, const Bounds& designed, int min, int max, int position,
                const std::wstring& name = {});
    // Up and Down pressed in field step this up-down.
    void SetBuddy(const Control& field);
    HWND Buddy() const;
    int Position() const;
    void SetPosition(int value);
    int Min() const noexcept { return min_; }
    int Max() const noexcept { return max_; }

    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    int min_ = 0;
    int max_ = 100;
};

// A push button with a 16 x 16 picture left of its caption ("&" marks the
// access key). The picture strip holds the normal image and, next to it,
// the one shown while the button is disabled.
class BitButton : public Control {
public:
    std::function<void()> OnClick;

    // pictures: a list of two images (normal, disabled); the button keeps a
    // copy of its own. An empty list gives a plain button.
    void Create(Form& form, const std::wstring& caption, const Bounds& designed, const ImageList& pictures);
    bool OnCommand(WORD code) override;
    // Sends the click as a press of the button would; nothing while disabled.
    void Click();

private:
    ImageList states_;
};

// A check box with its caption at its right ("&" marks the access key): a
// tab stop; a press (mouse, Space or the access key) toggles it first and
// then runs OnClick.
class CheckBox : public Control {
public:
    std::function<void()> OnClick;

    void Create(Form& form, const std::wstring& caption, const Bounds& designed);
    bool Checked() const;
    // Sets the mark without running OnClick.
    void SetChecked(bool checked);
    bool OnCommand(WORD code) override;
};

// A multi-line edit that fills its form's client area: vertical scroll bar,
// lines wrapped at the window's width, editable.
class Memo : public Control {
public:
    void Create(Form& form, const std::string& utf8Text);
    // Fills the client area again.
    void Rescale() override;

private:
    void FillClient();
};

// An icon drawn unscaled at the control's top-left corner on the form colour;
// it takes no input.
class StaticImage : public Control {
public:
    void Create(Form& form, const Bounds& designed, UniqueIcon icon);
    // The icon made by `load` at `designedSize` pixels scaled to the form's
    // DPI, and made again at each new DPI.
    using IconLoader = std::function<UniqueIcon(int size)>;
    void Create(Form& form, const Bounds& designed, int designedSize, IconLoader load);
    void Rescale() override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    HICON Icon() const noexcept { return icon_.get(); }

private:
    UniqueIcon icon_;
    IconLoader load_;
    int designedSize_ = 0;
};

}  // namespace vesper::win
