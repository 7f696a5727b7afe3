#include "info/Vajon_.h"

#include "info/VersionText.h"

namespace vesper {

TFormvajon* Formvajon = nullptr;

TFormvajon::TFormvajon() {
    SetCaption(L"Pixlune");
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::Normal);
    SetPosition(win::FormPosition::ScreenCenter);
    SetColor(clBtnFace);
    SetFont(win::FontSpec{L"ＭＳ Ｐゴシック", -15, false, SHIFTJIS_CHARSET, clWindowText});
    SetClientSize(534, 544);
}

void TFormvajon::CreateChildren() {
    Memo1.Create(*this, VersionMemoText());
}

}  // namespace vesper
