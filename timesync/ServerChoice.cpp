#include "timesync/ServerChoice.h"

#include <algorithm>
#include <cctype>

#include "timesync/TimeSync.h"

namespace vesper::timesync {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

void Append(std::string& list, std::string_view servers) {
    if (servers.empty()) return;
    if (!list.empty()) list += ' ';
    list += servers;
}

}  // namespace

SyncType ParseSyncType(std::string_view type) {
    type = Trimmed(type);
    if (SameLetters(type, "NT5DS")) return SyncType::DomainHierarchy;
    if (SameLetters(type, "AllSync")) return SyncType::All;
    if (SameLetters(type, "NoSync")) return SyncType::None;
    return SyncType::Ntp;
}

SyncType EffectiveSyncType(const WindowsTimeSources& sources) {
    const std::string_view policy = Trimmed(sources.policy.type);
    return ParseSyncType(policy.empty() ? std::string_view(sources.service.type) : policy);
}

std::string WindowsServerList(const WindowsTimeSources& sources) {
    std::string named = ServersFromTimeService(sources.policy.ntpServer);
    if (named.empty()) named = ServersFromTimeService(sources.service.ntpServer);
    const std::string_view domain = Trimmed(sources.domain);
    std::string list;
    switch (EffectiveSyncType(sources)) {
        case SyncType::DomainHierarchy:
            Append(list, domain);
            Append(list, named);
            break;
        case SyncType::All:
            Append(list, named);
            Append(list, domain);
            break;
        case SyncType::Ntp:
        case SyncType::None:
            Append(list, named);
            break;
    }
    if (list.empty()) list = std::string(kFallbackServer);
    return list;
}

}  // namespace vesper::timesync
