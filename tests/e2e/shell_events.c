/* What the shell does to a running program, done from another process on the
 * same desktop (Wine's own tray cannot be restarted under a running program):
 *
 *   shell_events lose       removes the clock's tray icon, as a restarted
 *                           Explorer has lost it
 *   shell_events broadcast  broadcasts "TaskbarCreated" to every top-level
 *                           window, as Explorer does once its taskbar is up
 *
 * Exit code 0 on success. */
#include <windows.h>
/* windows.h first: shellapi.h needs its types. */
#include <shellapi.h>
#include <string.h>

static BOOL CALLBACK FindCallback(HWND top, LPARAM found) {
    HWND callback = FindWindowExW(top, NULL, L"VesperdialTrayCallback", NULL);
    if (!callback) return TRUE;
    *(HWND *)found = callback;
    return FALSE;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "lose") == 0) {
        HWND callback = NULL;
        EnumWindows(FindCallback, (LPARAM)&callback);
        if (!callback) return 2;
        NOTIFYICONDATAW data;
        memset(&data, 0, sizeof data);
        data.cbSize = NOTIFYICONDATAW_V1_SIZE;
        data.hWnd = callback;
        data.uID = 1;
        return Shell_NotifyIconW(NIM_DELETE, &data) ? 0 : 3;
    }
    if (argc == 2 && strcmp(argv[1], "broadcast") == 0) {
        UINT message = RegisterWindowMessageW(L"TaskbarCreated");
        return message && SendNotifyMessageW(HWND_BROADCAST, message, 0, 0) ? 0 : 4;
    }
    return 1;
}
