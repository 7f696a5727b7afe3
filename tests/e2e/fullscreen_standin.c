/* A stand-in for the programs the clock steps aside for, and a look at the
 * z-order, from another process on the same desktop:
 *
 *   fullscreen_standin cover      shows a borderless window "Stand-in" that
 *                                 covers the whole primary monitor and comes
 *                                 to the front, as a video player, a game or
 *                                 a slide show does; runs until closed
 *   fullscreen_standin window     the same with an ordinary 400 x 300 window
 *   fullscreen_standin presenter  an ordinary window "Presenter" off the
 *                                 primary monitor (as a presenter's window
 *                                 on a laptop beside the projector) that
 *                                 takes the focus; runs until closed
 *   fullscreen_standin close-presenter  closes the running presenter window
 *   fullscreen_standin shrink     makes the running stand-in an ordinary
 *                                 window: it leaves full screen
 *   fullscreen_standin front      brings the running stand-in to the front
 *   fullscreen_standin close      closes the running stand-in
 *   fullscreen_standin foreground prints the foreground window's name
 *   fullscreen_standin zorder     prints the visible top-level windows named
 *                                 "Vesper" (the clock) and "Stand-in", top
 *                                 first, as Windows orders them (EnumWindows),
 *                                 each with " topmost" when it is
 *
 * Wine without a window manager keeps Windows' z-order right but does not
 * restack the X windows, so the order is judged here, not in a screenshot.
 * Wine 8 delivers WinEvents (NotifyWinEvent, to out-of-context hooks of
 * other processes) but never raises the system's own: the stand-in raises
 * those Windows raises for it (the foreground, its window's move, its end).
 * Exit code 0 on success. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static const wchar_t kClass[] = L"VesperdialFullScreenStandIn";
static const wchar_t kPresenterClass[] = L"VesperdialPresenterStandIn";

static LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_APP: /* shrink */
            SetWindowLongPtrW(hwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
            SetWindowPos(hwnd, NULL, 100, 100, 400, 300, SWP_NOZORDER | SWP_FRAMECHANGED);
            NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
            return 0;
        case WM_APP + 1: /* front */
            SetForegroundWindow(hwnd);
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, hwnd, OBJID_WINDOW, CHILDID_SELF);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(BLACK_BRUSH));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            NotifyWinEvent(EVENT_OBJECT_DESTROY, hwnd, OBJID_WINDOW, CHILDID_SELF);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

enum Kind { kCover, kWindow, kPresenter };

static int Show(enum Kind kind) {
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = StandInProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = kind == kPresenter ? kPresenterClass : kClass;
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    RegisterClassW(&wc);
    MONITORINFO mi = {sizeof mi};
    GetMonitorInfoW(MonitorFromPoint((POINT){0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT m = mi.rcMonitor;
    HWND hwnd = NULL;
    if (kind == kCover)
        hwnd = CreateWindowExW(0, kClass, L"Stand-in", WS_POPUP, m.left, m.top, m.right - m.left,
                               m.bottom - m.top, NULL, NULL, wc.hInstance, NULL);
    else if (kind == kWindow)
        hwnd = CreateWindowExW(0, kClass, L"Stand-in", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, NULL, NULL,
                               wc.hInstance, NULL);
    else
        hwnd = CreateWindowExW(0, kPresenterClass, L"Presenter", WS_OVERLAPPEDWINDOW, m.right + 200, 100, 400,
                               300, NULL, NULL, wc.hInstance, NULL);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, hwnd, OBJID_WINDOW, CHILDID_SELF);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

static BOOL CALLBACK PrintOrder(HWND hwnd, LPARAM unused) {
    (void)unused;
    wchar_t name[64] = {0};
    if (!IsWindowVisible(hwnd) || !GetWindowTextW(hwnd, name, 64)) return TRUE;
    if (wcscmp(name, L"Vesper") != 0 && wcscmp(name, L"Stand-in") != 0) return TRUE;
    const BOOL topmost = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    printf("%ls%s\n", name, topmost ? " topmost" : "");
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (!strcmp(argv[1], "cover")) return Show(kCover);
    if (!strcmp(argv[1], "window")) return Show(kWindow);
    if (!strcmp(argv[1], "presenter")) return Show(kPresenter);
    if (!strcmp(argv[1], "close-presenter")) {
        HWND presenter = FindWindowW(kPresenterClass, NULL);
        return presenter && PostMessageW(presenter, WM_CLOSE, 0, 0) ? 0 : 3;
    }
    if (!strcmp(argv[1], "foreground")) {
        wchar_t name[64] = {0};
        GetWindowTextW(GetForegroundWindow(), name, 64);
        printf("%ls\n", name);
        return 0;
    }
    if (!strcmp(argv[1], "zorder")) {
        EnumWindows(PrintOrder, 0);
        return 0;
    }
    HWND standIn = FindWindowW(kClass, NULL);
    if (!standIn) return 3;
    if (!strcmp(argv[1], "shrink")) return PostMessageW(standIn, WM_APP, 0, 0) ? 0 : 1;
    if (!strcmp(argv[1], "front")) return PostMessageW(standIn, WM_APP + 1, 0, 0) ? 0 : 1;
    if (!strcmp(argv[1], "close")) return PostMessageW(standIn, WM_CLOSE, 0, 0) ? 0 : 1;
    return 2;
}
