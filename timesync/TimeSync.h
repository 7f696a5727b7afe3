// What the clock does with a time server: which servers to ask, how often
// it may ask each, the corrections an offset gives, and the status line the
// correction dialog shows. Portable; the exchange itself is TimeQuery.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timesync/Sntp.h"

namespace vesper::timesync {

// One server as written in the settings: a name, an IPv4 address or an
// IPv6 address in brackets, with an optional ":port".
struct Server {
    std::string host;  // without brackets
    std::uint16_t port = kDefaultPort;
    std::string text;  // as written, for the status line and the rate rules
};

// Servers separated by blanks; entries that are none of the three forms
// (or have a port outside 1..65535) are left out. At most kMaxServers.
inline constexpr std::size_t kMaxServers = 8;
std::vector<Server> ParseServerList(std::string_view text);

// The servers asked when neither the settings nor the time service name one.
inline constexpr std::string_view kFallbackServer = "time.windows.com";

// The three corrections, each within -59..59 and each carrying the sign of
// the whole.
struct Corrections {
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
};

// The offset to the nearest second, halves away from zero.
std::int64_t RoundToSeconds(Ticks offset);
// The corrections of a whole number of seconds; nothing beyond
// 59 hours 59 minutes 59 seconds either way.
std::optional<Corrections> SplitSeconds(std::int64_t seconds);
inline constexpr std::int64_t kMaxCorrectionSeconds = 59 * 3600 + 59 * 60 + 59;

// A measured offset as the clock carries it: the corrections of the nearest
// whole second, which the dialog shows, and the rest, -0.5 s to +0.5 s,
// which only the face carries (+4985.45 s: +1 h +23 min +5 s and +0.45 s;
// +0.5 s exactly: +1 s and -0.5 s). Nothing beyond the corrections' reach.
struct OffsetSplit {
    Corrections corrections;
    Ticks rest = 0;
};
std::optional<OffsetSplit> SplitOffset(Ticks offset);

// How often each server may be asked in this run: an automatic query at most
// once in 64 s (the shortest poll RFC 4330 and RFC 8633 allow a client);
// after a RATE kiss not before a wait of at least 64 s, doubling with each
// further RATE; after DENY or RSTR never again.
// Times are milliseconds of a monotonic clock.
class ServerPolicy {
public:
    enum class Verdict { Ask, Denied, Waiting };
    struct Check {
        Verdict verdict = Verdict::Ask;
        std::int64_t waitMs = 0;  // when Waiting: how long still
    };
    static constexpr std::int64_t kMinInterval = 64'000;
    static constexpr std::int64_t kMaxBackOff = 24LL * 3600 * 1000;

    // `automatic`: not asked for by a press.
    Check MayAsk(const std::string& server, std::int64_t now, bool automatic) const;
    void Asked(const std::string& server, std::int64_t now);
    void Kissed(const std::string& server, KissCode code, std::int64_t now);

private:
    struct State {
        std::optional<std::int64_t> lastAsked;
        std::int64_t notBefore = 0;
        std::int64_t backOff = 0;
        bool denied = false;
    };
    std::map<std::string, State> servers_;
};

// What became of one server in a query.
enum class Failure {
    None,
    NameNotFound,
    NoAnswer,
    Invalid,         // answers came, none of them valid
    Unsynchronised,  // includes kisses other than RATE, DENY, RSTR
    RateLimited,     // RATE
    Refused,         // DENY, RSTR
    Skipped,         // not asked: refused earlier in this run
    Waiting,         // not asked: too soon (RATE back-off or the minute rule)
};

struct ServerResult {
    std::string server;  // Server::text
    Failure failure = Failure::None;
    std::string kissText;     // RateLimited, Refused, Unsynchronised by kiss
    std::int64_t waitMs = 0;  // Waiting
};

// A whole query: the first server to give a valid answer is the one
// measured, from up to four exchanges with it.
struct QueryOutcome {
    bool answered = false;
    std::string server;  // who answered
    // The answer with the smallest round trip, and how many valid answers
    // it was chosen from.
    Measurement measurement;
    int answers = 0;
    // In the order asked; when answered, the others asked, and the one that
    // answered when it kissed before the exchanges were done.
    std::vector<ServerResult> failures;
};

// Whether failure a tells the user more than b. From the least telling up:
// None, Skipped, Waiting, NameNotFound, NoAnswer, Invalid, Unsynchronised,
// RateLimited, Refused. The status line names the most telling failure of a
// query, and a server's most telling address is the one that counts.
bool MoreTelling(Failure a, Failure b);

// The status line for the user (UTF-8, Japanese).
std::string QueryingText();
std::string NoServerText();
// For an answer: the offset to the millisecond with the round trip and the
// uncertainty, or "already right" with the sub-second offset, or the offset
// beyond the corrections' reach in days and hours. For a failure: the most
// telling failure and its server.
std::string OutcomeText(const QueryOutcome& outcome);
// An offset to the nearest millisecond: "+1時間23分5.372秒", "-5分0.000秒",
// "+0.012秒".
std::string OffsetText(Ticks offset);

// The standing answer as the status line gives it at a moment: what the face
// adds to the PC's clock then, how far the true time may lie from it then
// (the answer's own bound grown by what the rate may have moved since), and
// when the last answer came, on the clock the face shows.
struct AnswerNow {
    std::string server;
    Ticks offset = 0;
    Ticks uncertainty = 0;
    int hour = 0;  // 0..23
    int minute = 0;
};
// "127.0.0.1 から +1時間23分5.372秒 (12:03 の応答, 誤差 ±3 ms)", or "already
// right" with the sub-second offset, or the offset beyond the corrections'
// reach in days and hours. The bound is rounded up to the millisecond.
std::string AnswerText(const AnswerNow& answer);

}  // namespace vesper::timesync
