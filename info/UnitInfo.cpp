#include "info/UnitInfo.h"

#include <string>

#include "info/VersionText.h"
#include "texts/Language.h"
#include "texts/Texts.h"
#include "win32/Application.h"
#include "win32/DialogFont.h"
#include "win32/SystemLibrary.h"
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
    SetFont(win::DialogFont(-12, false, clWindowText));
    // The maker's line in Latin letters is wider than in Japanese.
    SetClientSize(ChosenPack().language == Language::English ? 260 : 231, 88);
    SetClosedByEscape(true);
    Label1.SetFont(win::DialogFont(-19, true, clNavy));
    Label2.SetFont(win::DialogFont(-16, true, clNavy));
}

namespace {
// LoadIconWithScaleDown: comctl32 6, which the manifest asks for; looked up
// at run time all the same, as comctl32 5 lacks it.
using LoadIconScaledFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
}  // namespace

win::UniqueIcon TFormInfo::LoadPicture(int size) {
    HINSTANCE exe = ::GetModuleHandleW(nullptr);
    LoadIconScaledFn scaled = PictureLoader
                                  ? PictureLoader
                                  : win::SystemLibrary::Entry<LoadIconScaledFn>(
                                        ::GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown");
    // A larger image of the icon scaled down, never a smaller one scaled up
    // where the icon has a larger one.
    HICON icon = nullptr;
    if (scaled && SUCCEEDED(scaled(exe, MAKEINTRESOURCEW(IDI_INFO_PICTURE), size, size, &icon)) && icon)
        return win::UniqueIcon(icon);
    return win::UniqueIcon(static_cast<HICON>(
        ::LoadImageW(exe, MAKEINTRESOURCEW(IDI_INFO_PICTURE), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

void TFormInfo::CreateChildren() {
    // The icon's face, 32 x 32 at 96 DPI, drawn at the monitor's size in its
    // box (33 x 33 scaled alike).
    Image1.Create(*this, {8, 8, 33, 33}, 32, [](int size) { return LoadPicture(size); });
    Label1.Create(*this, std::wstring(WideText(TextId::ApplicationTitle)), {56, 16, 153, 19});
    Label2.Create(*this, win::Widen(AuthorLine()), {16, 56, 174, 16});
}

}  // namespace vesper
