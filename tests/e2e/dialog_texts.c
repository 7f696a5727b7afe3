/* Reads the correction dialog's fields from another process on the same
 * desktop (the dialog may be hidden):
 *
 *   sec=<Edit1>  min=<Edit2>  hour=<Edit3>  status=<the time server line>
 *
 * one a line, UTF-8. The edits are told apart by their height on the dialog,
 * the status line is the lowest text; where it is broken onto two lines, the
 * break is printed as the blank it stands for. Exit code 2 when there is no
 * dialog. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

struct Found {
    HWND edits[3];
    int editTops[3];
    int edits_n;
    HWND status;
    int statusTop;
};

static BOOL CALLBACK Child(HWND child, LPARAM param) {
    struct Found *f = (struct Found *)param;
    wchar_t cls[64];
    RECT r;
    GetClassNameW(child, cls, 64);
    GetWindowRect(child, &r);
    if (_wcsicmp(cls, L"Edit") == 0 && f->edits_n < 3) {
        int i = f->edits_n++;
        /* insertion by top */
        while (i > 0 && f->editTops[i - 1] > r.top) {
            f->edits[i] = f->edits[i - 1];
            f->editTops[i] = f->editTops[i - 1];
            i--;
        }
        f->edits[i] = child;
        f->editTops[i] = r.top;
    } else if (_wcsicmp(cls, L"Static") == 0 && (!f->status || r.top > f->statusTop)) {
        f->status = child;
        f->statusTop = r.top;
    }
    return TRUE;
}

static void Print(const char *name, HWND w) {
    wchar_t text[512] = L"";
    char utf8[1600] = "";
    DWORD_PTR n = 0;
    wchar_t *at;
    if (w) SendMessageTimeoutW(w, WM_GETTEXT, 512, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &n);
    while ((at = wcsstr(text, L"\r\n")) != NULL) {
        *at = L' ';
        memmove(at + 1, at + 2, (wcslen(at + 2) + 1) * sizeof *at);
    }
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    printf("%s=%s\n", name, utf8);
}

int main(void) {
    HWND dialog = FindWindowW(NULL, L"Vesperdial \x8a2d\x5b9a");
    struct Found f;
    if (!dialog) return 2;
    memset(&f, 0, sizeof f);
    EnumChildWindows(dialog, Child, (LPARAM)&f);
    Print("sec", f.edits[0]);
    Print("min", f.edits[1]);
    Print("hour", f.edits[2]);
    Print("status", f.status);
    fflush(stdout);
    return 0;
}
