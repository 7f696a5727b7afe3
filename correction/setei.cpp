#include "correction/setei.h"

#include <algorithm>

#include "resources/dialog_resources.h"
#include "settings/StartupRegistry.h"
#include "texts/Texts.h"
#include "win32/DialogFont.h"
#include "timesync/TimeSync.h"
#include "win32/ErrorReport.h"
#include "win32/TextConversion.h"
#include "win32/Win32Error.h"

namespace vesper {

TFormSetei* FormSetei = nullptr;

namespace {
// While the dialog shows: the status line's offset and ± as of now.
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusRefreshMs = 1000;

// A caption from the texts table, as the controls take it.
std::wstring Words(TextId id) {
    return std::wstring(WideText(id));
}

UpDownDirection ToDirection(int direction) {
    switch (direction) {
        case win::UpDown::kUp:
            return UpDownDirection::Up;
        case win::UpDown::kDown:
            return UpDownDirection::Down;
        default:
            return UpDownDirection::None;
    }
}
}  // namespace

TFormSetei::TFormSetei(ClockState& state)
    : rows_(state, upDown1_, edit1_, upDown2_, edit2_, upDown3_, edit3_), state_(state) {
    SetCaption(Words(TextId::SettingsCaption));
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::StayOnTop);
    SetPosition(win::FormPosition::ScreenCenter);
    SetColor(clBtnFace);
    SetFont(win::DialogFont(-12, false, clWindowText));
    SetClientSize(287, 259);
    SetClosedByEscape(true);
}

TFormSetei::~TFormSetei() {
    // The clock's start and the shell's messages reach the dialog through
    // this pointer: never to one that is gone.
    if (FormSetei == this) FormSetei = nullptr;
}

void TFormSetei::CreateChildren() {
    // Olive is the picture's transparent colour; the picture grows with the
    // caption's font.
    resetPicture_ = win::ImageList::FromResource(::GetModuleHandleW(nullptr), IDB_RESET_BUTTON, 16,
                                                 RGB(128, 128, 0), Scale(16));

    Label1.Create(*this, Words(TextId::SecondsCorrection), {8, 15, 36, 12});
    Label2.Create(*this, Words(TextId::MinutesCorrection), {8, 52, 36, 12});
    Label5.Create(*this, Words(TextId::HoursCorrection), {8, 90, 36, 12});
    Label3.Create(*this, Words(TextId::SecondsUnit), {134, 16, 12, 12});
    Label4.Create(*this, Words(TextId::MinutesUnit), {132, 54, 12, 12});
    Label6.Create(*this, Words(TextId::HoursUnit), {132, 92, 12, 12});
    Edit1.Create(*this, L"0", {54, 10, 41, 20});
    Edit2.Create(*this, L"0", {54, 49, 41, 20});
    Edit3.Create(*this, L"0", {54, 87, 41, 20});
    // Named after their rows, so a screen reader says which arrows these are.
    UpDown1.Create(*this, {102, 8, 17, 25}, kCorrectionMin, kCorrectionMax, 0,
                   Words(TextId::SecondsCorrection));
    UpDown2.Create(*this, {102, 45, 17, 25}, kCorrectionMin, kCorrectionMax, 0,
                   Words(TextId::MinutesCorrection));
    UpDown3.Create(*this, {102, 83, 17, 25}, kCorrectionMin, kCorrectionMax, 0,
                   Words(TextId::HoursCorrection));
    BitBtn1.Create(*this, Words(TextId::ResetSeconds), {158, 6, 113, 25}, resetPicture_);
    BitBtn2.Create(*this, Words(TextId::ResetMinutes), {158, 48, 113, 25}, resetPicture_);
    BitBtn3.Create(*this, Words(TextId::ResetHours), {158, 88, 113, 25}, resetPicture_);
    btnJikoku.Create(*this, Words(TextId::AskTimeServer), {8, 130, 170, 25}, win::ImageList());
    // Two lines tall: a status longer than the line wraps at a blank onto
    // the second instead of being cut at the edge.
    lblJikoku.SetAutoSize(false);
    lblJikoku.SetWordWrap(true);
    lblJikoku.Create(*this, L"", {8, 160, 271, 28});
    cbJikoku.Create(*this, Words(TextId::AskAutomatically), {8, 194, 271, 17});
    cbKidou.Create(*this, Words(TextId::StartWithWindows), {8, 215, 271, 17});
    cbZengamen.Create(*this, Words(TextId::StayOutOfFullScreen), {8, 236, 271, 17});
    // Up and Down in a field step its row, through the same change event as
    // a click on the arrows.
    UpDown1.SetBuddy(Edit1);
    UpDown2.SetBuddy(Edit2);
    UpDown3.SetBuddy(Edit3);

    UpDown1.OnChangingEx = [this](bool& allow, std::int16_t value, int direction) {
        UpDown1ChangingEx(allow, value, ToDirection(direction));
    };
    UpDown2.OnChangingEx = [this](bool& allow, std::int16_t value, int direction) {
        UpDown2ChangingEx(allow, value, ToDirection(direction));
    };
    UpDown3.OnChangingEx = [this](bool& allow, std::int16_t value, int direction) {
        UpDown3ChangingEx(allow, value, ToDirection(direction));
    };
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    BitBtn2.OnClick = [this] { BitBtn2Click(); };
    BitBtn3.OnClick = [this] { BitBtn3Click(); };
    btnJikoku.OnClick = [this] { btnJikokuClick(); };
    cbJikoku.OnClick = [this] { cbJikokuClick(); };
    cbKidou.OnClick = [this] { cbKidouClick(); };
    cbZengamen.OnClick = [this] { cbZengamenClick(); };

    // Window order: each row's name label right before its field, as screen
    // readers name a field after the static text just before it. Labels and
    // up-downs take no focus, so Tab goes Edit1, Edit2, BitBtn2, BitBtn3,
    // Edit3, BitBtn1, as designed, then the time server's button and boxes.
    SetTabOrder({Label1.Handle(),    Edit1.Handle(),    UpDown1.Handle(), Label3.Handle(),
                 Label2.Handle(),    Edit2.Handle(),    UpDown2.Handle(), Label4.Handle(),
                 BitBtn2.Handle(),   BitBtn3.Handle(),  Label5.Handle(),  Edit3.Handle(),
                 UpDown3.Handle(),   Label6.Handle(),   BitBtn1.Handle(), btnJikoku.Handle(),
                 lblJikoku.Handle(), cbJikoku.Handle(), cbKidou.Handle(), cbZengamen.Handle()});
}

