/* The floor for the hidden clock's idle cost: a Win32 program that does
 * nothing but run a 100 ms timer on a window that is never shown. It wakes
 * ten times a second and draws nothing: what any program pays under the
 * same system just for ticking. scripts/idle-cost runs it beside the clock
 * hidden from its menu, which should not wake at all.
 *
 *   timer_floor.exe [--no-timer]
 *
 * --no-timer leaves the timer out: the program then only waits for
 * messages, which shows what the system costs with nothing to do (under
 * Wine its wineserver still wakes on its own). */
#include <windows.h>

static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) return 0;
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prev, PWSTR args, int show) {
    (void)prev;
    (void)show;
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"VesperTimerFloor";
    if (!RegisterClassW(&wc)) return 1;
    /* A top-level window, as the clock's own, but never shown. */
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"timer floor", WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                                instance, NULL);
    if (!hwnd) return 1;
    if (lstrcmpW(args, L"--no-timer") != 0 && !SetTimer(hwnd, 1, 100, NULL)) return 1;
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
