// The frame log that scripts/startup-time and scripts/idle-cost read: kept
// only when VESPER_FRAME_LOG names a file, written there as "name value"
// lines ending in CR LF, replacing what the file held.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mainwindow/FrameLog.h"

namespace vesper {
namespace {

std::string ReadBytes(const std::wstring& file) {
    std::string bytes;
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    char buf[1024];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
    ::CloseHandle(h);
    return bytes;
}

class FrameLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH + 1];
        ASSERT_NE(::GetTempPathW(MAX_PATH + 1, tmp), 0u);
        // "記録" (log): the name reaches the file calls as UTF-16.
        file_ =
            std::wstring(tmp) + L"vesper-\u8A18\u9332-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    }
    void TearDown() override {
        ::DeleteFileW(file_.c_str());
        ::DeleteFileW((file_ + L".starts").c_str());
        _wputenv_s(L"VESPER_FRAME_LOG", L"");
        _wputenv_s(L"VESPER_FRAME_STARTS", L"");
    }
    std::wstring file_;
};

TEST_F(FrameLogTest, NoLogWithoutTheVariable) {
    _wputenv_s(L"VESPER_FRAME_LOG", L"");
    EXPECT_EQ(FrameLog::FromEnvironment(), nullptr);
}

TEST_F(FrameLogTest, WritesTheFiguresAsCrLfLinesOverTheOldFile) {
    HANDLE old = ::CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    const std::string longer(4096, 'x');
    DWORD n = 0;
    ::WriteFile(old, longer.data(), static_cast<DWORD>(longer.size()), &n, nullptr);
    ::CloseHandle(old);

    ASSERT_EQ(_wputenv_s(L"VESPER_FRAME_LOG", file_.c_str()), 0);
    const std::unique_ptr<FrameLog> log = FrameLog::FromEnvironment();
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 3; ++i) log->FrameDone(FrameLog::Now(), nullptr);
    log->Write();

    const std::string text = ReadBytes(file_);
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        const std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string value = line.substr(space + 1);
        char* rest = nullptr;
        const double number = std::strtod(value.c_str(), &rest);
        EXPECT_TRUE(!value.empty() && *rest == '\0' && number >= 0) << line;
        if (names.empty()) {
            EXPECT_EQ(line, "frames 3");
        }
        names.push_back(line.substr(0, space));
    }
    EXPECT_EQ(start, text.size()) << "the last line ends in CR LF and nothing of the old file is left";
    EXPECT_EQ(names, (std::vector<std::string>{"frames", "median_us", "p90_us", "max_us", "first_frame_ms"}));
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "no bare LF";
}

TEST_F(FrameLogTest, WithVesperFrameStartsEachFramesWallClockAndShownTimeGoThereOneALine) {
    ASSERT_EQ(_wputenv_s(L"VESPER_FRAME_LOG", file_.c_str()), 0);
    const std::wstring starts = file_ + L".starts";
    ASSERT_EQ(_wputenv_s(L"VESPER_FRAME_STARTS", starts.c_str()), 0);
    const std::unique_ptr<FrameLog> log = FrameLog::FromEnvironment();
    ASSERT_NE(log, nullptr);
    // The shown time is unnormalised: a correction may take it below zero
    // or past midnight.
    const struct {
        long wallMs, shownMs;
    } frames[] = {{0, -3'000}, {36'000'102, 41'000'200}, {86'399'999, 86'401'900}};
    for (const auto& f : frames) log->FrameDone(FrameLog::Now(), nullptr, f.wallMs, f.shownMs);
    log->Write();
    EXPECT_EQ(ReadBytes(starts), "0 -3000\r\n36000102 41000200\r\n86399999 86401900\r\n");
    EXPECT_EQ(ReadBytes(file_).rfind("frames 3\r\n", 0), 0u);
}

}  // namespace
}  // namespace vesper