void TFormSetei::FormShow() {
    rows_.FormShow();
    cbJikoku.SetChecked(state_.TimeSync.SyncAtStart);
    cbZengamen.SetChecked(!state_.StayOverFullScreen);
    ShowStartup();
}

void TFormSetei::cbZengamenClick() {
    state_.StayOverFullScreen = !cbZengamen.Checked();
    if (OnFullScreenRuleChanged) OnFullScreenRuleChanged();
}

void TFormSetei::SetStartup(StartupRegistry& registry, std::wstring exePath) {
    startup_ = &registry;
    exePath_ = std::move(exePath);
}

StartupRegistry& TFormSetei::Startup() {
    if (!startup_) {
        ownStartup_ = win::UserStartupRegistry();
        startup_ = ownStartup_.get();
    }
    return *startup_;
}

const std::wstring& TFormSetei::ExePath() {
    if (exePath_.empty()) exePath_ = win::RunningExePath();
    return exePath_;
}

void TFormSetei::ShowStartup() {
    try {
        cbKidou.SetChecked(StartsWithWindows(Startup(), ExePath()));
        cbKidou.SetEnabled(true);
    } catch (const StartupError&) {
        // The lists cannot be read: the box cannot say what Windows will do.
        cbKidou.SetChecked(false);
        cbKidou.SetEnabled(false);
    }
}

void TFormSetei::cbKidouClick() {
    // The box has toggled already; it shows the outcome, or its old mark
    // when the change is refused.
    const bool wanted = cbKidou.Checked();
    try {
        if (wanted)
            StartWithWindows(Startup(), ExePath());
        else
            StopStartingWithWindows(Startup(), ExePath());
    } catch (...) {
        cbKidou.SetChecked(!wanted);
        throw;
    }
    cbKidou.SetChecked(StartsWithWindows(Startup(), ExePath()));
}

void TFormSetei::SetTimeService(win::TimeService* service) {
    timeService_ = service;
}

void TFormSetei::btnJikokuClick() {
    if (timeService_) timeService_->Ask();
}

void TFormSetei::cbJikokuClick() {
    state_.TimeSync.SyncAtStart = cbJikoku.Checked();
    if (timeService_) timeService_->SetAutomatic(state_.TimeSync.SyncAtStart);
}

void TFormSetei::ChangedByHand() {
    // An answer sets the fields through the same change events: that is no
    // change by hand.
    if (applyingAnswer_ || !timeService_) return;
    timeService_->HandChanged();
    ShowTimeSyncStatus();
}

void TFormSetei::ApplyCorrection(const win::TimeService::Correction& c) {
    Handle();  // the rows need their controls, also before the first opening
    applyingAnswer_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{applyingAnswer_};
    rows_.SetCorrections(c.fields.seconds, c.fields.minutes, c.fields.hours,
                         FaceShift{c.reference, c.offset, c.rate});
}

void TFormSetei::ShowTimeSyncStatus() {
    if (!timeService_ || !HandleAllocated()) return;
    ShowStatusText(timeService_->StatusNow());
}

void TFormSetei::ShowStatusText(const std::string& text) {
    if (text != lblJikoku.Text()) lblJikoku.SetText(text);
    // Two lines at least; a longer status (a long server name) makes the
    // label and the dialog taller, and the boxes below move down with it.
    constexpr int kLine = 14, kMinLines = 2;
    const int extra = (std::max(kMinLines, lblJikoku.Lines()) - kMinLines) * kLine;
    if (extra == statusExtra_) return;
    statusExtra_ = extra;
    // Room first, then the boxes from the bottom up, then the label, so
    // nothing is drawn over what has not moved yet; then all of it afresh,
    // as a moved control leaves its old picture where the dialog does not
    // paint over it.
    SetClientSize(287, 259 + extra);
    cbZengamen.SetDesignedBounds({8, 236 + extra, 271, 17});
    cbKidou.SetDesignedBounds({8, 215 + extra, 271, 17});
    cbJikoku.SetDesignedBounds({8, 194 + extra, 271, 17});
    lblJikoku.SetDesignedBounds({8, 160, 271, kMinLines * kLine + extra});
    // Grown while shown near the bottom of the screen: still wholly on it.
    if (Visible()) PlaceOnScreen();
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT TFormSetei::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SHOWWINDOW:
            // The line follows the time only while it can be read: no timer
            // while the dialog is hidden.
            if (wp) {
                win::Guarded([&] {
                    ShowTimeSyncStatus();
                    win::Check(::SetTimer(Handle(), kStatusTimer, kStatusRefreshMs, nullptr), "SetTimer");
                });
            } else {
                ::KillTimer(Handle(), kStatusTimer);
            }
            break;
        case WM_TIMER:
            if (wp == kStatusTimer) {
                win::Guarded([&] { ShowTimeSyncStatus(); });
                return 0;
            }
            break;
        default:
            break;
    }
    return Form::WndProc(msg, wp, lp);
}

}  // namespace vesper
