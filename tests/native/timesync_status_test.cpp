// The status line of a standing answer: the offset as of now, when the
// answer came and the bound as of now, in the design's exact words.
#include <gtest/gtest.h>

#include "timesync/TimeSync.h"

namespace vesper::timesync {
namespace {

TEST(TimeSyncAnswerText, TheOffsetTheAnswersTimeAndTheBoundAsOfNow) {
    const Ticks s = kTicksPerSecond, ms = kTicksPerMillisecond;
    const struct {
        AnswerNow answer;
        const char* text;
    } cases[] = {
        {{"127.0.0.1", 4985 * s + 372 * ms, 3 * ms, 12, 3}, "127.0.0.1 から +1時間23分5.372秒 (12:03 の応答, 誤差 ±3 ms)"},
        // A bound is rounded up: "±0 ms" would claim more than is known.
        {{"ntp.example.jp", -300 * s, 2 * ms + 1, 0, 0}, "ntp.example.jp から -5分0.000秒 (0:00 の応答, 誤差 ±3 ms)"},
        {{"[::1]:123", 10 * s, 0, 23, 59}, "[::1]:123 から +10.000秒 (23:59 の応答, 誤差 ±0 ms)"},
        // Aged 6 hours at 15 ppm: 324 ms on top of the answer's own 2 ms.
        {{"a", 12 * ms, 326 * ms, 9, 5}, "a: 時刻は合っています (差 +0.012秒, 9:05 の応答, 誤差 ±326 ms)"},
        {{"a", -s / 2 + 1, 7 * ms, 9, 50}, "a: 時刻は合っています (差 -0.500秒, 9:50 の応答, 誤差 ±7 ms)"},
        {{"a", (3 * 86400 + 4 * 3600 + 5) * s, ms, 1, 2}, "a: ずれ +3日4時間 は補正できません"},
        {{"a", -216000 * s, ms, 1, 2}, "a: ずれ -2日12時間 は補正できません"},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerText(c.answer), c.text);
}

}  // namespace
}  // namespace vesper::timesync
