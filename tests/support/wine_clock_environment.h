// The surroundings of the clock window in a Wine test: a settings folder of
// the test's own, the program's environment and clock state as at start, and
// an application, with the clock window on it if the test asks; all of it
// undone at the end.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Program.h"
#include "mainwindow/formmein.h"
#include "tests/support/wine_windows.h"
#include "texts/Texts.h"
#include "win32/Application.h"

namespace vesper::check {

class ClockEnvironmentTest : public ::testing::Test {
protected:
    // First in SetUp: the empty folder <temp>/vesper-<what>-<process>-<test>
    // holds the settings file, and nothing is left of earlier tests.
    void PrepareSettingsFolder(const std::string& what) {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        dir = std::filesystem::path(temp) /
              ("vesper-" + what + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ini = dir / "Vesperdial.ini";
        Tformmein::Env() = Tformmein::Environment{};
        Tformmein::Env().settingsPath = ini;
        ProgramClockState() = ClockState{};
    }
    // After the test's own settings of the environment.
    void StartApplication() {
        app = std::make_unique<win::Application>();
        app->Initialize();
    }
    // The application with the program's title and the clock window on it.
    void StartClockWindow() {
        StartApplication();
        app->SetTitle(std::wstring(WideText(TextId::ApplicationTitle)));
        app->CreateForm(formmein);
    }
    // The application and the clock window gone, with what they queued, and
    // the clock state as at start: the next start in the same test is fresh.
    void EndApplication() {
        app.reset();
        formmein = nullptr;
        win::DiscardQueuedMessages();
        ProgramClockState() = ClockState{};
    }
    void TearDown() override {
        EndApplication();
        Tformmein::Env() = Tformmein::Environment{};
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir, ini;
    std::unique_ptr<win::Application> app;
};

}  // namespace vesper::check
