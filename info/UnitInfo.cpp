#include "info/UnitInfo.h"

#include <string>

#include "info/VersionText.h"
#include "texts/Texts.h"
#include "win32/Application.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper {

TFormInfo* FormInfo = nullptr;

TFormInfo::TFormInfo() {
    SetCaption(std::wstring(WideText(TextId::InfoCaption)));
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::StayOnTop);
    SetPosition(win::FormPosition::ScreenCenter);
    SetColor(clBtnFace);
    SetFont(win::FontSpec{L"ＭＳ Ｐゴシック", -12, false, SHIFTJIS_CHARSET, clWindowText});
    SetClientSize(231, 88);
    Label1.SetFont(win::FontSpec{L"ＭＳ Ｐゴシック", -19, true, SHIFTJIS_CHARSET, clNavy});
    Label2.SetFont(win::FontSpec{L"ＭＳ Ｐゴシック", -16, true, SHIFTJIS_CHARSET, clNavy});
}

void TFormInfo::CreateChildren() {
    // The icon's face as a 32 x 32, 16-colour picture, shown at its own size.
    win::UniqueIcon icon(
        static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_INFO_PICTURE),
                                        IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
    Image1.Create(*this, {8, 8, 33, 33}, std::move(icon));
    Label1.Create(*this, std::wstring(WideText(TextId::ApplicationTitle)), {56, 16, 153, 19});
    Label2.Create(*this, win::Widen(AuthorLine()), {16, 56, 174, 16});
}

}  // namespace vesper
