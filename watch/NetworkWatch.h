// Windows' notices of a changed network, for the time service: the
// connectivity hint (NotifyNetworkConnectivityHintChange, Windows 10 2004
// and later), else any change of an IP interface (NotifyIpInterfaceChange).
// iphlpapi is loaded from System32 only while the watch runs, which is only
// while the clock asks by itself. The system calls the callbacks on a
// thread of its own: they only post a message to the window the watch was
// given, which takes it on the GUI thread.
#pragma once

// Winsock's types before the IP helper's, in this order.
// clang-format off
#include <windows.h>
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <memory>

#include "win32/Handles.h"
#include "win32/SystemLibrary.h"

namespace vesper::win {

// NL_NETWORK_CONNECTIVITY_HINT as Windows' netioapi.h has it (this
// compiler's headers lack it).
struct ConnectivityHint {
    INT level;  // NL_NETWORK_CONNECTIVITY_LEVEL_HINT: timesync::Reach
    INT cost;   // NL_NETWORK_CONNECTIVITY_COST_HINT
    BOOLEAN approachingDataLimit;
    BOOLEAN overDataLimit;
    BOOLEAN roaming;
};
using ConnectivityHintCallback = VOID(WINAPI*)(PVOID context, ConnectivityHint hint);

// The message's WPARAM: a hint's level (timesync::Reach), or this for an
// interface change, which says nothing of the level.
inline constexpr WPARAM kInterfaceChanged = 0x100;

// The calls the watch makes; tests replace them (a Windows that lacks the
// hint, a refusal, callbacks on a thread of the test's own).
struct NetworkWatchCalls {
    DWORD(WINAPI* notifyHint)(ConnectivityHintCallback, PVOID, BOOLEAN, HANDLE*) = nullptr;
    DWORD(WINAPI* notifyInterface)
    (ADDRESS_FAMILY, PIPINTERFACE_CHANGE_CALLBACK, PVOID, BOOLEAN, HANDLE*) = nullptr;
    DWORD(WINAPI* cancel)(HANDLE) = nullptr;
};

class NetworkWatch {
public:
    NetworkWatch() = default;
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;
    ~NetworkWatch() { Stop(); }

    // Posts `message` to `window` for each notice from now on (the hint's
    // first call says the level at once); false when this Windows has
    // neither notice or refuses both. Running already: true.
    bool Start(HWND window, UINT message);
    // No notice after this returns; iphlpapi is let go.
    void Stop() noexcept;
    bool Running() const noexcept { return running_; }
    // Which notice it watches: the hint, or interface changes.
    bool WatchesHint() const noexcept { return hint_; }

    // Tests: the calls to make instead of iphlpapi's (null: the real ones).
    static NetworkWatchCalls* FakeCalls;

    // What a callback posts to.
    struct Target {
        HWND window;
        UINT message;
    };

private:
    SystemLibrary iphlpapi_;
    std::unique_ptr<Target> target_;      // read by the callbacks until the registration is cancelled
    UniqueMibNotification registration_;  // last: cancelled before the target goes
    bool hint_ = false;
    bool running_ = false;
};

}  // namespace vesper::win
