// When the clock asks its time server by itself, on a monotonic clock in
// milliseconds: 64 s apart until the PC clock's rate is known, then twice as
// long after each answer that agrees with what was learnt, up to 1024 s; a
// failed query again after 64 s, doubling up to 1024 s; nothing at all while
// the box is unticked. The per-server rules (ServerPolicy) may push a query
// later. Portable; the service runs one timer on DueAt and nothing else.
#pragma once

#include <cstdint>
#include <optional>

namespace vesper::timesync {

class QuerySchedule {
public:
    static constexpr std::int64_t kMinIntervalMs = 64'000;
    static constexpr std::int64_t kMaxIntervalMs = 1'024'000;

    // Start afresh with a query due now: the box ticked, the program started,
    // a resume, a change of the PC's time, the network back.
    void Restart(std::int64_t now);
    // The box unticked: nothing is ever due until the next Restart, and
    // answers or failures of a query asked by hand change nothing.
    void Stop();
    // A query answered. `rateKnown`: the model knows the PC clock's rate;
    // `agreed`: the answer fitted what the model had learnt (not an outlier,
    // not a restart of the model). Both: the interval doubles; else it goes
    // back to 64 s.
    void Answered(std::int64_t now, bool rateKnown, bool agreed);
    // A query with no answer from any server: retried after 64 s, then
    // twice as long after each further failure, up to 1024 s.
    void Failed(std::int64_t now);
    // The per-server rules said wait: the query is due again after waitMs,
    // the intervals unchanged.
    void Deferred(std::int64_t now, std::int64_t waitMs);

    // When the next query is due (now or earlier: at once); none while stopped.
    std::optional<std::int64_t> DueAt() const;
    bool Running() const { return running_; }
    // The interval the next answer starts from.
    std::int64_t IntervalMs() const { return interval_; }

private:
    bool running_ = false;
    std::int64_t due_ = 0;
    std::int64_t interval_ = kMinIntervalMs;
    std::int64_t retry_ = kMinIntervalMs;
};

}  // namespace vesper::timesync
