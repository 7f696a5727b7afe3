// The time server answer parser on any bytes: it never reads outside the
// datagram, accepts only answers that echo the nonce with mode 4, version 3
// or 4 and a non-zero transmit time, and what it accepts gives an offset
// whose corrections stay within -59..59 with one sign. The server list parser
// gets the same bytes as text.
//
// Input: 8 bytes of the sending time (T1), then the datagram. Its origin
// field is the nonce, so most inputs get past the echo check; with the
// first byte odd the nonce differs and nothing may count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "timesync/ServerChoice.h"
#include "timesync/Sntp.h"
#include "timesync/TimeSync.h"

namespace {

using namespace vesper::timesync;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "answer rule broken: %s\n", what);
    std::abort();
}

std::uint64_t Read64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    // Any time from 1601 to about 30800, the FILETIME range.
    const Ticks sent = static_cast<Ticks>(Read64(data) & 0x7FFFFFFFFFFFFFFFull) % (Ticks{0x7FFF} << 48);
    const std::uint8_t* packet = data + 8;
    const std::size_t length = size - 8;
    const bool echo = (data[0] & 1) == 0;
    std::uint64_t nonce = length >= 32 ? Read64(packet + 24) : 0x5A5A5A5A5A5A5A5Aull;
    if (!echo) nonce ^= 0x8000000000000001ull;

    const Answer a = ParseAnswer({packet, length}, nonce, sent);
    const bool mayCount = echo && length >= kPacketSize && length <= kMaxAnswerSize && length % 4 == 0;
    if (a.kind != AnswerKind::Ignored && !mayCount) Fail("an answer that cannot be one counted");
    if (a.kind == AnswerKind::Valid) {
        const int mode = packet[0] & 7, version = (packet[0] >> 3) & 7, leap = packet[0] >> 6;
        if (mode != 4 || (version != 3 && version != 4) || leap == 3) Fail("bad header accepted");
        if (packet[1] == 0 || packet[1] >= 16) Fail("bad stratum accepted");
        if (Read64(packet + 40) == 0) Fail("zero transmit accepted");
        // Each server time lies within half an era (2^31 s) of the sending time.
        const Ticks half = (Ticks{1} << 31) * kTicksPerSecond;
        if (a.receive - sent > half || sent - a.receive > half) Fail("receive time in the wrong era");
        if (a.transmit - sent > half || sent - a.transmit > half) Fail("transmit time in the wrong era");
        const Measurement m = Measure(a, sent, sent);
        if (m.roundTrip < 0) Fail("negative round trip");
        if (Uncertainty(m) < 0 || m.rootDistance >= kTicksPerSecond) Fail("error bound out of range");
        const std::int64_t seconds = RoundToSeconds(m.offset);
        if (const auto split = SplitOffset(m.offset)) {
            const Corrections& c = split->corrections;
            for (std::int32_t v : {c.hours, c.minutes, c.seconds}) {
                if (v < -59 || v > 59) Fail("correction out of range");
                if ((seconds < 0 && v > 0) || (seconds > 0 && v < 0)) Fail("correction against the sign");
            }
            if (split->rest < -kTicksPerSecond / 2 || split->rest > kTicksPerSecond / 2)
                Fail("rest beyond half a second");
            if ((std::int64_t{c.hours} * 3600 + c.minutes * 60 + c.seconds) * kTicksPerSecond + split->rest !=
                m.offset)
                Fail("split loses time");
        } else if (seconds <= kMaxCorrectionSeconds && seconds >= -kMaxCorrectionSeconds) {
            Fail("an offset within reach refused");
        }
        QueryOutcome o;
        o.answered = true;
        o.server = "s";
        o.measurement = m;
        if (OutcomeText(o).empty()) Fail("empty status");
    }

    const std::string_view text(reinterpret_cast<const char*>(packet), length);
    for (const Server& s : ParseServerList(text)) {
        if (s.host.empty() || s.port == 0 || s.text.empty()) Fail("empty server accepted");
        if (s.text.find_first_of(" \t\r\n") != std::string::npos) Fail("server with a blank");
    }
    (void)ServersFromTimeService(text);
    return 0;
}
