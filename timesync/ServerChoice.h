// Which servers the clock asks when the settings name none: the ones Windows
// itself would use. The time service (W32Time) reads its NtpServer and Type
// from the group policy ("Configure Windows NTP Client",
// HKLM\SOFTWARE\Policies\Microsoft\W32Time\Parameters) where the policy sets
// them, each value on its own, and from its own key
// (HKLM\SYSTEM\CurrentControlSet\Services\W32Time\Parameters) where it does
// not. Type says what Windows synchronises with: "NTP" the NtpServer list,
// "NT5DS" the domain's hierarchy (its domain controllers), "AllSync" both,
// "NoSync" nothing.
#pragma once

#include <string>
#include <string_view>

namespace vesper::timesync {

// The two values of one registry key, as stored; empty when absent.
struct W32TimeValues {
    std::string ntpServer;
    std::string type;
};

struct WindowsTimeSources {
    W32TimeValues policy;
    W32TimeValues service;
    // The computer's DNS domain (empty in a workgroup). In a Windows domain
    // its name resolves to the domain controllers, which serve the time.
    std::string domain;
};

enum class SyncType { Ntp, DomainHierarchy, All, None };
// Type as W32Time reads it (case aside); anything else counts as "NTP".
SyncType ParseSyncType(std::string_view type);
// The Type in force: the policy's where it sets one.
SyncType EffectiveSyncType(const WindowsTimeSources& sources);

// An NtpServer value's servers, blank-separated, each with an optional
// ",FLAGS" (a hexadecimal bit mask, "0x9"), as the list the clock asks: the
// flags dropped, and the servers flagged 0x2 (a fallback only: Windows turns
// to them once the others have failed) after the others, each group in its
// order: "a.example,0x9 b.example,0xa c.example" gives
// "a.example c.example b.example".
std::string ServersFromTimeService(std::string_view ntpServer);
inline constexpr unsigned kFallbackOnlyFlag = 0x2;

// The server list (ParseServerList's form) the clock asks for Windows: the
// NtpServer in force (the policy's where it names one, else the service's,
// as ServersFromTimeService puts it), with the domain before it under NT5DS
// and after it under AllSync, and the NtpServer's fallbacks last of all;
// kFallbackServer only when that names nothing. NoSync keeps the NtpServer:
// the user asked, and Windows names no better server.
std::string WindowsServerList(const WindowsTimeSources& sources);

}  // namespace vesper::timesync
