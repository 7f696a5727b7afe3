// What the clock reads of Windows' time servers from the registry: the
// group policy's and the time service's NtpServer and Type, each value on
// its own, text only. The keys are made in the test prefix and removed
// again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "timesync/ServerChoice.h"
#include "timesync/TimeSyncWin.h"

namespace vesper::win {
namespace {

constexpr const wchar_t* kPolicy = L"SOFTWARE\\Policies\\Microsoft\\W32Time\\Parameters";
constexpr const wchar_t* kService = L"SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters";

class TimeSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* key : {kPolicy, kService}) {
            HKEY k = nullptr;
            if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) == ERROR_SUCCESS) {
                ::RegCloseKey(k);
                GTEST_SKIP() << "the prefix has W32Time keys of its own";
            }
        }
    }
    void TearDown() override {
        // Deepest first; a parent only when this test made it.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, it->c_str());
    }
    // Creates every missing key on the way to `key`, noting those it made.
    HKEY Key(const std::wstring& key) {
        std::wstring path;
        HKEY k = nullptr;
        for (std::size_t start = 0; start <= key.size();) {
            const std::size_t end = std::min(key.find(L'\\', start), key.size());
            path = key.substr(0, end);
            if (k) ::RegCloseKey(k);
            DWORD disposition = 0;
            EXPECT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                        nullptr, &k, &disposition),
                      ERROR_SUCCESS);
            if (disposition == REG_CREATED_NEW_KEY) made.push_back(path);
            start = end + 1;
        }
        return k;
    }
    void Text(const wchar_t* key, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
        HKEY k = Key(key);
        ASSERT_EQ(::RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        ::RegCloseKey(k);
    }
    void Number(const wchar_t* key, const wchar_t* name, DWORD value) {
        HKEY k = Key(key);
        ASSERT_EQ(
            ::RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
        ::RegCloseKey(k);
    }
    std::vector<std::wstring> made;
};

TEST_F(TimeSourcesTest, NothingSetReadsAsNothingAndAsksTheFallback) {
    const timesync::WindowsTimeSources s = ReadWindowsTimeSources();
    EXPECT_EQ(s.policy.ntpServer, "");
    EXPECT_EQ(s.service.ntpServer, "");
    EXPECT_EQ(s.domain, "");  // NTP in force: the domain is not asked
    EXPECT_EQ(timesync::WindowsServerList(s), "time.windows.com");
}

TEST_F(TimeSourcesTest, ThePolicysValuesAndTheServicesAreReadEachOnItsOwn) {
    Text(kService, L"NtpServer", L"127.0.0.1:9,0x9");
    Text(kService, L"Type", L"NTP");
    Text(kPolicy, L"NtpServer", L"127.0.0.1:1123,0x9 [::1]:1123,0x1");
    const timesync::WindowsTimeSources s = ReadWindowsTimeSources();
    EXPECT_EQ(s.policy.ntpServer, "127.0.0.1:1123,0x9 [::1]:1123,0x1");
    EXPECT_EQ(s.policy.type, "");
    EXPECT_EQ(s.service.ntpServer, "127.0.0.1:9,0x9");
    EXPECT_EQ(s.service.type, "NTP");
    EXPECT_EQ(timesync::WindowsServerList(s), "127.0.0.1:1123 [::1]:1123");
}

TEST_F(TimeSourcesTest, AServerFlaggedAsAFallbackIsAskedLast) {
    // 0xa: a fallback (0x2) of the client kind (0x8); 0x9: Windows' usual.
    Text(kService, L"NtpServer", L"127.0.0.1:1123,0xa [::1]:1123,0x9 127.0.0.1:1124");
    Text(kService, L"Type", L"NTP");
    const timesync::WindowsTimeSources s = ReadWindowsTimeSources();
    EXPECT_EQ(s.service.ntpServer, "127.0.0.1:1123,0xa [::1]:1123,0x9 127.0.0.1:1124");
    EXPECT_EQ(timesync::WindowsServerList(s), "[::1]:1123 127.0.0.1:1124 127.0.0.1:1123");
}

TEST_F(TimeSourcesTest, OnlyTextOfAReasonableLengthCounts) {
    Number(kPolicy, L"NtpServer", 5);                                      // not text
    Text(kPolicy, L"Type", L"NT5DS", REG_MULTI_SZ);                        // not plain text
    Text(kService, L"NtpServer", std::wstring(2000, L'a') + L".example");  // longer than any list
    const timesync::WindowsTimeSources s = ReadWindowsTimeSources();
    EXPECT_EQ(s.policy.ntpServer, "");
    EXPECT_EQ(s.policy.type, "");
    EXPECT_EQ(s.service.ntpServer, "");
    EXPECT_EQ(timesync::WindowsServerList(s), "time.windows.com");
}

}  // namespace
}  // namespace vesper::win
