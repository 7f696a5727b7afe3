#include "timesync/TimeSync.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace vesper::timesync {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// A host name or IPv4 address: letters, digits, "-", "." and "_".
bool IsHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(),
                       [](char c) { return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_'; });
}

// An IPv6 address, possibly with an IPv4 tail and a "%zone".
bool IsIpv6(std::string_view host) {
    if (host.size() < 2 || host.size() > 64 || host.find(':') == std::string_view::npos) return false;
    const std::size_t zone = host.find('%');
    const std::string_view address = host.substr(0, zone);
    if (!std::all_of(address.begin(), address.end(), [](char c) { return IsHex(c) || c == ':' || c == '.'; }))
        return false;
    if (zone == std::string_view::npos) return true;
    const std::string_view id = host.substr(zone + 1);
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return IsAsciiAlnum(c); });
}

std::optional<Server> ParseServer(std::string_view t) {
    Server s;
    s.text = std::string(t);
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        s.host = std::string(t.substr(1, close - 1));
        if (!IsIpv6(s.host)) return std::nullopt;
        const std::string_view rest = t.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            const auto port = ParsePort(rest.substr(1));
            if (!port) return std::nullopt;
            s.port = *port;
        }
        return s;
    }
    const std::size_t colons = static_cast<std::size_t>(std::count(t.begin(), t.end(), ':'));
    if (colons > 1) {
        // A bare IPv6 address: no port.
        if (!IsIpv6(t)) return std::nullopt;
        s.host = std::string(t);
        return s;
    }
    const std::size_t colon = t.find(':');
    s.host = std::string(t.substr(0, colon));
    if (!IsHostName(s.host)) return std::nullopt;
    if (colon != std::string_view::npos) {
        const auto port = ParsePort(t.substr(colon + 1));
        if (!port) return std::nullopt;
        s.port = *port;
    }
    return s;
}

std::string Format(std::string_view pattern, std::string_view server) {
    return std::string(server) + ": " + std::string(pattern);
}

std::string FailureText(const ServerResult& r) {
    switch (r.failure) {
        case Failure::NameNotFound:
            return Format("名前が見つかりません", r.server);
        case Failure::NoAnswer:
            return Format("応答がありません", r.server);
        case Failure::Invalid:
            return Format("不正な応答でした", r.server);
        case Failure::Unsynchronised:
            return Format(
                r.kissText.empty() ? "時刻が同期していません" : "時刻が同期していません (" + r.kissText + ")",
                r.server);
        case Failure::RateLimited:
            return Format("問い合わせが多すぎると断られました (RATE)", r.server);
        case Failure::Refused:
            return Format("問い合わせを拒否されました (" + r.kissText + ")", r.server);
        case Failure::Waiting: {
            const std::int64_t seconds = (r.waitMs + 999) / 1000;
            return Format("あと " + std::to_string(seconds) + " 秒待ってください", r.server);
        }
        case Failure::Skipped:
            return Format("拒否されたので問い合わせません", r.server);
        case Failure::None:
            break;
    }
    return Format("不明な失敗", r.server);
}

}  // namespace

std::vector<Server> ParseServerList(std::string_view text) {
    std::vector<Server> out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < kMaxServers) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        if (end > i) {
            if (auto s = ParseServer(text.substr(i, end - i))) out.push_back(std::move(*s));
        }
        i = end;
    }
    return out;
}

std::string ServersFromTimeService(std::string_view ntpServer) {
    std::string out;
    std::size_t i = 0;
    while (i < ntpServer.size()) {
        while (i < ntpServer.size() && IsBlank(ntpServer[i])) ++i;
        std::size_t end = i;
        while (end < ntpServer.size() && !IsBlank(ntpServer[end])) ++end;
        std::string_view token = ntpServer.substr(i, end - i);
        token = token.substr(0, token.find(','));
        if (!token.empty()) {
            if (!out.empty()) out += ' ';
            out += token;
        }
        i = end;
    }
    return out;
}

std::int64_t RoundToSeconds(Ticks offset) {
    const Ticks half = kTicksPerSecond / 2;
    if (offset >= 0) return (offset + half) / kTicksPerSecond;
    return -((-offset + half) / kTicksPerSecond);
}

std::optional<Corrections> SplitSeconds(std::int64_t seconds) {
    if (seconds > kMaxCorrectionSeconds || seconds < -kMaxCorrectionSeconds) return std::nullopt;
    const std::int64_t sign = seconds < 0 ? -1 : 1;
    const std::int64_t magnitude = seconds * sign;
    Corrections c;
    c.hours = static_cast<std::int32_t>(sign * (magnitude / 3600));
    c.minutes = static_cast<std::int32_t>(sign * (magnitude % 3600 / 60));
    c.seconds = static_cast<std::int32_t>(sign * (magnitude % 60));
    return c;
}

