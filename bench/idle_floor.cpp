// The floor for the clock's idle cost: the least a window redrawn ten times a
// second costs. It draws a fixed 150x150 picture once, then every 100 ms only
// copies it into a 125x125 colour-keyed layered popup, as the clock copies
// its finished face.
//   idle_floor.exe [LEFT TOP]
#include <windows.h>

#include <cstdlib>

#include "win32/Handles.h"

namespace {

using namespace vesper::win;

constexpr int kSide = 150;
constexpr UINT_PTR kTimerId = 1;

HDC g_pictureDc = nullptr;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_TIMER:
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PaintDc dc(hwnd);
            ::BitBlt(dc.get(), 0, 0, kSide, kSide, g_pictureDc, 0, 0, SRCCOPY);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the copy covers everything
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// White (the key colour) with a black ring and two hands, so the key has
// something to cut out.
void DrawPicture(HDC dc) {
    RECT all{0, 0, kSide, kSide};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    SelectedObject pen(dc, ::GetStockObject(BLACK_PEN));
    SelectedObject brush(dc, ::GetStockObject(NULL_BRUSH));
    ::Ellipse(dc, 5, 5, 105, 105);
    ::MoveToEx(dc, 55, 55, nullptr);
    ::LineTo(dc, 55, 15);
    ::MoveToEx(dc, 55, 55, nullptr);
    ::LineTo(dc, 85, 55);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int left = 300, top = 100;
    if (__argc >= 3) {
        left = std::atoi(__argv[1]);
        top = std::atoi(__argv[2]);
    }

    UniqueMemoryDc pictureDc;
    UniqueBitmap picture;
    {
        WindowDc screen(nullptr);
        pictureDc.reset(::CreateCompatibleDC(screen.get()));
        picture.reset(::CreateCompatibleBitmap(screen.get(), kSide, kSide));
    }
    if (!pictureDc || !picture) return 1;
    SelectedObject selected(pictureDc.get(), picture.get());
    g_pictureDc = pictureDc.get();
    DrawPicture(g_pictureDc);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VesperIdleFloor";
    if (!::RegisterClassExW(&wc)) return 1;
    // Destroyed by WM_CLOSE's default handling; the owner only covers the
    // early returns.
    UniqueWindow window(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName,
                                          L"idle floor", WS_POPUP, left, top, 125, 125, nullptr, nullptr,
                                          instance, nullptr));
    if (!window) return 1;
    HWND hwnd = window.get();
    ::SetLayeredWindowAttributes(hwnd, RGB(255, 255, 255), 255, LWA_COLORKEY);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::SetTimer(hwnd, kTimerId, 100, nullptr);

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    (void)window.release();  // WM_CLOSE destroyed it
    return 0;
}
