#include "info/UnitInfo.h"

namespace vesper {

TFormInfo* FormInfo = nullptr;

TFormInfo::TFormInfo() {
    SetCaption(L"Vesper");
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::StayOnTop);
    SetPosition(win::FormPosition::ScreenCenter);
    SetClientSize(231, 88);
}

}  // namespace vesper
