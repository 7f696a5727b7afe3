/*
 * Copies the current Windows local time into the program's own date type, without the weekday.
 */
#include "win32/SystemClock.h"

#include <windows.h>

namespace vesper::win {

LocalDateTime SystemClock::Now() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace vesper::win
