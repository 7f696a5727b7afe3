// The user's start-up lists in the real registry of the Wine prefix: values
// written and read back through advapi32's own calls, another program's
// value left alone, Task Manager's switch read as bytes, files told apart
// from files on a drive that is not there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "settings/StartupRegistry.h"

namespace vesper::win {
namespace {

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApproved[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Reads a value with the registry's own call; empty when absent.
std::vector<BYTE> Raw(const wchar_t* key, const std::wstring& name, DWORD* type = nullptr) {
    BYTE data[1024];
    DWORD size = sizeof data;
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, type, data, &size) !=
        ERROR_SUCCESS)
        return {};
    return std::vector<BYTE>(data, data + size);
}

void SetRaw(const wchar_t* key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key, name.c_str(), type, data, size), ERROR_SUCCESS);
}

void DeleteRaw(const wchar_t* key, const std::wstring& name) {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name.c_str());
}

class StartupRegistryTest : public ::testing::Test {
protected:
    StartupRegistryTest() {
        const std::wstring other = L"\"C:\\Program Files\\Other\\other.exe\" /tray";
        SetRaw(kRun, kOther, REG_SZ, other.c_str(), static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t)));
        exe = RunningExePath();
    }
    ~StartupRegistryTest() override {
        for (const std::wstring& name : {std::wstring(kOther), StartupValueName(exe)}) {
            DeleteRaw(kRun, name);
            DeleteRaw(kApproved, name);
        }
    }

    static constexpr wchar_t kOther[] = L"Vesperdial test: another program";
    std::wstring exe;
};

TEST_F(StartupRegistryTest, TickAndUntickThroughTheRealRegistry) {
    std::unique_ptr<StartupRegistry> reg = UserStartupRegistry();
    EXPECT_FALSE(StartsWithWindows(*reg, exe));
    StartWithWindows(*reg, exe);
    EXPECT_TRUE(StartsWithWindows(*reg, exe));

    DWORD type = 0;
    const std::vector<BYTE> data = Raw(kRun, StartupValueName(exe), &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = L"\"" + exe + L"\"";
    ASSERT_EQ(data.size(), (expected.size() + 1) * sizeof(wchar_t)) << "the data ends with its null";
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(data.data())), expected);

    // Turned off in Task Manager: the box is clear; ticking turns it on.
    const BYTE off[12] = {3, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x01};
    SetRaw(kApproved, StartupValueName(exe), REG_BINARY, off, sizeof off);
    EXPECT_FALSE(StartsWithWindows(*reg, exe));
    StartWithWindows(*reg, exe);
    EXPECT_TRUE(StartsWithWindows(*reg, exe));
    const std::vector<BYTE> on = Raw(kApproved, StartupValueName(exe));
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(on[0] & 1, 0);

    StopStartingWithWindows(*reg, exe);
    EXPECT_FALSE(StartsWithWindows(*reg, exe));
    EXPECT_TRUE(Raw(kRun, StartupValueName(exe)).empty());
    EXPECT_TRUE(Raw(kApproved, StartupValueName(exe)).empty());
    EXPECT_FALSE(Raw(kRun, kOther).empty()) << "another program's value survives";
}

TEST_F(StartupRegistryTest, LongValuesAndOtherTypesAreRead) {
    // Longer than the first buffer, and a value that is no string.
    const std::wstring longData = L"\"C:\\" + std::wstring(1500, L'x') + L".exe\"";
    SetRaw(kRun, kOther, REG_SZ, longData.c_str(),
           static_cast<DWORD>((longData.size() + 1) * sizeof(wchar_t)));
    const DWORD number = 7;
    SetRaw(kRun, StartupValueName(exe), REG_DWORD, &number, sizeof number);
    std::unique_ptr<StartupRegistry> reg = UserStartupRegistry();
    bool seenLong = false;
    for (const auto& v : reg->RunValues()) {
        EXPECT_NE(v.name, StartupValueName(exe)) << "a number is not a command";
        if (v.name == kOther) seenLong = v.data == longData;
    }
    EXPECT_TRUE(seenLong);
}

TEST(StartupFiles, MissingOnlyWhereTheDriveIsThere) {
    std::unique_ptr<StartupRegistry> reg = UserStartupRegistry();
    EXPECT_EQ(reg->FileState(RunningExePath()), StartupRegistry::PathState::Exists);
    EXPECT_EQ(reg->FileState(L"C:\\no such folder\\Vesperdial.exe"), StartupRegistry::PathState::Missing);
    // Wine maps no drive to Q:; a stick that is not plugged in looks so.
    ASSERT_EQ(::GetFileAttributesW(L"Q:\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(reg->FileState(L"Q:\\Vesperdial\\Vesperdial.exe"), StartupRegistry::PathState::Unknown);
    EXPECT_EQ(reg->FileState(L"%APPDATA%\\Vesperdial.exe"), StartupRegistry::PathState::Unknown);
}

TEST(StartupErrors, PlainJapaneseMessages) {
    static_assert(StartupError::kAccessDenied == ERROR_ACCESS_DENIED);
    EXPECT_EQ(ShownText(StartupError(ERROR_ACCESS_DENIED)),
              "「Windows の起動時に開く」を変更できませんでした。"
              "この PC の管理者がこの設定を変えられないようにしています。");
    EXPECT_EQ(ShownText(StartupError(ERROR_WRITE_FAULT)),
              "「Windows の起動時に開く」を変更できませんでした（エラー 29）。");
    EXPECT_EQ(StartupError(ERROR_WRITE_FAULT).Code(), ERROR_WRITE_FAULT);
}

}  // namespace
}  // namespace vesper::win
