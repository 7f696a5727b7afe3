// The time server client's packet rules: the request, which answers count,
// the era of a timestamp, offset and round trip, and the corrections and
// status line an answer gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timesync/Sntp.h"
#include "timesync/TimeSync.h"

namespace vesper::timesync {
namespace {

// 2026-12-16 12:00:00 UTC.
constexpr Ticks kNow = 134418960000000000LL;
constexpr std::uint64_t kNonce = 0x0123456789ABCDEFull;

void Put32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void Put64(std::vector<std::uint8_t>& p, std::size_t at, std::uint64_t v) {
    Put32(p, at, static_cast<std::uint32_t>(v >> 32));
    Put32(p, at + 4, static_cast<std::uint32_t>(v));
}

// A good answer to kNonce: the server 10 s ahead of kNow, synchronised.
std::vector<std::uint8_t> GoodAnswer() {
    std::vector<std::uint8_t> p(48, 0);
    p[0] = (0 << 6) | (4 << 3) | 4;
    p[1] = 2;
    Put32(p, 4, 0x00000800);  // root delay 1/32 s
    Put32(p, 8, 0x00000400);  // root dispersion 1/64 s
    Put64(p, 24, kNonce);
    Put64(p, 32, TicksToNtp(kNow + 10 * kTicksPerSecond));
    Put64(p, 40, TicksToNtp(kNow + 10 * kTicksPerSecond + kTicksPerMillisecond));
    return p;
}

TEST(SntpRequest, IsMode3Version4WithTheNonceAsTransmitTime) {
    const Packet p = BuildRequest(kNonce);
    EXPECT_EQ(p[0], 0x23);
    for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(p[i], 0) << i;
    const std::uint8_t nonce[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(p[40 + i], nonce[i]) << i;
}

TEST(SntpTimestamp, EpochConstantIs1900) {
    // 1970-01-01 is 2,208,988,800 s after the NTP epoch and 11,644,473,600 s
    // after the FILETIME one.
    EXPECT_EQ(kNtpEpoch + 2'208'988'800LL * kTicksPerSecond, 11'644'473'600LL * kTicksPerSecond);
}

struct EraCase {
    const char* what;
    std::uint32_t seconds;  // NTP seconds field
    Ticks near;             // system time
    std::int64_t expectEra;
};

TEST(SntpTimestamp, ReadInTheEraNearestTheSystemTime) {
    const Ticks era1Start = kNtpEpoch + (std::int64_t{1} << 32) * kTicksPerSecond;  // 2036-02-07 06:28:16
    const EraCase cases[] = {
        {"2026, era 0", 0xED000000u, kNow, 0},
        {"just before the wrap, seen from after it", 0xFFFFFFF0u, era1Start + 5 * kTicksPerSecond, 0},
        {"just after the wrap, seen from after it", 10u, era1Start + 5 * kTicksPerSecond, 1},
        {"just after the wrap, seen from before it", 10u, era1Start - 5 * kTicksPerSecond, 1},
        {"2026 seen from 2036", 0xED000000u, era1Start + 3600 * kTicksPerSecond, 0},
    };
    for (const EraCase& c : cases) {
        const Ticks t = NtpToTicks(std::uint64_t{c.seconds} << 32, c.near);
        const Ticks expect =
            kNtpEpoch + (static_cast<std::int64_t>(c.seconds) + (c.expectEra << 32)) * kTicksPerSecond;
        EXPECT_EQ(t, expect) << c.what;
    }
}

TEST(SntpTimestamp, FractionAndRoundTrip) {
    // Half a second in the fraction.
    EXPECT_EQ(NtpToTicks((std::uint64_t{1000} << 32) | 0x80000000u, kNtpEpoch) - kNtpEpoch,
              1000 * kTicksPerSecond + kTicksPerSecond / 2);
    for (Ticks t :
         {kNow, kNow + 1, kNow + 1234567, kNtpEpoch + (std::int64_t{1} << 32) * kTicksPerSecond + 99}) {
        EXPECT_LE(std::llabs(NtpToTicks(TicksToNtp(t), t) - t), 1) << t;
    }
}

struct AnswerCase {
    const char* what;
    void (*change)(std::vector<std::uint8_t>&);
    AnswerKind kind;
    const char* kiss = "";
};

TEST(SntpAnswer, OnlyAWellFormedSynchronisedEchoCounts) {
    const AnswerCase cases[] = {
        {"good", [](std::vector<std::uint8_t>&) {}, AnswerKind::Valid},
        {"version 3", [](std::vector<std::uint8_t>& p) { p[0] = (3 << 3) | 4; }, AnswerKind::Valid},
        {"leap 1 (a second to insert)", [](std::vector<std::uint8_t>& p) { p[0] |= 1 << 6; },
         AnswerKind::Valid},
        {"stratum 15", [](std::vector<std::uint8_t>& p) { p[1] = 15; }, AnswerKind::Valid},
        {"with a key id and digest", [](std::vector<std::uint8_t>& p) { p.resize(68, 0xAA); },
         AnswerKind::Valid},
        {"47 bytes", [](std::vector<std::uint8_t>& p) { p.resize(47); }, AnswerKind::Ignored},
        {"empty", [](std::vector<std::uint8_t>& p) { p.clear(); }, AnswerKind::Ignored},
        {"1000 bytes", [](std::vector<std::uint8_t>& p) { p.resize(1000, 0); }, AnswerKind::Ignored},
        {"not whole words", [](std::vector<std::uint8_t>& p) { p.resize(50, 0); }, AnswerKind::Ignored},
        {"another origin", [](std::vector<std::uint8_t>& p) { p[31] ^= 1; }, AnswerKind::Ignored},
        {"zero origin", [](std::vector<std::uint8_t>& p) { Put64(p, 24, 0); }, AnswerKind::Ignored},
        {"mode 3", [](std::vector<std::uint8_t>& p) { p[0] = (4 << 3) | 3; }, AnswerKind::Invalid},
        {"mode 5", [](std::vector<std::uint8_t>& p) { p[0] = (4 << 3) | 5; }, AnswerKind::Invalid},
        {"version 2", [](std::vector<std::uint8_t>& p) { p[0] = (2 << 3) | 4; }, AnswerKind::Invalid},
        {"version 5", [](std::vector<std::uint8_t>& p) { p[0] = (5 << 3) | 4; }, AnswerKind::Invalid},
        {"zero transmit", [](std::vector<std::uint8_t>& p) { Put64(p, 40, 0); }, AnswerKind::Invalid},
        {"leap 3", [](std::vector<std::uint8_t>& p) { p[0] |= 3 << 6; }, AnswerKind::Unsynchronised},
        {"stratum 16", [](std::vector<std::uint8_t>& p) { p[1] = 16; }, AnswerKind::Unsynchronised},
        {"stratum 255", [](std::vector<std::uint8_t>& p) { p[1] = 255; }, AnswerKind::Unsynchronised},
        {"root dispersion 1 s", [](std::vector<std::uint8_t>& p) { Put32(p, 4, 0), Put32(p, 8, 0x10000); },
         AnswerKind::Unsynchronised},
        {"root delay 2 s", [](std::vector<std::uint8_t>& p) { Put32(p, 4, 0x20000), Put32(p, 8, 0); },
         AnswerKind::Unsynchronised},
        {"root distance just under 1 s",
         [](std::vector<std::uint8_t>& p) { Put32(p, 4, 0x10000), Put32(p, 8, 0x7FFF); }, AnswerKind::Valid},
        {"kiss RATE",
         [](std::vector<std::uint8_t>& p) {
             p[0] = (3 << 6) | (4 << 3) | 4, p[1] = 0, Put32(p, 12, 0x52415445);
         },
         AnswerKind::Kiss, "RATE"},
        {"kiss DENY", [](std::vector<std::uint8_t>& p) { p[1] = 0, Put32(p, 12, 0x44454E59); },
         AnswerKind::Kiss, "DENY"},
        {"kiss RSTR", [](std::vector<std::uint8_t>& p) { p[1] = 0, Put32(p, 12, 0x52535452); },
         AnswerKind::Kiss, "RSTR"},
        {"kiss with another origin",
         [](std::vector<std::uint8_t>& p) { p[1] = 0, Put32(p, 12, 0x44454E59), p[24] ^= 0x80; },
         AnswerKind::Ignored},
    };
    for (const AnswerCase& c : cases) {
        std::vector<std::uint8_t> p = GoodAnswer();
        c.change(p);
        const Answer a = ParseAnswer(p, kNonce, kNow);
        EXPECT_EQ(a.kind, c.kind) << c.what;
        if (c.kind == AnswerKind::Kiss) {
            EXPECT_EQ(a.kissText, c.kiss) << c.what;
        }
    }
}

TEST(SntpAnswer, KissCodesAndTheirMeaning) {
    const struct {
        std::uint32_t code;
        KissCode kiss;
        const char* text;
    } cases[] = {{0x52415445, KissCode::Rate, "RATE"},
                 {0x44454E59, KissCode::Deny, "DENY"},
                 {0x52535452, KissCode::Rstr, "RSTR"},
                 {0x494E4954, KissCode::Other, "INIT"},
                 {0x00FF0A41, KissCode::Other, "A"}};  // unprintable bytes left out
    for (const auto& c : cases) {
        std::vector<std::uint8_t> p = GoodAnswer();
        p[1] = 0;
        Put32(p, 12, c.code);
        const Answer a = ParseAnswer(p, kNonce, kNow);
        EXPECT_EQ(a.kind, AnswerKind::Kiss);
        EXPECT_EQ(a.kiss, c.kiss) << c.text;
        EXPECT_EQ(a.kissText, c.text);
    }
}

TEST(SntpAnswer, GivesTheServerTimesInTheSystemsEra) {
    const Answer a = ParseAnswer(GoodAnswer(), kNonce, kNow);
    ASSERT_EQ(a.kind, AnswerKind::Valid);
    EXPECT_LE(std::llabs(a.receive - (kNow + 10 * kTicksPerSecond)), 1);
    EXPECT_LE(std::llabs(a.transmit - (kNow + 10 * kTicksPerSecond + kTicksPerMillisecond)), 1);
}

TEST(SntpAnswer, AfterTheEraWrapTenSecondsAheadIsTenSeconds) {
    const Ticks era1Start = kNtpEpoch + (std::int64_t{1} << 32) * kTicksPerSecond;
    const Ticks t1 = era1Start + 3600 * kTicksPerSecond;  // 2036-02-07 07:28:16
    std::vector<std::uint8_t> p = GoodAnswer();
    const std::uint64_t server = std::uint64_t{3600 + 10} << 32;  // era 1, seconds 3610
    Put64(p, 32, server);
    Put64(p, 40, server);
    const Answer a = ParseAnswer(p, kNonce, t1);
    ASSERT_EQ(a.kind, AnswerKind::Valid);
    const Measurement m = Measure(t1, a.receive, a.transmit, t1);
    EXPECT_EQ(m.offset, 10 * kTicksPerSecond);
    EXPECT_EQ(RoundToSeconds(m.offset), 10);
}

TEST(SntpMeasure, OffsetAndRoundTrip) {
    const Ticks ms = kTicksPerMillisecond;
    // Sent at 0, server received at 5,010 ms and answered at 5,012 ms on its
    // clock, back at 30 ms: 5 s ahead, 28 ms on the wire.
    Measurement m = Measure(kNow, kNow + 5010 * ms, kNow + 5012 * ms, kNow + 30 * ms);
    EXPECT_EQ(m.offset, 4996 * ms);
    EXPECT_EQ(m.roundTrip, 28 * ms);
    EXPECT_EQ(m.pcTime, kNow + 15 * ms);
    // Far behind: -3 hours.
    m = Measure(kNow, kNow - 3 * 3600 * kTicksPerSecond, kNow - 3 * 3600 * kTicksPerSecond, kNow);
    EXPECT_EQ(m.offset, -3 * 3600 * kTicksPerSecond);
    EXPECT_EQ(m.roundTrip, 0);
    // A server that claims to have taken longer than the whole exchange.
    m = Measure(kNow, kNow, kNow + 100 * ms, kNow + 10 * ms);
    EXPECT_EQ(m.roundTrip, 0);
}

TEST(TimeSyncCorrections, RoundAndSplitWithTheSignOfTheWhole) {
    const Ticks s = kTicksPerSecond;
    EXPECT_EQ(RoundToSeconds(s / 2 - 1), 0);
    EXPECT_EQ(RoundToSeconds(s / 2), 1);
    EXPECT_EQ(RoundToSeconds(-s / 2 + 1), 0);
    EXPECT_EQ(RoundToSeconds(-s / 2), -1);
    EXPECT_EQ(RoundToSeconds(5 * s + 4 * s / 10), 5);
    const struct {
        std::int64_t seconds;
        bool fits;
        Corrections c;
    } cases[] = {
        {0, true, {0, 0, 0}},         {10, true, {0, 0, 10}},           {-10, true, {0, 0, -10}},
        {4985, true, {1, 23, 5}},     {-4985, true, {-1, -23, -5}},     {-3600, true, {-1, 0, 0}},
        {215999, true, {59, 59, 59}}, {-215999, true, {-59, -59, -59}}, {216000, false, {}},
        {-216000, false, {}},         {86400LL * 400, false, {}},
    };
    for (const auto& c : cases) {
        const auto got = SplitSeconds(c.seconds);
        ASSERT_EQ(got.has_value(), c.fits) << c.seconds;
        if (!got) continue;
        EXPECT_EQ(got->hours, c.c.hours) << c.seconds;
        EXPECT_EQ(got->minutes, c.c.minutes) << c.seconds;
        EXPECT_EQ(got->seconds, c.c.seconds) << c.seconds;
    }
}

TEST(TimeSyncCorrections, OffsetSplitIntoFieldsAndTheSubSecondRest) {
    const Ticks s = kTicksPerSecond, ms = kTicksPerMillisecond;
    const struct {
        Ticks offset;
        bool fits;
        Corrections c;
        Ticks rest;
    } cases[] = {
        {4985 * s + 450 * ms, true, {1, 23, 5}, 450 * ms},
        {-(4985 * s + 450 * ms), true, {-1, -23, -5}, -450 * ms},
        {300 * ms, true, {0, 0, 0}, 300 * ms},
        {-300 * ms, true, {0, 0, 0}, -300 * ms},
        // Halves go away from zero, so the rest is the other half.
        {s / 2, true, {0, 0, 1}, -s / 2},
        {-s / 2, true, {0, 0, -1}, s / 2},
        {s / 2 - 1, true, {0, 0, 0}, s / 2 - 1},
        // 5.6 s: the nearest whole is 6, the face 0.4 s behind it.
        {5 * s + 600 * ms, true, {0, 0, 6}, -400 * ms},
        {0, true, {0, 0, 0}, 0},
        {215'999 * s + 499 * ms, true, {59, 59, 59}, 499 * ms},
        {-(215'999 * s + 499 * ms), true, {-59, -59, -59}, -499 * ms},
        // Beyond 59:59:59 (once rounded) nothing is set, not even the rest.
        {215'999 * s + s / 2, false, {}, 0},
        {-216'000 * s, false, {}, 0},
    };
    for (const auto& c : cases) {
        const auto got = SplitOffset(c.offset);
        ASSERT_EQ(got.has_value(), c.fits) << c.offset;
        if (!got) continue;
        EXPECT_EQ(got->corrections.hours, c.c.hours) << c.offset;
        EXPECT_EQ(got->corrections.minutes, c.c.minutes) << c.offset;
        EXPECT_EQ(got->corrections.seconds, c.c.seconds) << c.offset;
        EXPECT_EQ(got->rest, c.rest) << c.offset;
        // Nothing of the offset is lost.
        const Ticks whole =
            (got->corrections.hours * 3600LL + got->corrections.minutes * 60LL + got->corrections.seconds) *
            s;
        EXPECT_EQ(whole + got->rest, c.offset);
    }
}

TEST(SntpMeasure, UncertaintyIsHalfTheRoundTripPlusTheServersRootDistance) {
    const Ticks ms = kTicksPerMillisecond;
    // Root delay 1/32 s and dispersion 1/64 s: 15.625 + 15.625 ms.
    const std::vector<std::uint8_t> p = GoodAnswer();
    const Answer a = ParseAnswer(p, kNonce, kNow);
    ASSERT_EQ(a.kind, AnswerKind::Valid);
    EXPECT_EQ(a.rootDistance, 312'500);
    // Sent at kNow, back 21 ms later; the server held it 1 ms: 20 ms on the
    // wire (to a tick: NTP's fractions are binary).
    const Measurement m = Measure(a, kNow, kNow + 21 * ms);
    EXPECT_NEAR(m.roundTrip, 20 * ms, 1);
    EXPECT_EQ(m.rootDistance, 312'500);
    EXPECT_NEAR(Uncertainty(m), 10 * ms + 312'500, 1);
}

TEST(SntpMeasure, PcTimeIsTheMiddleOfTheExchangeOnThisComputersClock) {
    // Whatever the server says, the middle lies between T1 and T4 on our
    // clock; an odd tick rounds towards T1, also for a T4 before T1 (a PC
    // clock stepped back during the exchange).
    const Ticks ms = kTicksPerMillisecond;
    const struct {
        Ticks t1, t4, pcTime;
    } cases[] = {
        {kNow, kNow, kNow},
        {kNow, kNow + 30 * ms, kNow + 15 * ms},
        {kNow, kNow + 3, kNow + 1},
        {kNow, kNow - 3, kNow - 2},
        {kNow, kNow + 5 * kTicksPerSecond, kNow + 5 * kTicksPerSecond / 2},
    };
    for (const auto& c : cases) {
        // The server's times far from ours: they must not move the middle.
        const Ticks server = kNow - 3 * 3600 * kTicksPerSecond;
        EXPECT_EQ(Measure(c.t1, server, server + ms, c.t4).pcTime, c.pcTime) << (c.t4 - c.t1);
    }
    const Answer a = ParseAnswer(GoodAnswer(), kNonce, kNow);
    ASSERT_EQ(a.kind, AnswerKind::Valid);
    EXPECT_EQ(Measure(a, kNow, kNow + 21 * ms).pcTime, kNow + 21 * ms / 2);
}

TEST(TimeSyncStatus, OffsetsToTheMillisecond) {
    const Ticks s = kTicksPerSecond, ms = kTicksPerMillisecond;
    const struct {
        Ticks offset;
        const char* text;
    } cases[] = {
        {4985 * s + 372 * ms, "+1時間23分5.372秒"},
        {-(4985 * s + 450 * ms), "-1時間23分5.450秒"},
        {-300 * s, "-5分0.000秒"},
        {3600 * s, "+1時間0分0.000秒"},
        {12 * ms, "+0.012秒"},
        {-12 * ms - 4999, "-0.012秒"},
        {-12 * ms - 5000, "-0.013秒"},  // halves away from zero
        {999 * ms + 5000, "+1.000秒"},
        {-4999, "+0.000秒"},  // no "-0.000"
        {215'999 * s + 999 * ms, "+59時間59分59.999秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(OffsetText(c.offset), c.text) << c.offset;
}

TEST(TimeSyncServers, NamesAddressesBracketsAndPorts) {
    const struct {
        const char* text;
        std::vector<std::pair<std::string, int>> expect;
    } cases[] = {
        {"time.example.jp", {{"time.example.jp", 123}}},
        {"127.0.0.1:12345", {{"127.0.0.1", 12345}}},
        {"[::1]", {{"::1", 123}}},
        {"[::1]:40123", {{"::1", 40123}}},
        {"[fe80::1%eth0]:123", {{"fe80::1%eth0", 123}}},
        {"::1", {{"::1", 123}}},
        {"  a.example\t b.example:1  ", {{"a.example", 123}, {"b.example", 1}}},
        {"a:0 b:65536 c:-1 d: e:12x [::1 [::1]x [zz] [::1]:", {}},
        {"a/b a@b 127.0.0.1:65535", {{"127.0.0.1", 65535}}},
        {"", {}},
        {"1 2 3 4 5 6 7 8 9 10",
         {{"1", 123}, {"2", 123}, {"3", 123}, {"4", 123}, {"5", 123}, {"6", 123}, {"7", 123}, {"8", 123}}},
    };
    for (const auto& c : cases) {
        const auto got = ParseServerList(c.text);
        ASSERT_EQ(got.size(), c.expect.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].host, c.expect[i].first) << c.text;
            EXPECT_EQ(got[i].port, c.expect[i].second) << c.text;
        }
    }
    EXPECT_EQ(ParseServerList("[::1]:40123")[0].text, "[::1]:40123");
}

TEST(TimeSyncPolicy, SixtyFourSecondRuleRateBackOffAndDenial) {
    using V = ServerPolicy::Verdict;
    ServerPolicy p;
    EXPECT_EQ(p.MayAsk("a", 0, true).verdict, V::Ask);
    p.Asked("a", 1000);
    // Automatic queries wait 64 s; a press does not.
    EXPECT_EQ(p.MayAsk("a", 64'999, true).verdict, V::Waiting);
    EXPECT_EQ(p.MayAsk("a", 64'999, true).waitMs, 1);
    EXPECT_EQ(p.MayAsk("a", 65'000, true).verdict, V::Ask);
    EXPECT_EQ(p.MayAsk("a", 2000, false).verdict, V::Ask);
    EXPECT_EQ(p.MayAsk("b", 2000, true).verdict, V::Ask);
    // RATE: 64 s, then 128, then 256; for presses too.
    p.Kissed("a", KissCode::Rate, 10'000);
    EXPECT_EQ(p.MayAsk("a", 73'999, false).verdict, V::Waiting);
    EXPECT_EQ(p.MayAsk("a", 74'000, false).verdict, V::Ask);
    p.Kissed("a", KissCode::Rate, 74'000);
    EXPECT_EQ(p.MayAsk("a", 201'999, false).waitMs, 1);
    p.Kissed("a", KissCode::Rate, 202'000);
    EXPECT_EQ(p.MayAsk("a", 202'000, false).waitMs, 256'000);
    // DENY and RSTR: never again; other codes change nothing.
    p.Kissed("b", KissCode::Deny, 0);
    p.Kissed("c", KissCode::Rstr, 0);
    p.Kissed("d", KissCode::Other, 0);
    EXPECT_EQ(p.MayAsk("b", 1LL << 50, false).verdict, V::Denied);
    EXPECT_EQ(p.MayAsk("c", 1LL << 50, false).verdict, V::Denied);
    EXPECT_EQ(p.MayAsk("d", 0, false).verdict, V::Ask);
}

TEST(TimeSyncPolicy, RateBackOffStopsDoublingAtADay) {
    ServerPolicy p;
    for (int i = 0; i < 40; ++i) p.Kissed("a", KissCode::Rate, 0);
    EXPECT_EQ(p.MayAsk("a", 0, false).waitMs, ServerPolicy::kMaxBackOff);
}

TEST(TimeSyncStatus, TextsForAnswersAndFailures) {
    const Ticks s = kTicksPerSecond, ms = kTicksPerMillisecond;
    QueryOutcome ok;
    ok.answered = true;
    ok.server = "127.0.0.1";
    // Round trip 1.4 ms, root distance 0.2 ms: ±0.9 ms, shown as ±1 ms.
    ok.measurement = {4985 * s + 372 * ms, 14'000, 2'000};
    EXPECT_EQ(OutcomeText(ok), "127.0.0.1 から +1時間23分5.372秒 (往復 1 ms, 誤差 ±1 ms)");
    ok.server = "ntp.example.jp";
    ok.measurement = {-300 * s, 12 * ms + 4000, 3 * ms};
    EXPECT_EQ(OutcomeText(ok), "ntp.example.jp から -5分0.000秒 (往復 12 ms, 誤差 ±10 ms)");
    ok.measurement.offset = 10 * s;
    EXPECT_EQ(OutcomeText(ok), "ntp.example.jp から +10.000秒 (往復 12 ms, 誤差 ±10 ms)");
    ok.measurement = {12 * ms, 8 * ms, 3 * ms};
    EXPECT_EQ(OutcomeText(ok), "ntp.example.jp: 時刻は合っています (差 +0.012秒, 誤差 ±7 ms)");
    ok.measurement.offset = -s / 2 + 1;
    EXPECT_EQ(OutcomeText(ok), "ntp.example.jp: 時刻は合っています (差 -0.500秒, 誤差 ±7 ms)");
    // An exact error bound is not rounded up past itself.
    ok.measurement = {0, 0, 0};
    EXPECT_EQ(OutcomeText(ok), "ntp.example.jp: 時刻は合っています (差 +0.000秒, 誤差 ±0 ms)");
    ok.measurement.offset = (3 * 86400 + 4 * 3600 + 5) * s;
    EXPECT_EQ(OutcomeText(ok), "ntp.example.jp: ずれ +3日4時間 は補正できません");
    ok.measurement.offset = -216000 * s;
    EXPECT_EQ(OutcomeText(ok), "ntp.example.jp: ずれ -2日12時間 は補正できません");

    const struct {
        Failure failure;
        const char* kiss;
        const char* text;
    } cases[] = {
        {Failure::NameNotFound, "", "s: 名前が見つかりません"},
        {Failure::NoAnswer, "", "s: 応答がありません"},
        {Failure::Invalid, "", "s: 不正な応答でした"},
        {Failure::Unsynchronised, "", "s: 時刻が同期していません"},
        {Failure::Unsynchronised, "INIT", "s: 時刻が同期していません (INIT)"},
        {Failure::RateLimited, "RATE", "s: 問い合わせが多すぎると断られました (RATE)"},
        {Failure::Refused, "DENY", "s: 問い合わせを拒否されました (DENY)"},
        {Failure::Refused, "RSTR", "s: 問い合わせを拒否されました (RSTR)"},
        {Failure::Skipped, "", "s: 拒否されたので問い合わせません"},
    };
    for (const auto& c : cases) {
        QueryOutcome o;
        o.failures.push_back({"s", c.failure, c.kiss, 0});
        EXPECT_EQ(OutcomeText(o), c.text);
    }
    QueryOutcome wait;
    wait.failures.push_back({"s", Failure::Waiting, "", 59'001});
    EXPECT_EQ(OutcomeText(wait), "s: あと 60 秒待ってください");
    EXPECT_EQ(OutcomeText(QueryOutcome{}), "時刻サーバーが設定されていません");
}

TEST(TimeSyncStatus, TheMostTellingFailureIsShown) {
    QueryOutcome o;
    o.failures = {{"a", Failure::NameNotFound, "", 0},
                  {"b", Failure::NoAnswer, "", 0},
                  {"c", Failure::Refused, "DENY", 0},
                  {"d", Failure::Invalid, "", 0}};
    EXPECT_EQ(OutcomeText(o), "c: 問い合わせを拒否されました (DENY)");
    o.failures.erase(o.failures.begin() + 2);
    EXPECT_EQ(OutcomeText(o), "d: 不正な応答でした");
}

// The same order decides which of one server's addresses counts: an address
// that answered wrongly says more than one that stayed silent.
TEST(TimeSyncStatus, FailuresFromLeastToMostTelling) {
    const Failure order[] = {Failure::None,           Failure::Skipped,     Failure::Waiting,
                             Failure::NameNotFound,   Failure::NoAnswer,    Failure::Invalid,
                             Failure::Unsynchronised, Failure::RateLimited, Failure::Refused};
    for (std::size_t i = 0; i < std::size(order); ++i)
        for (std::size_t j = 0; j < std::size(order); ++j)
            EXPECT_EQ(MoreTelling(order[i], order[j]), i > j) << i << " against " << j;
}

}  // namespace
}  // namespace vesper::timesync
