// The clock's reading of Windows' time: one precise UTC reading, and the
// local fields made from that same reading with the bias Windows applies
// now (GetLocalTime's); where a conversion fails the fields come from
// GetLocalTime and the UTC reading stays.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "win32/SystemClock.h"

namespace vesper::win {
namespace {

std::int64_t Ticks(const FILETIME& f) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
}

// Local fields as ticks since 1601, read as if they were UTC.
std::int64_t FieldTicks(const LocalDateTime& t) {
    SYSTEMTIME s{};
    s.wYear = static_cast<WORD>(t.year);
    s.wMonth = static_cast<WORD>(t.month);
    s.wDay = static_cast<WORD>(t.day);
    s.wHour = static_cast<WORD>(t.hour);
    s.wMinute = static_cast<WORD>(t.minute);
    s.wSecond = static_cast<WORD>(t.second);
    s.wMilliseconds = static_cast<WORD>(t.millisecond);
    FILETIME f{};
    EXPECT_TRUE(::SystemTimeToFileTime(&s, &f));
    return Ticks(f);
}

std::int64_t FieldTicks(const SYSTEMTIME& s) {
    return FieldTicks(
        LocalDateTime{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds});
}

// Windows' own local time minus UTC now, to the minute.
std::int64_t BiasNow() {
    SYSTEMTIME utc{}, local{};
    ::GetSystemTime(&utc);
    ::GetLocalTime(&local);
    const std::int64_t minute = 600'000'000;
    const std::int64_t d = FieldTicks(local) - FieldTicks(utc);
    return (d + (d >= 0 ? minute / 2 : -minute / 2)) / minute * minute;
}

std::int64_t PreciseNow() {
    FILETIME f{};
    ::GetSystemTimePreciseAsFileTime(&f);
    return Ticks(f);
}

TEST(SystemClock, TheFieldsAreTheUtcReadingInWindowsLocalTime) {
    for (int i = 0; i < 20; ++i) {
        const std::int64_t bias = BiasNow();
        const std::int64_t before = PreciseNow();
        const LocalDateTime t = SystemClock().Now();
        const std::int64_t after = PreciseNow();
        if (BiasNow() != bias) continue;  // a change of the zone's offset in between
        EXPECT_GE(t.utc, before);
        EXPECT_LE(t.utc, after);
        // The same moment: the fields are the reading plus the bias, to the
        // millisecond they keep.
        EXPECT_EQ(FieldTicks(t), (t.utc + bias) / 10'000 * 10'000);
    }
}

// A fixed reading, as a precise clock might give it.
constexpr std::int64_t kReading = 134'409'061'234'567'891;  // 2026-12-05 01:02:03.4567891 UTC
// 0x8000000000000000: FileTimeToSystemTime refuses it and everything above.
constexpr std::int64_t kBeyond = INT64_MIN;
std::int64_t g_reading = kReading;
VOID WINAPI FixedReading(LPFILETIME f) {
    f->dwLowDateTime = static_cast<DWORD>(g_reading);
    f->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(g_reading) >> 32);
}
BOOL WINAPI Refuse(const FILETIME*, LPFILETIME) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
BOOL WINAPI RefuseFields(const FILETIME*, LPSYSTEMTIME) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

TEST(SystemClock, OneReadingGivesBothTheUtcTimeAndTheFields) {
    SystemClockCalls calls = SystemCalls();
    ASSERT_NE(calls.preciseTime, nullptr);  // every Windows the clock runs on has it
    calls.preciseTime = FixedReading;
    g_reading = kReading;
    const std::int64_t bias = BiasNow();
    const LocalDateTime t = SystemClock(calls).Now();
    EXPECT_EQ(t.utc, kReading);
    EXPECT_EQ(FieldTicks(t), (kReading + bias) / 10'000 * 10'000);
    EXPECT_EQ(t.millisecond, 456);
}

TEST(SystemClock, WithoutThePreciseCallTheSystemTimeOfTheLastTick) {
    SystemClockCalls calls = SystemCalls();
    calls.preciseTime = nullptr;
    FILETIME f{};
    ::GetSystemTimeAsFileTime(&f);
    const std::int64_t before = Ticks(f);
    const LocalDateTime t = SystemClock(calls).Now();
    ::GetSystemTimeAsFileTime(&f);
    EXPECT_GE(t.utc, before);
    EXPECT_LE(t.utc, Ticks(f));
}

// Where a conversion fails (only a time past the year 30828 makes Windows'
// own fail), the fields are the local time of a reading of their own and
// the UTC reading is kept.
TEST(SystemClock, AFailedConversionTakesTheFieldsFromGetLocalTime) {
    struct Case {
        const char* what;
        BOOL(WINAPI* toLocal)(const FILETIME*, LPFILETIME);
        BOOL(WINAPI* toFields)(const FILETIME*, LPSYSTEMTIME);
        std::int64_t reading;
    };
    const Case cases[] = {
        {"the local file time refused", Refuse, ::FileTimeToSystemTime, kReading},
        {"the fields refused", ::FileTimeToLocalFileTime, RefuseFields, kReading},
        {"a reading past what FILETIME converts", ::FileTimeToLocalFileTime, ::FileTimeToSystemTime, kBeyond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemClockCalls calls = SystemCalls();
        calls.preciseTime = FixedReading;
        calls.toLocal = c.toLocal;
        calls.toFields = c.toFields;
        g_reading = c.reading;
        SYSTEMTIME s{};
        ::GetLocalTime(&s);
        const std::int64_t before = FieldTicks(s);
        const LocalDateTime t = SystemClock(calls).Now();
        ::GetLocalTime(&s);
        EXPECT_EQ(t.utc, c.reading);
        EXPECT_GE(FieldTicks(t), before);
        EXPECT_LE(FieldTicks(t), FieldTicks(s));
    }
}

}  // namespace
}  // namespace vesper::win
