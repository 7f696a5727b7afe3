#include "timesync/TimeSyncWin.h"

#include <iterator>

#include "texts/Texts.h"
#include "win32/TextConversion.h"

namespace vesper::win {

using timesync::Failure;
using timesync::QueryOutcome;
using timesync::ServerPolicy;

namespace {

// A text value of HKLM's `key`; empty when absent, not text or too long.
std::string MachineText(const wchar_t* key, const wchar_t* name) {
    wchar_t value[1024];
    DWORD size = sizeof value;
    // RRF_RT_REG_SZ: the text comes back terminated; a longer one fails.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return Narrow(value);
}

timesync::W32TimeValues W32TimeKey(const wchar_t* key) {
    return {MachineText(key, L"NtpServer"), MachineText(key, L"Type")};
}

}  // namespace

timesync::WindowsTimeSources ReadWindowsTimeSources() {
    timesync::WindowsTimeSources sources;
    sources.policy = W32TimeKey(L"SOFTWARE\\Policies\\Microsoft\\W32Time\\Parameters");
    sources.service = W32TimeKey(L"SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters");
    // The domain only where Windows synchronises with it.
    const timesync::SyncType type = timesync::EffectiveSyncType(sources);
    if (type == timesync::SyncType::DomainHierarchy || type == timesync::SyncType::All) {
        wchar_t domain[256];
        DWORD size = static_cast<DWORD>(std::size(domain));
        if (::GetComputerNameExW(ComputerNameDnsDomain, domain, &size)) sources.domain = Narrow(domain);
    }
    return sources;
}

TimeSyncClient::Begun TimeSyncClient::Ask(HWND window, UINT message, const std::string& setting,
                                          bool automatic, std::optional<std::int64_t> clock) {
    if (query_.Busy()) return {};
    std::string list = setting;
    if (list.empty()) list = timesync::WindowsServerList(ReadWindowsTimeSources());
    const auto servers = timesync::ParseServerList(list);
    if (servers.empty()) return {false, timesync::NoServerText()};

    const std::int64_t now = clock ? *clock : static_cast<std::int64_t>(::GetTickCount64());
    std::vector<timesync::Server> ask;
    std::vector<timesync::ServerResult> leftOut;
    for (const timesync::Server& s : servers) {
        const ServerPolicy::Check check = policy_.MayAsk(s.text, now, automatic);
        if (check.verdict == ServerPolicy::Verdict::Ask)
            ask.push_back(s);
        else
            leftOut.push_back(
                {s.text,
                 check.verdict == ServerPolicy::Verdict::Denied ? Failure::Skipped : Failure::Waiting,
                 {},
                 check.waitMs});
    }
    if (ask.empty()) {
        QueryOutcome none;
        none.failures = leftOut;
        std::int64_t wait = 0;
        for (const timesync::ServerResult& r : leftOut)
            if (r.failure == Failure::Waiting && (wait == 0 || r.waitMs < wait)) wait = r.waitMs;
        return {false, timesync::OutcomeText(none), wait};
    }
    switch (query_.Start(window, message, ask)) {
        case TimeQuery::StartResult::Started:
            break;
        case TimeQuery::StartResult::Busy:
            return {};
        case TimeQuery::StartResult::NoNetwork:
            return {false, std::string(Utf8Text(TextId::NoNetwork))};  // no ws2_32 or worker thread
    }
    for (const timesync::Server& s : ask) policy_.Asked(s.text, now);
    leftOut_ = std::move(leftOut);
    return {true, timesync::QueryingText()};
}

std::unique_ptr<QueryOutcome> TimeSyncClient::Finish(LPARAM lp, std::optional<std::int64_t> clock) {
    std::unique_ptr<QueryOutcome> outcome = query_.TakeOutcome(lp);
    if (!outcome) return outcome;
    const std::int64_t now = clock ? *clock : static_cast<std::int64_t>(::GetTickCount64());
    for (const timesync::ServerResult& r : outcome->failures) {
        if (r.failure == Failure::RateLimited) policy_.Kissed(r.server, timesync::KissCode::Rate, now);
        if (r.failure == Failure::Refused)
            policy_.Kissed(r.server,
                           r.kissText == "RSTR" ? timesync::KissCode::Rstr : timesync::KissCode::Deny, now);
    }
    for (auto& r : leftOut_) outcome->failures.push_back(std::move(r));
    leftOut_.clear();
    return outcome;
}

}  // namespace vesper::win
