// Every text of every window fits its control, in each language, at the DPI
// the test runs at (ctest runs it at 96, 144 and 192, under a Japanese and an
// English display language): each static, button and check box's text is
// measured with DrawText (DT_CALCRECT; word-break for a label that wraps) in
// the control's own font against the room the control gives it, and no two
// of them overlap or leave their window.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "tests/support/settings_memory_startup_registry.h"
#include "tests/support/wine_dpi.h"
#include "tests/support/wine_windows.h"
#include "texts/Language.h"
#include "win32/DialogFont.h"
#include "win32/Dpi.h"
#include "win32/TextConversion.h"

namespace vesper::win {
namespace {

using check::AtDpi;

struct Measured {
    HWND hwnd;
    std::wstring text;
    RECT bounds;  // in the parent's client coordinates
};

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

// The text's size in the control's font: one line, or broken at the width.
SIZE TextExtent(HWND hwnd, const std::wstring& text, UINT flags, LONG width) {
    WindowDc dc(hwnd);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    SelectedObject keep(dc.get(), font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, width, 0};
    ::DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | flags);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// What is cut of a control's text; empty when it all shows.
std::wstring Cut(HWND hwnd, int dpi) {
    const std::wstring text = WindowText(hwnd);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    const std::wstring cls = ClassOf(hwnd);
    LONG room = client.right;
    LONG height = client.bottom;
    UINT flags = DT_SINGLELINE;
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_LEFT) flags = DT_WORDBREAK;
        if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
    } else {
        const LONG_PTR type = style & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
            // The box and the gap before the caption.
            room -= AtDpi(13, dpi) + AtDpi(4, dpi);
        } else {
            // The button's edges and its picture with the gap after it.
            room -= 2 * AtDpi(4, dpi);
            BUTTON_IMAGELIST images{};
            if (::SendMessageW(hwnd, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)) && images.himl) {
                int cx = 0, cy = 0;
                ::ImageList_GetIconSize(images.himl, &cx, &cy);
                room -= cx + AtDpi(4, dpi);
            }
        }
    }
    const SIZE need = TextExtent(hwnd, text, flags, flags & DT_WORDBREAK ? room : 0);
    if (need.cx <= room && need.cy <= height) return {};
    return text + L": needs " + std::to_wstring(need.cx) + L" x " + std::to_wstring(need.cy) + L", has " +
           std::to_wstring(room) + L" x " + std::to_wstring(height);
}

