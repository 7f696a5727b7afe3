#include "watch/SightNotifications.h"

#include <versionhelpers.h>

#include <cstring>

#include "win32/SystemLibrary.h"

namespace vesper {

const GUID SessionDisplayStatus = {
    0x2B84C20E, 0xAD23, 0x4DDF, {0x93, 0xDB, 0x05, 0xFF, 0xBD, 0x7E, 0xFC, 0xA5}};
const GUID ConsoleDisplayState = {
    0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};

namespace {

constexpr DWORD kNotifyForThisSession = 0;                 // NOTIFY_FOR_THIS_SESSION
constexpr DWORD kCurrentSession = static_cast<DWORD>(-1);  // WTS_CURRENT_SESSION
constexpr int kSessionInfoEx = 25;                         // WTSSessionInfoEx

// The head of WTSINFOEXW at level 1, as far as SessionFlags (the older
// headers lack the type): the level, then the union, aligned for the
// LARGE_INTEGER times further on.
struct SessionInfoExHead {
    DWORD Level;
    alignas(8) ULONG SessionId;
    int SessionState;
    LONG SessionFlags;
};

}  // namespace

const SightNotifications::Calls*& SightNotifications::FakeCalls() noexcept {
    static const Calls* fake = nullptr;
    return fake;
}

void SightNotifications::Start(HWND window) noexcept {
    Stop();
    if (const Calls* fake = FakeCalls()) {
        calls_ = *fake;
    } else {
        // wtsapi32 is no known DLL of the system, so a static import would be
        // looked for beside the exe first; loaded here from the system folder
        // only, and kept until the notifications are given up.
        wtsapi32_ = win::SystemLibrary(L"wtsapi32.dll");
        HMODULE wts = wtsapi32_.get();
        using win::SystemLibrary;
        calls_ = Calls{};
        calls_.registerSession =
            SystemLibrary::Entry<decltype(calls_.registerSession)>(wts, "WTSRegisterSessionNotification");
        calls_.unregisterSession =
            SystemLibrary::Entry<decltype(calls_.unregisterSession)>(wts, "WTSUnRegisterSessionNotification");
        calls_.querySession =
            SystemLibrary::Entry<decltype(calls_.querySession)>(wts, "WTSQuerySessionInformationW");
        calls_.freeMemory = SystemLibrary::Entry<decltype(calls_.freeMemory)>(wts, "WTSFreeMemory");
        calls_.registerPower = &::RegisterPowerSettingNotification;
        calls_.unregisterPower = &::UnregisterPowerSettingNotification;
        calls_.lockFlagsSwapped = !::IsWindows8OrGreater();
    }
    if (!RegisterSession(window) && retry_.Failed(::GetLastError()) &&
        ::SetTimer(window, RetryTimerId, RegistrationRetry::IntervalMs, nullptr))
        retryWindow_ = window;
    // The display of this session where the system knows it (Windows 8 and
    // later); the console's display where it does not.
    if (calls_.registerPower) {
        for (const GUID* setting : {&SessionDisplayStatus, &ConsoleDisplayState}) {
            display_ = win::UniquePowerNotify(
                calls_.registerPower(window, setting, DEVICE_NOTIFY_WINDOW_HANDLE), calls_.unregisterPower);
            if (display_) {
                displaySetting_ = setting;
                break;
            }
        }
    }
}

bool SightNotifications::RegisterSession(HWND window) noexcept {
    if (!calls_.registerSession) {
        ::SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    if (!calls_.registerSession(window, kNotifyForThisSession)) return false;
    sessionWindow_ = window;
    return true;
}

bool SightNotifications::RetryTimer() noexcept {
    if (!retryWindow_) return false;
    HWND window = retryWindow_;
    if (RegisterSession(window)) {
        EndRetries();
        return true;
    }
    // Refused again: the timer stays set while retries are left.
    if (!retry_.Failed(::GetLastError())) EndRetries();
    return false;
}

void SightNotifications::EndRetries() noexcept {
    if (retryWindow_) ::KillTimer(retryWindow_, RetryTimerId);
    retryWindow_ = nullptr;
    retry_.Reset();
}

void SightNotifications::Stop() noexcept {
    EndRetries();
    if (sessionWindow_) {
        if (calls_.unregisterSession) calls_.unregisterSession(sessionWindow_);
        sessionWindow_ = nullptr;
    }
    display_.reset();
    displaySetting_ = nullptr;
    calls_ = Calls{};
    wtsapi32_.reset();
}

std::optional<bool> SightNotifications::SessionLocked() const noexcept {
    if (!calls_.querySession) return std::nullopt;
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!calls_.querySession(nullptr, kCurrentSession, kSessionInfoEx, &buffer, &bytes) || !buffer)
        return std::nullopt;
    const win::ScopeExit freeBuffer([&] {
        if (calls_.freeMemory) calls_.freeMemory(buffer);
    });
    std::optional<bool> locked;
    if (bytes >= sizeof(SessionInfoExHead)) {
        SessionInfoExHead head{};
        std::memcpy(&head, buffer, sizeof head);
        if (head.Level == 1) locked = SessionLockedFromFlags(head.SessionFlags, calls_.lockFlagsSwapped);
    }
    return locked;
}

std::optional<bool> SessionLockEvent(WPARAM event) noexcept {
    if (event == WTS_SESSION_LOCK) return true;
    if (event == WTS_SESSION_UNLOCK) return false;
    return std::nullopt;
}

std::optional<DisplayState> ConsoleDisplayEvent(WPARAM event, LPARAM data) noexcept {
    if (event != PBT_POWERSETTINGCHANGE || !data) return std::nullopt;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    if (!(::IsEqualGUID(setting->PowerSetting, SessionDisplayStatus) ||
          ::IsEqualGUID(setting->PowerSetting, ConsoleDisplayState)) ||
        setting->DataLength < sizeof(DWORD))
        return std::nullopt;
    DWORD state = 0;
    std::memcpy(&state, setting->Data, sizeof state);
    return static_cast<DisplayState>(state);
}

}  // namespace vesper
