#include "mainwindow/SightNotifications.h"

#include <cstring>

namespace vesper {

namespace {

// GUID_CONSOLE_DISPLAY_STATE, spelt out: the headers define it only where
// INITGUID is set.
constexpr GUID kConsoleDisplayState = {
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};

constexpr DWORD kNotifyForThisSession = 0;  // NOTIFY_FOR_THIS_SESSION

using RegisterSessionFn = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSessionFn = BOOL(WINAPI*)(HWND);

template <typename Fn>
Fn Entry(HMODULE module, const char* name) noexcept {
    FARPROC proc = module ? ::GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

void SightNotifications::Start(HWND window) noexcept {
    Stop();
    // wtsapi32 is no known DLL of the system, so a static import would be
    // looked for beside the exe first; loaded here from the system folder
    // only, and kept until the notification is given up.
    wtsapi32_.reset(::LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (auto reg = Entry<RegisterSessionFn>(wtsapi32_.get(), "WTSRegisterSessionNotification");
        reg && reg(window, kNotifyForThisSession))
        sessionWindow_ = window;
    else
        wtsapi32_.reset();
    display_ = ::RegisterPowerSettingNotification(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void SightNotifications::Stop() noexcept {
    if (sessionWindow_) {
        if (auto unreg = Entry<UnregisterSessionFn>(wtsapi32_.get(), "WTSUnRegisterSessionNotification"))
            unreg(sessionWindow_);
        sessionWindow_ = nullptr;
    }
    wtsapi32_.reset();
    if (display_) {
        ::UnregisterPowerSettingNotification(display_);
        display_ = nullptr;
    }
}

std::optional<bool> SessionLockEvent(WPARAM event) noexcept {
    if (event == WTS_SESSION_LOCK) return true;
    if (event == WTS_SESSION_UNLOCK) return false;
    return std::nullopt;
}

std::optional<DisplayState> ConsoleDisplayEvent(WPARAM event, LPARAM data) noexcept {
    if (event != PBT_POWERSETTINGCHANGE || !data) return std::nullopt;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    if (!::IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) || setting->DataLength < sizeof(DWORD))
        return std::nullopt;
    DWORD state = 0;
    std::memcpy(&state, setting->Data, sizeof state);
    return static_cast<DisplayState>(state);
}

}  // namespace vesper
