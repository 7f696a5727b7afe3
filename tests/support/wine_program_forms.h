// The program's forms in a Wine test: a settings folder of the test's own, a
// clock the test sets, message boxes answered with OK and colour dialogs left
// to the test; all of it undone at the end.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string_view>

#include "clockface/Frame.h"
#include "correction/setei.h"
#include "info/UnitInfo.h"
#include "info/Vajon_.h"
#include "mainwindow/formmein.h"
#include "tests/support/wine_clock_environment.h"
#include "tests/support/wine_windows.h"
#include "win32/ColorDialog.h"
#include "win32/ErrorReport.h"
#include "win32/TextConversion.h"

namespace vesper::win {

// The clock's surroundings of ClockEnvironmentTest (a settings folder of the
// test's own, the environment and clock state as at start), with the
// program's own application and forms on it.
class ProgramFormsTest : public check::ClockEnvironmentTest {
protected:
    enum class Forms { ClockOnly, All };

    // The clock window (and with Forms::All the other three, in the program's
    // order) on a settings file in an empty folder named after `folder`,
    // holding `settings` when it is not empty, reading the time from clock.
    void StartProgram(const wchar_t* folder, WallClock& clock, Forms forms, std::string_view settings = {}) {
        boxes_ = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
        PrepareSettingsFolder(Narrow(folder));
        if (!settings.empty()) std::ofstream(ini, std::ios::binary) << settings;
        Tformmein::Env().clock = &clock;
        Application& program = App();
        program.SetTitle(L"Vesperdial");
        program.CreateForm(formmein);
        if (forms == Forms::All) {
            program.CreateForm(Formvajon);
            program.CreateForm(FormInfo);
            program.CreateForm(FormSetei, formmein->State);
        }
        main = formmein;
    }

    void TearDown() override {
        ColorDialog::SetRunner(nullptr);
        App().DestroyForms();
        Formvajon = nullptr;
        FormInfo = nullptr;
        FormSetei = nullptr;
        SetMessageBoxHook(boxes_);
        // Also drops a quit message from a close, which would end later tests.
        check::ClockEnvironmentTest::TearDown();
    }

    Tformmein* main = nullptr;

private:
    MessageBoxHook boxes_;
};

}  // namespace vesper::win
