/* Which window has the keyboard, as another process on the same desktop
 * sees it: the title of the top-level window that holds the foreground
 * thread's keyboard focus, UTF-8, on one line. Keys sent before a window
 * has the focus (a dialog just closed, its owner not active yet) reach
 * nobody; a test waits for this title before it types.
 *
 *   keyboard_window menu   exit code 0 when the foreground thread tracks a
 *                          menu (its keys go to the menu), else 1
 *
 * Exit code 2 when no window has the keyboard, 3 when the system cannot
 * say. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    GUITHREADINFO info;
    wchar_t title[256] = L"";
    char utf8[768] = "";
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(0, &info)) return 3;
    if (argc == 2 && strcmp(argv[1], "menu") == 0)
        return (info.flags & GUI_INMENUMODE) && info.hwndMenuOwner ? 0 : 1;
    if (!info.hwndFocus) return 2;
    GetWindowTextW(GetAncestor(info.hwndFocus, GA_ROOT), title, 256);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, NULL, NULL);
    printf("%s\n", utf8);
    return 0;
}
