// The floor for the clock's idle cost: the least a window redrawn ten times a
// second costs. It draws a fixed 150x150 picture once, then every 100 ms only
// copies it into a 125x125 colour-keyed layered popup, as the clock copies
// its finished face.
//   idle_floor.exe [LEFT TOP] [--face] [--moving]
//
// Under Wine the colour key becomes the X window's shape, computed from the
// picture's pixels at every repaint, so what the picture shows matters:
// --face makes the fixed picture the clock's own face (numerals, ticks, date
// box and hands, drawn once by the face renderer) instead of a ring and two
// lines. --moving turns one line of the picture a step on every tick, like
// a second hand, so that the shape changes as the clock's does.
//
// With VESPER_FRAME_LOG naming a file, the time from process creation to the
// first picture painted is written there at the end, as "first_frame_ms N",
// the clock's own start-up figure (scripts/startup-time sets them side by side).
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "clockface/DialGeometry.h"
#include "clockface/FaceRenderer.h"
#include "win32/GdiCanvas.h"
#include "win32/Handles.h"

namespace {

using namespace vesper;
using namespace vesper::win;

constexpr int kSide = 150;
constexpr UINT_PTR kTimerId = 1;

struct Options {
    bool face = false;
    bool moving = false;
};

Options g_options;
HDC g_pictureDc = nullptr;
std::unique_ptr<GdiBitmap> g_face;  // the face drawn once, with --face
int g_tick = 0;
double g_firstPaintMs = -1;  // from process creation

void NoteFirstPaint() {
    if (g_firstPaintMs >= 0) return;
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    ::GetSystemTimeAsFileTime(&now);
    auto value = [](FILETIME t) { return (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    g_firstPaintMs = static_cast<double>(value(now) - value(created)) / 1e4;
}

void WriteFirstPaint() {
    const wchar_t* path = _wgetenv(L"VESPER_FRAME_LOG");
    if (!path || !*path) return;
    if (FILE* out = _wfopen(path, L"w")) {
        std::fprintf(out, "first_frame_ms %.1f\n", g_firstPaintMs);
        std::fclose(out);
    }
}

// White (the key colour) with a black ring and two hands, or the clock's
// face; with --moving, one more line at this tick's angle.
void DrawPicture(HDC dc) {
    if (g_face) {
        ::BitBlt(dc, 0, 0, kSide, kSide, g_face->Dc(), 0, 0, SRCCOPY);
    } else {
        RECT all{0, 0, kSide, kSide};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    SelectedObject pen(dc, ::GetStockObject(BLACK_PEN));
    SelectedObject brush(dc, ::GetStockObject(NULL_BRUSH));
    if (!g_face) {
        ::Ellipse(dc, 5, 5, 105, 105);
        ::MoveToEx(dc, 55, 55, nullptr);
        ::LineTo(dc, 55, 15);
        ::MoveToEx(dc, 55, 55, nullptr);
        ::LineTo(dc, 85, 55);
    }
    if (g_options.moving) {
        // One turn a minute, in 600 steps.
        const double angle = g_tick * 6.283185307179586 / 600.0;
        ::MoveToEx(dc, 51, 51, nullptr);
        ::LineTo(dc, 51 + static_cast<int>(42 * std::sin(angle)),
                 51 - static_cast<int>(42 * std::cos(angle)));
    }
}

void DrawFaceOnce() {
    ClockState state;
    state.HandColor = clBlack;
    state.FaceColor = 0xFFFFFF;
    state.OffsetDateColor = clRed;
    state.FaceRect = {0, 0, 210, 210};
    state.DialCenter = {51, 51};
    g_face = std::make_unique<GdiBitmap>(210, 210);
    const DialGeometry geometry = ComputeDialGeometry({10, 8, 37}, 0, state.DialCenter);
    DrawFace(g_face->GetCanvas(), geometry, state, "15");
    ::GdiFlush();
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_TIMER:
            if (g_options.moving) {
                ++g_tick;
                DrawPicture(g_pictureDc);
            }
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PaintDc dc(hwnd);
            ::BitBlt(dc.get(), 0, 0, kSide, kSide, g_pictureDc, 0, 0, SRCCOPY);
            NoteFirstPaint();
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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int left = 300, top = 100;
    int position[2], given = 0;
    for (int i = 1; i < __argc; ++i) {
        if (!std::strcmp(__argv[i], "--face"))
            g_options.face = true;
        else if (!std::strcmp(__argv[i], "--moving"))
            g_options.moving = true;
        else if (given < 2)
            position[given++] = std::atoi(__argv[i]);
    }
    if (given == 2) {
        left = position[0];
        top = position[1];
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
    if (g_options.face) DrawFaceOnce();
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
    WriteFirstPaint();
    g_face.reset();
    return 0;
}
