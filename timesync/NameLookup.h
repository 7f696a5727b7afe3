// The time server query's name lookup, bounded in time and cancellable: the
// asynchronous GetAddrInfoExW (Windows 8 and later) with a time-out, waited
// for beside the query's cancel event and cancelled with GetAddrInfoExCancel
// when either comes first; only where that is missing the plain GetAddrInfoW,
// which neither ends early nor can be stopped. The calls come from the
// worker's ws2_32, loaded from the system folder.
#pragma once

// winsock2.h before windows.h.
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <vector>

#include "win32/SystemLibrary.h"

namespace vesper::win {

// The lookup calls of ws2_32 (the headers of this toolchain declare the
// asynchronous ones only in part).
struct LookupCalls {
    INT(WSAAPI* getAddrInfoExW)
    (PCWSTR name, PCWSTR service, DWORD nameSpace, LPGUID provider, const ADDRINFOEXW* hints,
     PADDRINFOEXW* result, timeval* timeout, LPOVERLAPPED overlapped, void* completion,
     LPHANDLE handle) = nullptr;
    INT(WSAAPI* getAddrInfoExCancel)(LPHANDLE handle) = nullptr;
    INT(WSAAPI* getAddrInfoExOverlappedResult)(LPOVERLAPPED overlapped) = nullptr;
    VOID(WSAAPI* freeAddrInfoExW)(PADDRINFOEXW list) = nullptr;
    INT(WSAAPI* getAddrInfoW)(PCWSTR, PCWSTR, const ADDRINFOW*, PADDRINFOW*) = nullptr;
    VOID(WSAAPI* freeAddrInfoW)(PADDRINFOW) = nullptr;

    // The plain lookup is there (every supported Windows has it).
    bool Usable() const noexcept { return getAddrInfoW && freeAddrInfoW; }
    // The asynchronous one is there too.
    bool Asynchronous() const noexcept {
        return getAddrInfoExW && getAddrInfoExCancel && getAddrInfoExOverlappedResult && freeAddrInfoExW;
    }
};

// The calls of `ws2`, or the fakes that tests set.
LookupCalls LookupCallsOf(const SystemLibrary& ws2);
// Calls to use instead of the system's while not null (tests).
const LookupCalls*& FakeLookupCalls() noexcept;

// One address a name resolved to, copied out of the system's list.
struct ResolvedAddress {
    int family = AF_UNSPEC;
    sockaddr_storage address{};
    int length = 0;
};

struct LookupResult {
    // 0, or the lookup's Winsock error: WSAETIMEDOUT when it took longer
    // than it was given, WSA_E_CANCELLED when the cancel event came first.
    int error = 0;
    std::vector<ResolvedAddress> addresses;  // in the system's order
    // The system was left a lookup it may still write into: its state stays
    // allocated and ws2_32 must stay loaded until the process ends.
    bool abandoned = false;
};

// Looks up `host` for UDP to `port`, waiting at most `waitMs` and no longer
// once `cancel` is set. The plain lookup (where the asynchronous one is
// missing or refused) waits as long as the resolver does.
LookupResult LookUp(const LookupCalls& calls, const std::wstring& host, const std::wstring& port,
                    HANDLE cancel, DWORD waitMs);

// How long an asynchronous lookup may take to report its cancel.
inline constexpr DWORD kLookupCancelWaitMs = 100;

}  // namespace vesper::win
