// Controls on a form's colour: labels and static images paint with the form's
// one background brush, before and after the colour changes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/wine_windows.h"

namespace vesper::win {
namespace {

// The colour a control shows near its bottom-right corner, away from its text.
COLORREF CornerColor(HWND control) {
    const SIZE size = ClientSize(control);
    HDC dc = ::GetDC(control);
    const COLORREF c = ::GetPixel(dc, size.cx - 2, size.cy - 2);
    ::ReleaseDC(control, dc);
    return c;
}

class ControlsBackgroundTest : public ::testing::Test {
protected:
    ControlsBackgroundTest() {
        App();
        form.SetClientSize(240, 120);
        form.SetColor(kFirst);
        plain.SetAutoSize(false);
        plain.Create(form, L"x", {8, 8, 100, 30});
        // A font of its own: the label answers WM_CTLCOLORSTATIC itself.
        styled.SetFont(FontSpec{L"ＭＳ Ｐゴシック", -16, true, SHIFTJIS_CHARSET, clNavy});
        styled.SetAutoSize(false);
        styled.Create(form, L"x", {8, 50, 100, 30});
        image.Create(form, {140, 8, 60, 60}, UniqueIcon{});
        form.Show();
    }
    ~ControlsBackgroundTest() override { form.Hide(); }

    static constexpr Color kFirst = 0x00336699;
    static constexpr Color kSecond = 0x00CC9933;

    struct Shown {
        const char* what;
        HWND hwnd;
    };
    void ExpectAll(COLORREF expected) {
        const Shown controls[] = {
            {"label on the form's font", plain.Handle()},
            {"label with a font of its own", styled.Handle()},
            {"static image", image.Handle()},
        };
        for (const Shown& c : controls) EXPECT_EQ(CornerColor(c.hwnd), expected) << c.what;
    }

    Form form;
    Label plain;
    Label styled;
    StaticImage image;
};

TEST_F(ControlsBackgroundTest, PaintWithTheFormsColourAndFollowItsChanges) {
    ::RedrawWindow(form.Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ExpectAll(ColorToRGB(kFirst));

    // A new colour repaints the form and its controls; none keeps the old one.
    form.SetColor(kSecond);
    ::RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ExpectAll(ColorToRGB(kSecond));
}

TEST_F(ControlsBackgroundTest, LabelsAnswerWithTheFormsOwnBrush) {
    HDC dc = ::GetDC(form.Handle());
    for (HWND label : {plain.Handle(), styled.Handle()}) {
        const LRESULT brush = ::SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                             reinterpret_cast<LPARAM>(label));
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), form.BackgroundBrush());
    }
    ::ReleaseDC(form.Handle(), dc);
}

}  // namespace
}  // namespace vesper::win
