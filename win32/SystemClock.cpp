#include "win32/SystemClock.h"

#include <cstdint>

#include "win32/SystemLibrary.h"

namespace vesper::win {

SystemClockCalls SystemCalls() noexcept {
    using PreciseFn = VOID(WINAPI*)(LPFILETIME);
    static const PreciseFn precise = SystemLibrary::Entry<PreciseFn>(::GetModuleHandleW(L"kernel32.dll"),
                                                                     "GetSystemTimePreciseAsFileTime");
    SystemClockCalls calls;
    calls.preciseTime = precise;
    return calls;
}

LocalDateTime SystemClock::Now() {
    FILETIME utc{};
    if (calls_.preciseTime)
        calls_.preciseTime(&utc);
    else
        ::GetSystemTimeAsFileTime(&utc);
    // FileTimeToLocalFileTime applies the bias in force now, the one
    // GetLocalTime and the taskbar's clock apply, and it is plain arithmetic
    // on data the system keeps current. Its documentation sends conversions
    // of other moments (a file's time from another season) to
    // SystemTimeToTzSpecificLocalTime, which applies the rule in force at
    // the converted moment; for the moment being read both are the same
    // rule, except that SystemTimeToTzSpecificLocalTime looks the zone up
    // again at every call and is documented to get it wrong at the turn of
    // a year in which the zone's offset changed. So the reading takes the
    // current bias, and the clock shows what Windows shows.
    FILETIME local{};
    SYSTEMTIME t{};
    LocalDateTime out;
    if (calls_.toLocal(&utc, &local) && calls_.toFields(&local, &t)) {
        out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    } else {
        // Neither fails for a time the system keeps (FileTimeToSystemTime
        // only refuses values from 0x8000000000000000 on, past the year
        // 30828); should they, the fields come as before, from the local
        // time of their own reading.
        ::GetLocalTime(&t);
        out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    }
    out.utc =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
    return out;
}

}  // namespace vesper::win
