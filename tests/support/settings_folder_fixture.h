// A fresh folder per test for the settings file on the host's disk, removed
// with everything in it afterwards, and the file's bytes read and written
// around the code under test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/settings_files.h"

namespace vesper::check {

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vesper-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ini_ = dir_ / "Vesperdial.ini";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static std::string ReadBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The names in the test's folder, or in dir.
    std::vector<std::string> Entries() const { return FolderEntries(dir_); }
    static std::vector<std::string> Entries(const std::filesystem::path& dir) { return FolderEntries(dir); }

    std::filesystem::path dir_;
    std::filesystem::path ini_;
};

}  // namespace vesper::check
