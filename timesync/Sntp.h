// The client side of SNTP (RFC 4330 / RFC 5905, with the client rules of
// RFC 8633): the request, the checks an answer must pass, and the clock
// offset from the four timestamps. No sockets here: the Windows side does
// the exchange, this file judges the bytes.
//
// Times are 100-nanosecond ticks since 1601-01-01 00:00 UTC, the unit of the
// system's FILETIME, in 64-bit signed integers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vesper::timesync {

using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 10'000'000;
inline constexpr Ticks kTicksPerMillisecond = 10'000;
// 1900-01-01 00:00 UTC, where NTP era 0 begins.
inline constexpr Ticks kNtpEpoch = 9'435'484'800LL * kTicksPerSecond;

inline constexpr std::size_t kPacketSize = 48;
// A request of 48 bytes asks for no extension field; an answer may still
// carry a key identifier and digest or extension fields, in whole 32-bit
// words. Anything longer than this cannot be an answer to our request.
inline constexpr std::size_t kMaxAnswerSize = 512;
inline constexpr std::uint16_t kDefaultPort = 123;

using Packet = std::array<std::uint8_t, kPacketSize>;

// Mode 3 (client), version 4, leap indicator 0; the transmit timestamp is
// `nonce`, which the server echoes as the answer's origin timestamp.
Packet BuildRequest(std::uint64_t nonce);

// An NTP timestamp (seconds since 1900 in the high 32 bits, fraction in the
// low 32) in the era nearest `near`, as ticks: a 32-bit seconds count wraps
// every 136 years (the first time on 2036-02-07 06:28:16 UTC).
Ticks NtpToTicks(std::uint64_t timestamp, Ticks near);
// The NTP timestamp of a time (its era dropped).
std::uint64_t TicksToNtp(Ticks time);

// A kiss-o'-death's code (stratum 0; the code is in the reference id).
enum class KissCode {
    Rate,   // asked too often: wait before asking again
    Deny,   // access denied: never ask again
    Rstr,   // access restricted: never ask again
    Other,  // any other code: the server has no time to give now
};

enum class AnswerKind {
    // Not an answer to our request (too short, too long, another origin):
    // dropped, and the client keeps waiting.
    Ignored,
    Valid,
    Kiss,
    // The server answered, but its clock is not synchronised: leap
    // indicator 3, stratum 16 or more, or a root distance of a second or more.
    Unsynchronised,
    // The server answered our request with something no server may send.
    Invalid,
};

struct Answer {
    AnswerKind kind = AnswerKind::Ignored;
    KissCode kiss = KissCode::Other;  // when kind is Kiss
    std::string kissText;             // the four code bytes, printable ASCII only
    int stratum = 0;
    Ticks receive = 0;   // T2, the server's receive time
    Ticks transmit = 0;  // T3, the server's transmit time
    // How far the server's own clock may be from the true time: half its
    // root delay plus its root dispersion.
    Ticks rootDistance = 0;
};

// Judges `bytes`, received on the socket connected to the server, as the
// answer to the request whose transmit timestamp was `nonce`, sent at `sent`
// (T1, which also picks the era of the server's timestamps).
Answer ParseAnswer(std::span<const std::uint8_t> bytes, std::uint64_t nonce, Ticks sent);

struct Measurement {
    Ticks offset = 0;        // server time minus this computer's time
    Ticks roundTrip = 0;     // never negative
    Ticks rootDistance = 0;  // the server's own error, from its answer
    // When the offset held, on this computer's clock: halfway between the
    // request's departure (T1) and the answer's arrival (T4).
    Ticks pcTime = 0;
};

// ((T2 - T1) + (T3 - T4)) / 2, (T4 - T1) - (T3 - T2) and T1 + (T4 - T1) / 2.
Measurement Measure(Ticks t1, Ticks t2, Ticks t3, Ticks t4);
// The same for a valid answer to the request sent at `sent` (T1) and
// received at `received` (T4), with the server's root distance.
Measurement Measure(const Answer& answer, Ticks sent, Ticks received);

// How far the true offset may lie from the measured one either way: half
// the round trip (the exchange may have been lopsided) plus the server's
// root distance.
Ticks Uncertainty(const Measurement& m);

}  // namespace vesper::timesync
