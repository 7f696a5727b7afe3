#include "info/Vajon_.h"

namespace vesper {

TFormvajon* Formvajon = nullptr;

TFormvajon::TFormvajon() {
    SetCaption(L"Pixlune");
    SetBorderStyle(win::BorderStyle::Dialog);
    SetPosition(win::FormPosition::ScreenCenter);
    SetClientSize(534, 544);
}

}  // namespace vesper
