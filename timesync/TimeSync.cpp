#include "timesync/TimeSync.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "texts/Texts.h"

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

std::string Says(const std::string& server, TextId what) {
    return Fill(TextId::ServerSays, {server, Utf8Text(what)});
}

std::string FailureText(const ServerResult& r) {
    switch (r.failure) {
        case Failure::NameNotFound:
            return Says(r.server, TextId::NameNotFound);
        case Failure::NoAnswer:
            return Says(r.server, TextId::NoAnswer);
        case Failure::Invalid:
            return Says(r.server, TextId::InvalidAnswer);
        case Failure::Unsynchronised:
            if (r.kissText.empty()) return Says(r.server, TextId::NotSynchronised);
            return Fill(TextId::ServerSays, {r.server, Fill(TextId::NotSynchronisedKiss, {r.kissText})});
        case Failure::RateLimited:
            return Says(r.server, TextId::RateLimited);
        case Failure::Refused:
            return Fill(TextId::ServerSays, {r.server, Fill(TextId::Refused, {r.kissText})});
        case Failure::Waiting: {
            const std::int64_t seconds = (r.waitMs + 999) / 1000;
            return Fill(TextId::ServerSays, {r.server, Fill(TextId::WaitSeconds, {std::to_string(seconds)})});
        }
        case Failure::Skipped:
            return Says(r.server, TextId::SkippedRefused);
        case Failure::None:
            break;
    }
    return Says(r.server, TextId::UnknownFailure);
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
    return std::string(Utf8Text(TextId::Querying));
}

std::string NoServerText() {
    return std::string(Utf8Text(TextId::NoServer));
}

std::string OffsetText(Ticks offset) {
    const Ticks half = kTicksPerMillisecond / 2;
    const std::int64_t magnitude = (offset < 0 ? -offset + half : offset + half) / kTicksPerMillisecond;
    const std::int64_t hours = magnitude / 3'600'000, minutes = magnitude / 60'000 % 60;
    std::string text = offset < 0 && magnitude != 0 ? "-" : "+";
    if (hours != 0) text += Fill(TextId::OffsetHours, {std::to_string(hours)});
    if (hours != 0 || minutes != 0) text += Fill(TextId::OffsetMinutes, {std::to_string(minutes)});
    const std::string millis = std::to_string(1000 + magnitude % 1000);  // "1012": three digits after the 1
    return text + Fill(TextId::OffsetSeconds, {std::to_string(magnitude / 1000 % 60), millis.substr(1)});
}

std::string AnswerText(const AnswerNow& a) {
    const std::int64_t seconds = RoundToSeconds(a.offset);
    if (!SplitSeconds(seconds)) {
        const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
        const std::string far = Fill(TextId::FarOffset, {seconds < 0 ? "-" : "+", std::to_string(magnitude / 86400),
                                                         std::to_string(magnitude % 86400 / 3600)});
        return Fill(TextId::TooFar, {a.server, far});
    }
    const std::string error = std::to_string((a.uncertainty + kTicksPerMillisecond - 1) / kTicksPerMillisecond);
    const std::string minute = std::to_string(100 + a.minute).substr(1);  // two digits
    const std::string at = Fill(TextId::AnswerTime, {std::to_string(a.hour), minute});
    return Fill(seconds == 0 ? TextId::AlreadyRightAt : TextId::AnsweredAt,
                {a.server, OffsetText(a.offset), at, error});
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
            std::to_string((Uncertainty(m) + kTicksPerMillisecond - 1) / kTicksPerMillisecond);
        const std::int64_t seconds = RoundToSeconds(m.offset);
        if (seconds == 0) return Fill(TextId::AlreadyRight, {outcome.server, OffsetText(m.offset), error});
        if (SplitSeconds(seconds)) {
            const std::int64_t trip = (m.roundTrip + kTicksPerMillisecond / 2) / kTicksPerMillisecond;
            return Fill(TextId::Answered,
                        {outcome.server, OffsetText(m.offset), std::to_string(trip), error});
        }
        const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
        const std::string far =
            Fill(TextId::FarOffset, {seconds < 0 ? "-" : "+", std::to_string(magnitude / 86400),
                                     std::to_string(magnitude % 86400 / 3600)});
        return Fill(TextId::TooFar, {outcome.server, far});
    }
    const ServerResult* worst = nullptr;
    for (const ServerResult& r : outcome.failures)
        if (!worst || MoreTelling(r.failure, worst->failure)) worst = &r;
    if (!worst) return NoServerText();
    return FailureText(*worst);
}

}  // namespace vesper::timesync
