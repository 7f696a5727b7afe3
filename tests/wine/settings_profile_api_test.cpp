// The settings engine beside the system's profile functions, on the same
// files: whatever GetPrivateProfileStringA reads from a file, the engine
// reads too, before a save and after it, and a save keeps every key it does
// not write. Files with lone CRs and CRs inside CR LF lines are the point:
// the profile functions end a line at each (their conformance tests, which
// run on Windows, read a CR-only file as its CR LF twin).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/FileStore.h"
#include "settings/IniDocument.h"
#include "settings/inifile_.h"
#include "tests/support/settings_fake_window.h"
#include "tests/support/settings_files.h"

namespace fs = std::filesystem;

namespace vesper {
namespace {

using check::FakeWindow;

constexpr char kAbsentText[] = "<absent>";

void WriteAll(const fs::path& p, std::string_view bytes) {
    HANDLE h =
        ::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
}

std::string ReadAll(const fs::path& p) {
    const FileRead r = PlatformFileStore().Read(p);
    EXPECT_EQ(r.status, FileRead::Status::Ok);
    return r.bytes;
}

// What the profile functions read for section/key, kAbsentText when absent.
std::string ProfileValue(const fs::path& file, const char* section, const char* key) {
    char value[256] = {};
    ::GetPrivateProfileStringA(section, key, kAbsentText, value, sizeof value, file.string().c_str());
    return value;
}

// What the engine reads from the file's bytes, the same way.
std::string EngineValue(std::string_view bytes, const char* section, const char* key) {
    std::string value;
    return FindIniValue(DecodeIniText(bytes).text, section, key, &value) ? value : kAbsentText;
}

struct Key {
    const char* section;
    const char* key;
};

// The keys both readers are asked for: the program's five, and others a
// hand or another program may have put there.
constexpr Key kKeys[] = {
    {"form", "tome"},      {"form", "tome_zen"},  {"form", "Color"},     {"form", "junk"},
    {"mainform", "top"},   {"mainform", "left"},  {"mainform", "junk"},  {"other", "note"},
    {"section1", "name1"}, {"section1", "name2"}, {"section1", "name3"}, {"section1", "name4"},
    {"section2", "name5"},
};

class ProfileApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH + 1];
        ASSERT_NE(::GetTempPathW(MAX_PATH + 1, tmp), 0u);
        dir_ = fs::path(tmp) / (L"vesper-profile-" + std::to_wstring(::GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A file of its own for each look, so no reader can answer from a cache.
    fs::path NextFile() { return dir_ / ("f" + std::to_string(++files_) + ".ini"); }

    // Both readers agree on every key of kKeys in these bytes.
    void ExpectSameReading(const std::string& bytes) {
        const fs::path file = NextFile();
        WriteAll(file, bytes);
        for (const Key& k : kKeys)
            EXPECT_EQ(EngineValue(bytes, k.section, k.key), ProfileValue(file, k.section, k.key))
                << k.section << "/" << k.key;
    }

    fs::path dir_;
    int files_ = 0;
};

const struct {
    const char* what;
    std::string bytes;
} kFiles[] = {
    // The profile functions' own conformance file, with CR LF and with CR alone.
    {"CR LF", "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\n"},
    {"CR only", "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\r[section2]\r"},
    {"LF only", "[section1]\nname1=val1\nname2=\"val2\"\nname3\nname4=a\n[section2]\nname5=b"},
    {"mixed", "[section1]\nname1=val1\rname2=\"val2\"\r\nname3\n\rname4=a\r\r\n[section2]\n\nname5=b"},
    {"a CR-only settings file",
     "[form]\rtome=128\rtome_zen=2\rColor=clRed\rjunk=1\r[mainform]\rtop=300\rleft=400\r"},
    {"a CR inside CR LF lines",
     "[form]\r\ntome=128\r\ntome_zen=3\r\nColor=clBlack\rjunk=1\r\n[mainform]\r\ntop=300\rleft=400\r\n"},
    {"keys missing, a CR-only last line without its end",
     "[other]\rnote=kept\r[form]\rtome=64\rjunk=2\r[mainform]\rjunk=3\rtop=12"},
    {"an empty value and blanks", "[form]\r tome = 77 \rjunk=\r\n[mainform]\n\r\ntop = -5\r"},
    {"UTF-16, CR only",
     check::Utf16Le(
         u"; \u6642\u8A08\r[form]\rtome=128\rColor=clNavy\rjunk=1\r[mainform]\rtop=300\rleft=400\r")},
};

TEST_F(ProfileApiTest, TheEngineReadsWhatTheProfileFunctionsRead) {
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.what);
        ExpectSameReading(f.bytes);
    }
}

TEST_F(ProfileApiTest, ASavedFileReadsBackThroughTheProfileFunctionsWithEveryOtherKey) {
    ClockState state;
    state.Alpha = 200;
    state.LayerMode = 2;
    state.HandColor = 0x563412;
    const FakeWindow window(-40, 1234);
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.what);
        const fs::path before = NextFile();
        WriteAll(before, f.bytes);
        const fs::path file = NextFile();
        WriteAll(file, f.bytes);
        SaveSettings(state, window, file.wstring());
        const std::string saved = ReadAll(file);
        // What the save wrote, as the profile functions read it ...
        EXPECT_EQ(ProfileValue(file, "form", "tome"), "200");
        EXPECT_EQ(ProfileValue(file, "form", "tome_zen"), "2");
        EXPECT_EQ(ProfileValue(file, "form", "Color"), "$00563412");
        EXPECT_EQ(ProfileValue(file, "mainform", "top"), "-40");
        EXPECT_EQ(ProfileValue(file, "mainform", "left"), "1234");
        // ... every key it did not write as it was ...
        for (const Key& k : kKeys) {
            const std::string_view name = k.key;
            if (name == "tome" || name == "tome_zen" || name == "Color" || name == "top" || name == "left")
                continue;
            EXPECT_EQ(ProfileValue(file, k.section, k.key), ProfileValue(before, k.section, k.key))
                << k.section << "/" << k.key;
        }
        // ... and the engine reads the saved file as they do.
        ExpectSameReading(saved);
    }
}

}  // namespace
}  // namespace vesper
