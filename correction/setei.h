// The time correction dialog: three rows (seconds, minutes, hours), each an
// up-down with a read-only edit and a reset button. Every step and every
// reset goes into the clock state at once; there is no OK or Cancel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "clockface/ClockState.h"
#include "correction/setei_rows.h"
#include "settings/StartupEntry.h"
#include "timesync/TimeService.h"
#include "win32/Controls.h"
#include "win32/Form.h"
#include "win32/ImageList.h"

namespace vesper {

class TFormSetei : public win::Form {
public:
    // The dialog works on the clock state it is given.
    explicit TFormSetei(ClockState& state);
    ~TFormSetei() override;

    win::ReadOnlyEdit Edit1;
    win::Label Label1;
    win::Label Label2;
    win::ReadOnlyEdit Edit2;
    win::Label Label3;
    win::Label Label4;
    win::BitButton BitBtn2;
    win::BitButton BitBtn3;
    win::UpDown UpDown1;
    win::UpDown UpDown2;
    win::Label Label5;
    win::ReadOnlyEdit Edit3;
    win::UpDown UpDown3;
    win::Label Label6;
    win::BitButton BitBtn1;
    // "時刻サーバーに合わせる(&N)", its two-line status, and
    // "自動で合わせる(&A)": the corrections from a time server.
    win::BitButton btnJikoku;
    win::Label lblJikoku;
    win::CheckBox cbJikoku;
    // "Windows の起動時に開く(&W)": whether Windows starts this copy at log-on.
    win::CheckBox cbKidou;
    // "全画面のアプリの上には出さない(&G)": the clock steps out of the way of
    // a full-screen program in front (ticked), or stays over it.
    win::CheckBox cbZengamen;

    // A change by hand: the rows drop the face's line, and the service what
    // it learnt of the PC's clock.
    void BitBtn2Click() {
        rows_.BitBtn2Click();
        ChangedByHand();
    }
    void BitBtn3Click() {
        rows_.BitBtn3Click();
        ChangedByHand();
    }
    void BitBtn1Click() {
        rows_.BitBtn1Click();
        ChangedByHand();
    }
    void UpDown1ChangingEx(bool& AllowChange, std::int16_t NewValue, UpDownDirection Direction) {
        rows_.UpDown1ChangingEx(AllowChange, NewValue, Direction);
        ChangedByHand();
    }
    void UpDown2ChangingEx(bool& AllowChange, std::int16_t NewValue, UpDownDirection Direction) {
        rows_.UpDown2ChangingEx(AllowChange, NewValue, Direction);
        ChangedByHand();
    }
    void UpDown3ChangingEx(bool& AllowChange, std::int16_t NewValue, UpDownDirection Direction) {
        rows_.UpDown3ChangingEx(AllowChange, NewValue, Direction);
        ChangedByHand();
    }

    // The program's time service, which the button asks, the box ticks and
    // the status line shows (none: the button and the box do nothing).
    void SetTimeService(win::TimeService* service);
    // Asks the time service for one query; its answer sets the three
    // corrections. Nothing while a query is out.
    void btnJikokuClick();
    // Whether the clock asks by itself (at every start, and as the service's
    // schedule says while ticked).
    void cbJikokuClick();
    // An answer's corrections: the fields as a user could have set them, and
    // the face's line beyond their whole seconds.
    void ApplyCorrection(const win::TimeService::Correction& correction);
    // The status line from the service, now.
    void ShowTimeSyncStatus();
    // A status line, wrapped: the label and the dialog grow to every line.
    void ShowStatusText(const std::string& text);
    // The status line's text (UTF-8).
    std::string TimeSyncStatus() const { return lblJikoku.Text(); }

    // Ticking registers this copy to start at log-on, unticking removes it;
    // a refusal is reported and the box keeps its mark.
    void cbKidouClick();

    // The full-screen box: into the clock state, and the clock told at once.
    void cbZengamenClick();
    std::function<void()> OnFullScreenRuleChanged;

    // The start-up lists the box works on and the exe it registers; by
    // default the user's registry and the running exe.
    void SetStartup(StartupRegistry& registry, std::wstring exePath);

protected:
    void FormShow() override;
    void CreateChildren() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    // The rows see the controls through these.
    struct UpDownView final : UpDownModel {
        explicit UpDownView(win::UpDown& c) : control(c) {}
        std::int32_t Position() const override { return control.Position(); }
        void SetPosition(std::int32_t value) override { control.SetPosition(value); }
        win::UpDown& control;
    };
    struct EditView final : TextModel {
        explicit EditView(win::ReadOnlyEdit& c) : control(c) {}
        void SetText(const std::string& utf8) override { control.SetText(utf8); }
        std::string Text() const override { return control.Text(); }
        win::ReadOnlyEdit& control;
    };

    UpDownView upDown1_{UpDown1}, upDown2_{UpDown2}, upDown3_{UpDown3};
    EditView edit1_{Edit1}, edit2_{Edit2}, edit3_{Edit3};
    SeteiRows rows_;
    win::ImageList resetPicture_;

    StartupRegistry& Startup();
    const std::wstring& ExePath();
    // The box shows whether Windows will start this exe.
    void ShowStartup();

    void ChangedByHand();

    ClockState& state_;
    win::TimeService* timeService_ = nullptr;
    bool applyingAnswer_ = false;
    int statusExtra_ = 0;  // designed pixels the status needs beyond its two lines

    std::unique_ptr<StartupRegistry> ownStartup_;
    StartupRegistry* startup_ = nullptr;
    std::wstring exePath_;
};

extern TFormSetei* FormSetei;

}  // namespace vesper