bool ShowsText(HWND child) {
    const std::wstring cls = ClassOf(child);
    if (_wcsicmp(cls.c_str(), L"Static") != 0 && _wcsicmp(cls.c_str(), L"Button") != 0) return false;
    return (::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_OWNERDRAW || cls != L"Static";
}

// The form's shown children (the form is not shown itself).
std::vector<Measured> Children(HWND form) {
    std::vector<Measured> found;
    for (HWND child = ::GetWindow(form, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!(::GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        const std::wstring text = WindowText(child);
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
        found.push_back({child, text, r});
    }
    return found;
}

// Each static, button and check box with a text shows all of it, inside
// the window and clear of every other control.
void ExpectAllFit(HWND form, int dpi) {
    const std::vector<Measured> controls = Children(form);
    RECT client{};
    ::GetClientRect(form, &client);
    int texts = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Measured& c = controls[i];
        SCOPED_TRACE(Narrow(c.text));
        if (ShowsText(c.hwnd) && !c.text.empty()) {
            ++texts;
            EXPECT_EQ(Narrow(Cut(c.hwnd, dpi)), "");
        }
        EXPECT_GE(c.bounds.left, 0);
        EXPECT_GE(c.bounds.top, 0);
        EXPECT_LE(c.bounds.right, client.right);
        EXPECT_LE(c.bounds.bottom, client.bottom);
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            RECT both{};
            // An up-down sits against its field by design.
            const bool pair = ClassOf(c.hwnd) == UPDOWN_CLASSW || ClassOf(controls[j].hwnd) == UPDOWN_CLASSW;
            if (!pair) {
                EXPECT_FALSE(::IntersectRect(&both, &c.bounds, &controls[j].bounds))
                    << Narrow(controls[j].text);
            }
        }
    }
    EXPECT_GT(texts, 0);
}

// The languages, English twice: in the system's message font, and in a
// stand-in for Windows' Segoe UI 9 pt that Wine lacks: DejaVu Sans at the
// same height, a wider face, so what fits it fits Segoe UI.
enum class Pack { Japanese, English, EnglishWide };

BOOL WINAPI WideMessageFont(UINT action, UINT, PVOID metrics, UINT, UINT dpi) {
    if (action != SPI_GETNONCLIENTMETRICS) return FALSE;
    auto* m = static_cast<NONCLIENTMETRICSW*>(metrics);
    m->lfMessageFont = LOGFONTW{};
    m->lfMessageFont.lfHeight = -::MulDiv(12, static_cast<int>(dpi), 96);
    m->lfMessageFont.lfCharSet = DEFAULT_CHARSET;
    wcscpy(m->lfMessageFont.lfFaceName, L"DejaVu Sans");
    return TRUE;
}

class TextFitTest : public ::testing::TestWithParam<Pack> {
protected:
    TextFitTest() : system_(DialogFontCalls()) {
        App();
        UseLanguage(GetParam() == Pack::Japanese ? Language::Japanese : Language::English);
        if (GetParam() == Pack::EnglishWide)
            DialogFontCalls() = MessageFontCalls{&WideMessageFont, nullptr, 96};
    }
    ~TextFitTest() override {
        DialogFontCalls() = system_;
        UseLanguage(Language::Japanese);
    }
    const MessageFontCalls system_;
    const int dpi = SystemDpi();
};

TEST_P(TextFitTest, SettingsDialog) {
    SCOPED_TRACE(check::AtDpiTrace(dpi));
    ClockState state;
    MemoryStartupRegistry registry;
    TFormSetei form(state);
    form.SetStartup(registry, L"C:\\Tools\\Vesperdial.exe");
    ASSERT_EQ(form.Dpi(), dpi);
    ExpectAllFit(form.Handle(), dpi);
    // The status line's longest texts wrap within its two lines.
    for (const std::string& status :
         {Fill(TextId::ServerSays, {"time.windows.com", Utf8Text(TextId::RateLimited)}),
          Fill(TextId::Answered,
               {"ntp.nict.jp",
                "-1" + Fill(TextId::OffsetHours, {"23"}) + Fill(TextId::OffsetMinutes, {"59"}) +
                    Fill(TextId::OffsetSeconds, {"59", "999"}),
                "1234", "617"}),
          Fill(TextId::AlreadyRight,
               {"time.windows.com", "+" + Fill(TextId::OffsetSeconds, {"0", "012"}), "17"}),
          Fill(TextId::AnsweredAt,
               {"time.windows.com",
                "+" + Fill(TextId::OffsetMinutes, {"59"}) + Fill(TextId::OffsetSeconds, {"59", "999"}),
                Fill(TextId::AnswerTime, {"23", "59"}), "617"}),
          Fill(TextId::ServerSays, {"time.windows.com", Fill(TextId::WaitSeconds, {"86400"})})}) {
        SCOPED_TRACE(status);
        form.lblJikoku.SetText(status);
        EXPECT_EQ(Narrow(Cut(form.lblJikoku.Handle(), dpi)), "");
    }
}

TEST_P(TextFitTest, InformationWindow) {
    SCOPED_TRACE(check::AtDpiTrace(dpi));
    TFormInfo form;
    ExpectAllFit(form.Handle(), dpi);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest,
                         testing::Values(Pack::Japanese, Pack::English, Pack::EnglishWide),
                         [](const testing::TestParamInfo<Pack>& info) {
                             return info.param == Pack::Japanese  ? "Japanese"
                                    : info.param == Pack::English ? "English"
                                                                  : "EnglishInAWiderFace";
                         });

}  // namespace
}  // namespace vesper::win
