#include "timesync/NameLookup.h"

#include <cstring>
#include <memory>

#include "win32/Handles.h"

namespace vesper::win {

namespace {

// An asynchronous lookup's state, which the system writes into until the
// lookup completes (the event), whatever the caller does meanwhile.
struct PendingLookup {
    OVERLAPPED overlapped{};
    ADDRINFOEXW* result = nullptr;
    HANDLE cancelHandle = nullptr;
    timeval timeout{};
    UniqueKernelHandle done;  // manual reset, as the call asks
};

template <typename Info>
void CopyAddresses(const Info* list, std::vector<ResolvedAddress>& out) {
    // This toolchain's ADDRINFOEXW names its next link by another spelling
    // of the same struct: the cast only restores the type.
    for (const Info* a = list; a; a = reinterpret_cast<const Info*>(a->ai_next)) {
        if (!a->ai_addr || a->ai_addrlen == 0 || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        ResolvedAddress r;
        r.family = a->ai_family;
        r.length = static_cast<int>(a->ai_addrlen);
        std::memcpy(&r.address, a->ai_addr, a->ai_addrlen);
        out.push_back(r);
    }
}

LookupResult PlainLookUp(const LookupCalls& calls, const std::wstring& host, const std::wstring& port) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    ADDRINFOW* list = nullptr;
    LookupResult r;
    r.error = calls.getAddrInfoW(host.c_str(), port.c_str(), &hints, &list);
    // What a failed lookup leaves in its out parameter is not documented.
    if (r.error == 0 && list) {
        CopyAddresses(list, r.addresses);
        calls.freeAddrInfoW(list);
    }
    return r;
}

// The system finishes an asynchronous lookup on a thread of its own inside
// ws2_32, which may still be on its way out of the DLL when our wait ends:
// once a lookup has gone that way, ws2_32 stays loaded until the process
// ends, so that nothing unloads the code under that thread.
void KeepLoaded(const LookupCalls& calls) {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(calls.getAddrInfoExW), &module);
}

// Takes the addresses of a completed lookup and frees its list.
void TakeAddresses(const LookupCalls& calls, PendingLookup& p, LookupResult& r) {
    if (r.error == 0) CopyAddresses(p.result, r.addresses);
    if (p.result) calls.freeAddrInfoExW(p.result);
    p.result = nullptr;
}

}  // namespace

const LookupCalls*& FakeLookupCalls() noexcept {
    static const LookupCalls* fake = nullptr;
    return fake;
}

LookupCalls LookupCallsOf(const SystemLibrary& ws2) {
    if (const LookupCalls* fake = FakeLookupCalls()) return *fake;
    LookupCalls c;
    c.getAddrInfoExW = ws2.Find<decltype(c.getAddrInfoExW)>("GetAddrInfoExW");
    c.getAddrInfoExCancel = ws2.Find<decltype(c.getAddrInfoExCancel)>("GetAddrInfoExCancel");
    c.getAddrInfoExOverlappedResult =
        ws2.Find<decltype(c.getAddrInfoExOverlappedResult)>("GetAddrInfoExOverlappedResult");
    c.freeAddrInfoExW = ws2.Find<decltype(c.freeAddrInfoExW)>("FreeAddrInfoExW");
    c.getAddrInfoW = ws2.Find<decltype(c.getAddrInfoW)>("GetAddrInfoW");
    c.freeAddrInfoW = ws2.Find<decltype(c.freeAddrInfoW)>("FreeAddrInfoW");
    return c;
}

LookupResult LookUp(const LookupCalls& calls, const std::wstring& host, const std::wstring& port,
                    HANDLE cancel, DWORD waitMs) {
    // GetAddrInfoExW is older than its asynchronous form: the cancel call
    // (Windows 8) tells the two apart.
    if (!calls.Asynchronous()) return PlainLookUp(calls, host, port);
    auto pending = std::make_unique<PendingLookup>();
    pending->done.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!pending->done) return PlainLookUp(calls, host, port);
    pending->overlapped.hEvent = pending->done.get();
    pending->timeout.tv_sec = static_cast<long>(waitMs / 1000);
    pending->timeout.tv_usec = static_cast<long>(waitMs % 1000 * 1000);
    ADDRINFOEXW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;

    LookupResult r;
    r.error = calls.getAddrInfoExW(host.c_str(), port.c_str(), NS_ALL, nullptr, &hints, &pending->result,
                                   &pending->timeout, &pending->overlapped, nullptr, &pending->cancelHandle);
    if (r.error == WSAEINVAL) return PlainLookUp(calls, host, port);  // refuses the asynchronous form
    if (r.error != WSA_IO_PENDING) {  // done at once: a number, the cache, hosts, or a failure
        TakeAddresses(calls, *pending, r);
        return r;
    }
    KeepLoaded(calls);
    const HANDLE waits[2] = {pending->done.get(), cancel};
    const DWORD w = ::WaitForMultipleObjects(cancel ? 2 : 1, waits, FALSE, waitMs);
    if (w == WAIT_OBJECT_0) {
        r.error = calls.getAddrInfoExOverlappedResult(&pending->overlapped);
        TakeAddresses(calls, *pending, r);
        return r;
    }
    // Out of time or cancelled: the system is to end the lookup and report
    // it at once; one that does not may still write into its state.
    r.error = w == WAIT_OBJECT_0 + 1 ? WSA_E_CANCELLED : WSAETIMEDOUT;
    calls.getAddrInfoExCancel(&pending->cancelHandle);
    if (::WaitForSingleObject(pending->done.get(), kLookupCancelWaitMs) == WAIT_OBJECT_0) {
        LookupResult ignored;
        ignored.error = calls.getAddrInfoExOverlappedResult(&pending->overlapped);
        TakeAddresses(calls, *pending, ignored);
    } else {
        (void)pending.release();  // left to the process's end
        r.abandoned = true;
    }
    return r;
}

}  // namespace vesper::win
