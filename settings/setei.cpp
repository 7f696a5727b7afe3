#include "settings/setei.h"

#include "resources/dialog_resources.h"
#include "settings/StartupRegistryWin.h"

namespace vesper {

TFormSetei* FormSetei = nullptr;

namespace {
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
    : rows_(state, upDown1_, edit1_, upDown2_, edit2_, upDown3_, edit3_) {
    SetCaption(L"Vesperdial 設定");
    SetBorderStyle(win::BorderStyle::Dialog);
    SetFormStyle(win::FormStyle::StayOnTop);
    SetPosition(win::FormPosition::ScreenCenter);
    SetColor(clBtnFace);
    SetFont(win::FontSpec{L"ＭＳ Ｐゴシック", -12, false, SHIFTJIS_CHARSET, clWindowText});
    SetClientSize(287, 222);
}

TFormSetei::~TFormSetei() = default;

void TFormSetei::CreateChildren() {
    // Olive is the picture's transparent colour.
    resetPicture_ =
        win::ImageList::FromResource(::GetModuleHandleW(nullptr), IDB_RESET_BUTTON, 16, RGB(128, 128, 0));

    Label1.Create(*this, L"秒修正", {8, 15, 36, 12});
    Label2.Create(*this, L"分修正", {8, 52, 36, 12});
    Label5.Create(*this, L"時修正", {8, 90, 36, 12});
    Label3.Create(*this, L"秒", {134, 16, 12, 12});
    Label4.Create(*this, L"分", {132, 54, 12, 12});
    Label6.Create(*this, L"時", {132, 92, 12, 12});
    Edit1.Create(*this, L"0", {54, 10, 41, 20});
    Edit2.Create(*this, L"0", {54, 49, 41, 20});
    Edit3.Create(*this, L"0", {54, 87, 41, 20});
    UpDown1.Create(*this, {102, 8, 17, 25}, kCorrectionMin, kCorrectionMax, 0);
    UpDown2.Create(*this, {102, 45, 17, 25}, kCorrectionMin, kCorrectionMax, 0);
    UpDown3.Create(*this, {102, 83, 17, 25}, kCorrectionMin, kCorrectionMax, 0);
    BitBtn1.Create(*this, L"0秒に戻す(&B)", {158, 6, 113, 25}, resetPicture_);
    BitBtn2.Create(*this, L"0分に戻す(&F)", {158, 48, 113, 25}, resetPicture_);
    BitBtn3.Create(*this, L"0時に戻す(&J)", {158, 88, 113, 25}, resetPicture_);
    cbKidou.Create(*this, L"Windows の起動時に開く(&W)", {8, 199, 271, 17});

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
    cbKidou.OnClick = [this] { cbKidouClick(); };

    // Keyboard order: Edit1, Edit2, BitBtn2, BitBtn3, Edit3, BitBtn1 (the
    // up-downs sit between them but take no focus).
    SetTabOrder({Edit1.Handle(), Edit2.Handle(), BitBtn2.Handle(), BitBtn3.Handle(), UpDown1.Handle(),
                 UpDown2.Handle(), Edit3.Handle(), UpDown3.Handle(), BitBtn1.Handle(), cbKidou.Handle()});
}

void TFormSetei::FormShow() {
    rows_.FormShow();
    ShowStartup();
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

}  // namespace vesper
