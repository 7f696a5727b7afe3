/* Prints every shown window of the program that owns the window named
 * "Vesper" (the clock), with its children, one a line, UTF-8:
 *
 *   window|<caption>|<x>|<y>|<w>|<h>
 *   child|<class>|<text>|<x>|<y>|<w>|<h>|<checked 0/1>|<cut 0/1>
 *
 * (screen coordinates). "cut" measures a static's, button's or check box's
 * text with DrawText (DT_CALCRECT; word-break for a label that wraps) in
 * the system's message font at the screen's DPI, bold and larger for the
 * information window's two lines, as the program sets them, against the
 * room its control gives it (the edges of a button, the picture of a reset
 * button, the box of a check box). Exit code 2 when there is no clock. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static DWORD clockPid;
static LOGFONTW message;
static int dpi = 96;

static void Utf8(const wchar_t *w, char *out, int size) {
    WideCharToMultiByte(CP_UTF8, 0, w, -1, out, size, NULL, NULL);
}

static int Scale(int v) { return MulDiv(v, dpi, 96); }

/* 1 when the text needs more room than the control gives it. */
static int Cut(HWND child, const wchar_t *cls, const wchar_t *text, int bigness) {
    RECT client, need;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    UINT flags = DT_SINGLELINE;
    LONG room;
    LOGFONTW lf = message;
    HDC dc;
    HFONT font, old;
    GetClientRect(child, &client);
    room = client.right;
    if (_wcsicmp(cls, L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_LEFT) flags = DT_WORDBREAK;
        if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
    } else {
        LONG type = style & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)
            room -= Scale(13) + Scale(4);
        else
            /* The edges; the reset buttons (113 wide as designed, the
             * only narrow ones) carry a 16-pixel picture and a gap. */
            room -= 2 * Scale(4) + (client.right < Scale(130) ? Scale(16) + Scale(4) : 0);
    }
    if (bigness) {
        lf.lfHeight = MulDiv(message.lfHeight, bigness, 12);
        lf.lfWeight = FW_BOLD;
    }
    font = CreateFontIndirectW(&lf);
    dc = GetDC(child);
    old = SelectObject(dc, font);
    SetRect(&need, 0, 0, (flags & DT_WORDBREAK) ? room : 0, 0);
    DrawTextW(dc, text, -1, &need, DT_CALCRECT | flags);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    DeleteObject(font);
    return need.right > room || need.bottom > client.bottom;
}

struct Children {
    HWND list[64];
    int n;
};

static BOOL CALLBACK Collect(HWND child, LPARAM param) {
    struct Children *c = (struct Children *)param;
    if (c->n < 64 && GetParent(child) == GetAncestor(child, GA_PARENT)) c->list[c->n++] = child;
    return TRUE;
}

static BOOL CALLBACK Top(HWND w, LPARAM unused) {
    DWORD pid = 0;
    wchar_t caption[256] = L"";
    char utf8[1024];
    RECT r;
    struct Children c;
    int i, statics = 0, isInfo;
    (void)unused;
    GetWindowThreadProcessId(w, &pid);
    if (pid != clockPid || !IsWindowVisible(w)) return TRUE;
    GetWindowTextW(w, caption, 256);
    GetWindowRect(w, &r);
    Utf8(caption, utf8, sizeof utf8);
    printf("window|%s|%ld|%ld|%ld|%ld\n", utf8, r.left, r.top, r.right - r.left, r.bottom - r.top);
    c.n = 0;
    EnumChildWindows(w, Collect, (LPARAM)&c);
    /* The information window: an owner-drawn picture and two lines. */
    isInfo = 0;
    for (i = 0; i < c.n; i++) {
        wchar_t cls[64];
        GetClassNameW(c.list[i], cls, 64);
        if (_wcsicmp(cls, L"Static") == 0 && (GetWindowLongW(c.list[i], GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW)
            isInfo = 1;
    }
    for (i = 0; i < c.n; i++) {
        wchar_t cls[64], text[8192] = L"";
        char clsUtf8[256], textUtf8[32768];
        RECT cr;
        int checked = 0, cut = 0, bigness = 0;
        HWND child = c.list[i];
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        GetClassNameW(child, cls, 64);
        /* WM_GETTEXT: GetWindowText reads no control of another process. */
        SendMessageTimeoutW(child, WM_GETTEXT, 8192, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, NULL);
        GetWindowRect(child, &cr);
        if (_wcsicmp(cls, L"Button") == 0) checked = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (text[0] && (_wcsicmp(cls, L"Static") == 0 || _wcsicmp(cls, L"Button") == 0)) {
            if (isInfo && _wcsicmp(cls, L"Static") == 0) bigness = statics++ == 0 ? 19 : 16;
            cut = Cut(child, cls, text, bigness);
        }
        {
            wchar_t *at;
            while ((at = wcschr(text, L'\r')) != NULL) *at = L' ';
            while ((at = wcschr(text, L'\n')) != NULL) *at = L' ';
        }
        Utf8(cls, clsUtf8, sizeof clsUtf8);
        Utf8(text, textUtf8, sizeof textUtf8);
        printf("child|%s|%s|%ld|%ld|%ld|%ld|%d|%d\n", clsUtf8, textUtf8, cr.left, cr.top, cr.right - cr.left,
               cr.bottom - cr.top, checked, cut);
    }
    return TRUE;
}

int main(void) {
    NONCLIENTMETRICSW m;
    HDC screen;
    HWND clock = FindWindowW(NULL, L"Vesper");
    if (!clock) return 2;
    GetWindowThreadProcessId(clock, &clockPid);
    screen = GetDC(NULL);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    memset(&m, 0, sizeof m);
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    message = m.lfMessageFont;
    EnumWindows(Top, 0);
    fflush(stdout);
    return 0;
}
