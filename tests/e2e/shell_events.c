/* What the shell does to a running program, done from another process on the
 * same desktop (Wine's own tray cannot be restarted under a running program):
 *
 *   shell_events lose       removes the clock's tray icon, as a restarted
 *                           Explorer has lost it
 *   shell_events broadcast  broadcasts "TaskbarCreated" to every top-level
 *                           window, as Explorer does once its taskbar is up
 *   shell_events close-app  posts WM_CLOSE to the program's hidden, unowned
 *                           application window, as tools that close a
 *                           program's windows one by one do
 *   shell_events end-session LPARAM [cancel]
 *                           sends WM_QUERYENDSESSION and then WM_ENDSESSION
 *                           (TRUE, or FALSE with "cancel") with LPARAM (a
 *                           number: 1 ENDSESSION_CLOSEAPP, 0x80000000
 *                           ENDSESSION_LOGOFF, ...) to every top-level window
 *                           of the program, as the Restart Manager and a
 *                           log-off do; exit code 5 when one refused
 *
 * Exit code 0 on success. */
#include <windows.h>
/* windows.h first: shellapi.h needs its types. */
#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

static BOOL CALLBACK FindCallback(HWND top, LPARAM found) {
    HWND callback = FindWindowExW(top, NULL, L"VesperdialTrayCallback", NULL);
    if (!callback) return TRUE;
    *(HWND *)found = callback;
    return FALSE;
}

/* The program's application window: hidden, unowned, of its own class. */
static HWND ApplicationWindow(void) {
    HWND app = FindWindowW(L"VesperApplication", NULL);
    if (!app || GetWindow(app, GW_OWNER) || IsWindowVisible(app)) return NULL;
    return app;
}

struct Windows {
    DWORD process;
    HWND list[64];
    int count;
};

static BOOL CALLBACK CollectCallback(HWND top, LPARAM lp) {
    struct Windows *w = (struct Windows *)lp;
    DWORD process = 0;
    GetWindowThreadProcessId(top, &process);
    if (process == w->process && w->count < 64) w->list[w->count++] = top;
    return TRUE;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "close-app") == 0) {
        HWND app = ApplicationWindow();
        if (!app) return 2;
        return PostMessageW(app, WM_CLOSE, 0, 0) ? 0 : 3;
    }
    if ((argc == 3 || argc == 4) && strcmp(argv[1], "end-session") == 0) {
        HWND app = ApplicationWindow();
        if (!app) return 2;
        LPARAM why = (LPARAM)strtoul(argv[2], NULL, 0);
        BOOL ending = !(argc == 4 && strcmp(argv[3], "cancel") == 0);
        struct Windows w;
        memset(&w, 0, sizeof w);
        GetWindowThreadProcessId(app, &w.process);
        EnumWindows(CollectCallback, (LPARAM)&w);
        BOOL agreed = TRUE;
        DWORD_PTR answer = 0;
        for (int i = 0; i < w.count; ++i)
            if (SendMessageTimeoutW(w.list[i], WM_QUERYENDSESSION, 0, why, SMTO_ABORTIFHUNG, 5000, &answer) &&
                !answer)
                agreed = FALSE;
        for (int i = 0; i < w.count; ++i)
            SendMessageTimeoutW(w.list[i], WM_ENDSESSION, ending, why, SMTO_ABORTIFHUNG, 5000, &answer);
        return agreed ? 0 : 5;
    }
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
