// The program's forms in a Wine test: a settings folder of the test's own, a
// clock the test sets, message boxes answered with OK and colour dialogs left
// to the test; all of it undone at the end.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "clockface/Frame.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/formmein.h"
#include "settings/setei.h"
#include "tests/support/wine_windows.h"
#include "win32/ColorDialog.h"
#include "win32/ErrorReport.h"

namespace vesper::win {

class ProgramFormsTest : public ::testing::Test {
protected:
    enum class Forms { ClockOnly, All };

    // The clock window (and with Forms::All the other three, in the program's
    // order) on a settings file in the empty folder <temp>/<folder>, reading
    // the time from clock.
    void StartProgram(const wchar_t* folder, WallClock& clock, Forms forms) {
        boxes_ = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        dir = std::filesystem::path(temp) / folder;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Tformmein::Env().settingsPath = dir / L"Vesperdial.ini";
        Tformmein::Env().clock = &clock;
        Application& app = App();
        app.SetTitle(L"Vesperdial");
        app.CreateForm(formmein);
        if (forms == Forms::All) {
            app.CreateForm(Formvajon);
            app.CreateForm(FormInfo);
            app.CreateForm(FormSetei, formmein->State);
        }
        main = formmein;
    }

    void TearDown() override {
        ColorDialog::SetRunner(nullptr);
        App().DestroyForms();
        formmein = nullptr;
        Formvajon = nullptr;
        FormInfo = nullptr;
        FormSetei = nullptr;
        MSG msg;  // a quit message from a close must not end later tests
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        Tformmein::Env() = {};
        SetMessageBoxHook(boxes_);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    Tformmein* main = nullptr;

private:
    MessageBoxHook boxes_;
};

}  // namespace vesper::win
