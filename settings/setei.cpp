#include "settings/setei.h"

namespace vesper {

TFormSetei* FormSetei = nullptr;

TFormSetei::TFormSetei() {
    SetCaption(L"Vesperdial 設定");
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::StayOnTop);
    SetPosition(win::FormPosition::ScreenCenter);
    SetClientSize(287, 128);
}

}  // namespace vesper
