#include "watch/ResumeWatch.h"

#include "win32/SystemLibrary.h"

namespace vesper {

const ResumeWatch::Calls*& ResumeWatch::FakeCalls() noexcept {
    static const Calls* fake = nullptr;
    return fake;
}

std::optional<PowerNotice> PowerNoticeOf(WPARAM event) noexcept {
    switch (event) {
        case PBT_APMSUSPEND:
            return PowerNotice::Suspend;
        case PBT_APMRESUMEAUTOMATIC:
            return PowerNotice::ResumeAutomatic;
        case PBT_APMRESUMESUSPEND:
            return PowerNotice::ResumeByUser;
        default:
            return std::nullopt;
    }
}

void ResumeWatch::Start(win::Application& app, std::function<void()> onResume) {
    Stop();
    app_ = &app;
    onResume_ = std::move(onResume);
    app.SetMessageHandler(WM_POWERBROADCAST, [this](WPARAM event, LPARAM) -> std::optional<LRESULT> {
        const std::optional<PowerNotice> notice = PowerNoticeOf(event);
        if (!notice) return std::nullopt;
        if (notices_.Take(*notice, static_cast<std::int64_t>(::GetTickCount64())) && onResume_) onResume_();
        return TRUE;
    });
    if (const Calls* fake = FakeCalls()) {
        calls_ = *fake;
    } else {
        HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
        calls_.registerNotices = win::SystemLibrary::Entry<decltype(calls_.registerNotices)>(
            user32, "RegisterSuspendResumeNotification");
        calls_.unregisterNotices = win::SystemLibrary::Entry<decltype(calls_.unregisterNotices)>(
            user32, "UnregisterSuspendResumeNotification");
    }
    if (calls_.registerNotices && calls_.unregisterNotices)
        registration_ = win::UniquePowerNotify(
            calls_.registerNotices(app.Handle(), DEVICE_NOTIFY_WINDOW_HANDLE), calls_.unregisterNotices);
}

void ResumeWatch::Stop() noexcept {
    registration_.reset();
    calls_ = Calls{};
    if (app_) app_->SetMessageHandler(WM_POWERBROADCAST, nullptr);
    app_ = nullptr;
    onResume_ = nullptr;
}

}  // namespace vesper
