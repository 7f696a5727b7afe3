/* A screen reader's first question, asked from another process on the same
 * desktop: the clock window's accessible name, through
 * AccessibleObjectFromWindow and get_accName, printed in UTF-8.
 *
 *   accessible_name    prints the name; exit code 3 when there is no clock
 *                      window, 4 when it gives no object or no name
 */
#include <windows.h>
/* windows.h first: oleacc.h needs its types. */
#include <oleacc.h>
#include <stdio.h>

/* The clock: the program's form that is a tool window (the others are not). */
static BOOL CALLBACK FindClock(HWND top, LPARAM found) {
    wchar_t name[32];
    if (!GetClassNameW(top, name, 32) || lstrcmpW(name, L"VesperForm") != 0) return TRUE;
    if (!(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) return TRUE;
    *(HWND *)found = top;
    return FALSE;
}

int main(void) {
    HWND clock = NULL;
    IAccessible *object = NULL;
    VARIANT self;
    BSTR name = NULL;
    char text[512];
    int n;
    HRESULT hr;
    EnumWindows(FindClock, (LPARAM)&clock);
    if (!clock) return 3;
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    hr = AccessibleObjectFromWindow(clock, (DWORD)OBJID_CLIENT, &IID_IAccessible, (void **)&object);
    if (FAILED(hr) || !object) {
        fprintf(stderr, "AccessibleObjectFromWindow: 0x%08lx\n", (unsigned long)hr);
        return 4;
    }
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    hr = object->lpVtbl->get_accName(object, self, &name);
    if (FAILED(hr) || !name) {
        fprintf(stderr, "get_accName: 0x%08lx\n", (unsigned long)hr);
        return 4;
    }
    n = WideCharToMultiByte(CP_UTF8, 0, name, -1, text, sizeof text, NULL, NULL);
    if (n <= 0) return 4;
    fputs(text, stdout);
    SysFreeString(name);
    object->lpVtbl->Release(object);
    return 0;
}
