#include "watch/NetworkWatch.h"

namespace vesper::win {

NetworkWatchCalls* NetworkWatch::FakeCalls = nullptr;

namespace {

// On the system's notification thread: post and return. Nothing here may
// wait for the GUI thread, which may be inside CancelMibChangeNotify2
// waiting for this call to end.
VOID WINAPI HintChanged(PVOID context, ConnectivityHint hint) {
    const auto* target = static_cast<const NetworkWatch::Target*>(context);
    ::PostMessageW(target->window, target->message, static_cast<WPARAM>(hint.level & 0xff), 0);
}

VOID WINAPI InterfaceChanged(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE type) {
    // The first call of a registration asked for no initial notice; an
    // interface that goes away brings nothing back.
    if (type == MibInitialNotification || type == MibDeleteInstance) return;
    const auto* target = static_cast<const NetworkWatch::Target*>(context);
    ::PostMessageW(target->window, target->message, kInterfaceChanged, 0);
}

}  // namespace

bool NetworkWatch::Start(HWND window, UINT message) {
    if (running_) return true;
    NetworkWatchCalls calls;
    if (FakeCalls) {
        calls = *FakeCalls;
    } else {
        if (!iphlpapi_) iphlpapi_ = SystemLibrary(L"iphlpapi.dll");
        calls.notifyHint = iphlpapi_.Find<decltype(calls.notifyHint)>("NotifyNetworkConnectivityHintChange");
        calls.notifyInterface = iphlpapi_.Find<decltype(calls.notifyInterface)>("NotifyIpInterfaceChange");
        calls.cancel = iphlpapi_.Find<decltype(calls.cancel)>("CancelMibChangeNotify2");
    }
    if (!calls.cancel) {
        Stop();
        return false;
    }
    target_ = std::make_unique<Target>(Target{window, message});
    HANDLE handle = nullptr;
    // The hint's first call gives the level now, so a rise can be told from
    // a level that was there all along.
    // Windows gives a handle with every success; Wine 8's interface notice
    // succeeds with none (and never calls): then there is nothing to cancel.
    if (calls.notifyHint && calls.notifyHint(HintChanged, target_.get(), TRUE, &handle) == NO_ERROR) {
        hint_ = true;
    } else {
        handle = nullptr;
        hint_ = false;
        if (!calls.notifyInterface ||
            calls.notifyInterface(AF_UNSPEC, InterfaceChanged, target_.get(), FALSE, &handle) != NO_ERROR) {
            Stop();
            return false;
        }
    }
    registration_ = UniqueMibNotification(handle, calls.cancel);
    running_ = true;
    return true;
}

void NetworkWatch::Stop() noexcept {
    registration_.reset();  // waits for a callback that runs: then none can
    running_ = false;
    target_.reset();
    hint_ = false;
    iphlpapi_.reset();
}

}  // namespace vesper::win
