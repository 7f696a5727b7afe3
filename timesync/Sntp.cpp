#include "timesync/Sntp.h"

namespace vesper::timesync {

namespace {

constexpr std::int64_t kEra = std::int64_t{1} << 32;

std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}

std::uint64_t Read64(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint64_t{Read32(b, at)} << 32) | Read32(b, at + 4);
}

// Rounds down, for negative values too.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// An NTP short format value (16.16 seconds) as ticks.
Ticks ShortToTicks(std::uint32_t value) {
    return static_cast<Ticks>((std::uint64_t{value} * kTicksPerSecond) >> 16);
}

KissCode KissFromText(const std::string& code) {
    if (code == "RATE") return KissCode::Rate;
    if (code == "DENY") return KissCode::Deny;
    if (code == "RSTR") return KissCode::Rstr;
    return KissCode::Other;
}

}  // namespace

Packet BuildRequest(std::uint64_t nonce) {
    Packet p{};
    p[0] = (0 << 6) | (4 << 3) | 3;  // LI 0, version 4, mode 3
    for (int i = 0; i < 8; ++i) p[40 + i] = static_cast<std::uint8_t>(nonce >> (56 - 8 * i));
    return p;
}

Ticks NtpToTicks(std::uint64_t timestamp, Ticks near) {
    const std::int64_t seconds = static_cast<std::int64_t>(timestamp >> 32);
    const std::uint64_t fraction = timestamp & 0xFFFFFFFFu;
    const std::int64_t nearSeconds = FloorDiv(near - kNtpEpoch, kTicksPerSecond);
    // The era that puts the seconds within half an era of `near`.
    const std::int64_t era = FloorDiv(nearSeconds - seconds + kEra / 2, kEra);
    const std::int64_t full = seconds + era * kEra;
    return kNtpEpoch + full * kTicksPerSecond + static_cast<Ticks>((fraction * kTicksPerSecond) >> 32);
}

std::uint64_t TicksToNtp(Ticks time) {
    const Ticks since = time - kNtpEpoch;
    const std::int64_t seconds = FloorDiv(since, kTicksPerSecond);
    const Ticks rest = since - seconds * kTicksPerSecond;  // 0 .. 1 s
    const std::uint64_t fraction = (static_cast<std::uint64_t>(rest) << 32) / kTicksPerSecond;
    return (static_cast<std::uint64_t>(seconds) << 32) | fraction;
}

Answer ParseAnswer(std::span<const std::uint8_t> bytes, std::uint64_t nonce, Ticks sent) {
    Answer a;
    // Only an answer that echoes our nonce is one; anything else may be a
    // stray, a replay or a forgery, and must not end the wait.
    if (bytes.size() < kPacketSize || bytes.size() > kMaxAnswerSize || bytes.size() % 4 != 0) return a;
    if (Read64(bytes, 24) != nonce) return a;

    const int leap = bytes[0] >> 6;
    const int version = (bytes[0] >> 3) & 7;
    const int mode = bytes[0] & 7;
    a.stratum = bytes[1];
    if (mode != 4 || (version != 3 && version != 4)) {
        a.kind = AnswerKind::Invalid;
        return a;
    }
    if (a.stratum == 0) {
        a.kind = AnswerKind::Kiss;
        std::string code;
        for (std::size_t i = 12; i < 16; ++i) {
            const std::uint8_t c = bytes[i];
            if (c >= 0x20 && c < 0x7F) code.push_back(static_cast<char>(c));
        }
        a.kissText = code;
        a.kiss = KissFromText(code);
        return a;
    }
    const Ticks rootDelay = ShortToTicks(Read32(bytes, 4));
    const Ticks rootDispersion = ShortToTicks(Read32(bytes, 8));
    a.rootDistance = rootDelay / 2 + rootDispersion;
    if (leap == 3 || a.stratum >= 16 || a.rootDistance >= kTicksPerSecond) {
        a.kind = AnswerKind::Unsynchronised;
        return a;
    }
    const std::uint64_t receive = Read64(bytes, 32);
    const std::uint64_t transmit = Read64(bytes, 40);
    if (transmit == 0) {
        a.kind = AnswerKind::Invalid;
        return a;
    }
    a.receive = NtpToTicks(receive, sent);
    a.transmit = NtpToTicks(transmit, sent);
    a.kind = AnswerKind::Valid;
    return a;
}

Measurement Measure(Ticks t1, Ticks t2, Ticks t3, Ticks t4) {
    // Each difference is within an era (136 years, 4.3e18 ticks is far
    // below the 9.2e18 that fits), so the sums cannot overflow.
    const Ticks sum = (t2 - t1) + (t3 - t4);
    Measurement m;
    m.offset = sum / 2;
    const Ticks trip = (t4 - t1) - (t3 - t2);
    m.roundTrip = trip < 0 ? 0 : trip;
    // Halved as a difference, so that two times near the top of the range
    // cannot overflow their sum.
    m.pcTime = t1 + FloorDiv(t4 - t1, 2);
    return m;
}

Measurement Measure(const Answer& answer, Ticks sent, Ticks received) {
    Measurement m = Measure(sent, answer.receive, answer.transmit, received);
    m.rootDistance = answer.rootDistance;
    return m;
}

Ticks Uncertainty(const Measurement& m) {
    return m.roundTrip / 2 + m.rootDistance;
}

}  // namespace vesper::timesync
