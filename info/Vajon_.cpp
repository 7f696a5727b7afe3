#include "info/Vajon_.h"

#include <commctrl.h>

#include "info/VersionText.h"
#include "texts/Texts.h"
#include "win32/DialogFont.h"

namespace vesper {

TFormvajon* Formvajon = nullptr;

namespace {

bool ControlHeldAlone() {
    return ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0 && ::GetKeyState(VK_SHIFT) >= 0;
}

// A multi-line edit wants every key, Esc too, so the dialog keys never see
// it there: the memo closes its window on Esc as the window's other
// controls' Esc does, and types nothing for it.
// Ctrl+A selects the whole text: edits do it themselves only on newer
// Windows 10 builds.
LRESULT CALLBACK MemoWithoutEscape(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    switch (msg) {
        case WM_KEYDOWN:
            if (wp == 'A' && ControlHeldAlone()) {
                ::SendMessageW(hwnd, EM_SETSEL, 0, -1);
                return 0;
            }
            if (wp == VK_ESCAPE) {
                ::PostMessageW(::GetParent(hwnd), WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_KEYUP:
            if (wp == VK_ESCAPE) return 0;
            break;
        case WM_CHAR:
            // Ctrl+A's character would be typed or beeped at.
            if (wp == VK_ESCAPE || wp == 0x01) return 0;
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hwnd, &MemoWithoutEscape, id);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

TFormvajon::TFormvajon() {
    SetCaption(std::wstring(WideText(TextId::VersionCaption)));
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::Normal);
    SetPosition(win::FormPosition::ScreenCenter);
    SetColor(clBtnFace);
    SetFont(win::DialogFont(-15, false, clWindowText));
    SetClientSize(534, 544);
    SetClosedByEscape(true);
}

void TFormvajon::CreateChildren() {
    Memo1.Create(*this, VersionMemoText());
    ::SetWindowSubclass(Memo1.Handle(), &MemoWithoutEscape, 0, 0);
}

}  // namespace vesper