std::optional<OffsetSplit> SplitOffset(Ticks offset) {
    const std::int64_t seconds = RoundToSeconds(offset);
    const auto corrections = SplitSeconds(seconds);
    if (!corrections) return std::nullopt;
    return OffsetSplit{*corrections, offset - seconds * kTicksPerSecond};
}

ServerPolicy::Check ServerPolicy::MayAsk(const std::string& server, std::int64_t now, bool automatic) const {
    const auto it = servers_.find(server);
    if (it == servers_.end()) return {};
    const State& s = it->second;
    if (s.denied) return {Verdict::Denied, 0};
    std::int64_t notBefore = s.notBefore;
    if (automatic && s.lastAsked) notBefore = std::max(notBefore, *s.lastAsked + kMinInterval);
    if (now < notBefore) return {Verdict::Waiting, notBefore - now};
    return {};
}

void ServerPolicy::Asked(const std::string& server, std::int64_t now) {
    servers_[server].lastAsked = now;
}

void ServerPolicy::Kissed(const std::string& server, KissCode code, std::int64_t now) {
    State& s = servers_[server];
    switch (code) {
        case KissCode::Rate:
            s.backOff = s.backOff == 0 ? kMinInterval : std::min(s.backOff * 2, kMaxBackOff);
            s.notBefore = now + s.backOff;
            break;
        case KissCode::Deny:
        case KissCode::Rstr:
            s.denied = true;
            break;
        case KissCode::Other:
            break;
    }
}

std::string QueryingText() {
    return "時刻サーバーに問い合わせ中…";
}

std::string NoServerText() {
    return "時刻サーバーが設定されていません";
}

std::string OffsetText(Ticks offset) {
    const Ticks half = kTicksPerMillisecond / 2;
    const std::int64_t magnitude = (offset < 0 ? -offset + half : offset + half) / kTicksPerMillisecond;
    const std::int64_t hours = magnitude / 3'600'000, minutes = magnitude / 60'000 % 60;
    std::string text = offset < 0 && magnitude != 0 ? "-" : "+";
    if (hours != 0) text += std::to_string(hours) + "時間";
    if (hours != 0 || minutes != 0) text += std::to_string(minutes) + "分";
    const std::string millis = std::to_string(1000 + magnitude % 1000);  // "1012": three digits after the 1
    return text + std::to_string(magnitude / 1000 % 60) + "." + millis.substr(1) + "秒";
}

bool MoreTelling(Failure a, Failure b) {
    static constexpr Failure kLeastFirst[] = {
        Failure::None,           Failure::Skipped,     Failure::Waiting,
        Failure::NameNotFound,   Failure::NoAnswer,    Failure::Invalid,
        Failure::Unsynchronised, Failure::RateLimited, Failure::Refused,
    };
    const auto rank = [](Failure f) { return std::find(std::begin(kLeastFirst), std::end(kLeastFirst), f); };
    return rank(a) > rank(b);
}

std::string OutcomeText(const QueryOutcome& outcome) {
    if (outcome.answered) {
        const Measurement& m = outcome.measurement;
        // An error bound is rounded up: "±0 ms" would claim more than was measured.
        const std::string error =
            "誤差 ±" + std::to_string((Uncertainty(m) + kTicksPerMillisecond - 1) / kTicksPerMillisecond) +
            " ms)";
        const std::int64_t seconds = RoundToSeconds(m.offset);
        if (seconds == 0)
            return Format("時刻は合っています (差 " + OffsetText(m.offset) + ", " + error, outcome.server);
        if (SplitSeconds(seconds)) {
            const std::int64_t trip = (m.roundTrip + kTicksPerMillisecond / 2) / kTicksPerMillisecond;
            return outcome.server + " から " + OffsetText(m.offset) + " (往復 " + std::to_string(trip) +
                   " ms, " + error;
        }
        const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
        const std::string far = std::string(seconds < 0 ? "-" : "+") + std::to_string(magnitude / 86400) +
                                "日" + std::to_string(magnitude % 86400 / 3600) + "時間";
        return Format("ずれ " + far + " は補正できません", outcome.server);
    }
    const ServerResult* worst = nullptr;
    for (const ServerResult& r : outcome.failures)
        if (!worst || MoreTelling(r.failure, worst->failure)) worst = &r;
    if (!worst) return NoServerText();
    return FailureText(*worst);
}

}  // namespace vesper::timesync
