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

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

void Append(std::string& list, std::string_view servers) {
    if (servers.empty()) return;
    if (!list.empty()) list += ' ';
    list += servers;
}

// The flags after a server's comma: hexadecimal, "0x" or not. Anything else
// is taken for no flags, so that the server is still asked in its place.
unsigned ParseFlags(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return 0;
    unsigned value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return 0;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// The NtpServer value's servers in the clock's order, as two lists.
struct NamedServers {
    std::string first;
    std::string fallbacks;
};

NamedServers SplitTimeService(std::string_view ntpServer) {
    NamedServers named;
    std::size_t i = 0;
    while (i < ntpServer.size()) {
        while (i < ntpServer.size() && IsBlank(ntpServer[i])) ++i;
        std::size_t end = i;
        while (end < ntpServer.size() && !IsBlank(ntpServer[end])) ++end;
        const std::string_view token = ntpServer.substr(i, end - i);
        const std::size_t comma = token.find(',');
        const std::string_view name = token.substr(0, comma);
        const unsigned flags = comma == std::string_view::npos ? 0 : ParseFlags(token.substr(comma + 1));
        Append((flags & kFallbackOnlyFlag) != 0 ? named.fallbacks : named.first, name);
        i = end;
    }
    return named;
}

}  // namespace

std::string ServersFromTimeService(std::string_view ntpServer) {
    NamedServers named = SplitTimeService(ntpServer);
    Append(named.first, named.fallbacks);
    return named.first;
}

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
    NamedServers named = SplitTimeService(sources.policy.ntpServer);
    if (named.first.empty() && named.fallbacks.empty()) named = SplitTimeService(sources.service.ntpServer);
    const std::string_view domain = Trimmed(sources.domain);
    std::string list;
    switch (EffectiveSyncType(sources)) {
        case SyncType::DomainHierarchy:
            Append(list, domain);
            Append(list, named.first);
            break;
        case SyncType::All:
            Append(list, named.first);
            Append(list, domain);
            break;
        case SyncType::Ntp:
        case SyncType::None:
            Append(list, named.first);
            break;
    }
    // A fallback is asked only after every server Windows would try first.
    Append(list, named.fallbacks);
    if (list.empty()) list = std::string(kFallbackServer);
    return list;
}

}  // namespace vesper::timesync
