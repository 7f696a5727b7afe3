// A simulated PC clock and time server for the drift model and the query
// schedule: a PC clock off by a rate (and stepped when told), a server whose
// clock is true, a path with a delay each way, jitter and loss, and the
// service's loop of queries (best of four exchanges each) over simulated
// hours. Everything is deterministic: the random numbers come from a seed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "timesync/DriftModel.h"
#include "timesync/QuerySchedule.h"
#include "timesync/Sntp.h"

namespace vesper::timesync::sim {

inline constexpr Ticks kMs = kTicksPerMillisecond;
inline constexpr Ticks kSecond = kTicksPerSecond;
// 2027-01-05 00:00:00 UTC: where every simulation's true time begins.
inline constexpr Ticks kStart = 134'435'808'000'000'000LL;

// splitmix64: the same numbers on every machine and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= x < 1
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

// The PC's clock against the true time: pc = start offset + true time *
// (1 + rate), plus a rate that wanders as a sine (a room or a laptop warming
// and cooling), plus the steps made so far.
struct PcClock {
    double rate = 0;                   // 500e-6: 500 ppm fast
    Ticks startOffset = 37 * kSecond;  // PC minus true at the start
    double wander = 0;                 // the sine's amplitude, as a rate
    Ticks wanderPeriod = 6 * 3600 * kSecond;
    Ticks stepped = 0;

    Ticks At(Ticks trueTime) const {
        const double since = static_cast<double>(trueTime - kStart);
        double drift = since * rate;
        if (wander != 0) {
            const double w = 2 * 3.14159265358979323846 / static_cast<double>(wanderPeriod);
            drift += wander / w * (1 - std::cos(w * since));
        }
        return trueTime + startOffset + stepped + static_cast<Ticks>(std::llround(drift));
    }
    // The true time when the PC's clock reads pc (the PC's clock only ever
    // moves forward between steps, so a few rounds of taking the error back
    // find it to the tick).
    Ticks TrueAt(Ticks pc) const {
        Ticks t = kStart + static_cast<Ticks>(std::llround(
                               static_cast<double>(pc - kStart - startOffset - stepped) / (1 + rate)));
        for (int i = 0; i < 4; ++i) t -= At(t) - pc;
        return t;
    }
    // Server minus PC when the PC's clock reads pc: what the model learns.
    Ticks TrueOffsetAt(Ticks pc) const { return TrueAt(pc) - pc; }
};

// The path to the server and back. Each direction takes its base delay plus
// a jitter drawn uniformly from 0..jitter (a queue adds, never removes).
struct Path {
    Ticks out = 10 * kMs;       // PC to server
    Ticks back = 10 * kMs;      // server to PC
    Ticks jitter = 0;           // each way
    double loss = 0;            // each way, 0..1
    Ticks serverHold = 50'000;  // between the server's receive and transmit (5 ms)
    Ticks rootDistance = 0;     // what the server says of its own error

    // The error every answer on this path shares, which no client can see:
    // half of how lopsided it is (jitter, in turn, averages out).
    Ticks Bias() const { return (out - back) / 2; }
    // The smallest error any client can have on this path.
    Ticks Limit() const { return std::abs(Bias()); }
};

// One exchange as a query's worker sees it.
struct Exchange {
    Sample sample;
    Ticks trueOffset = 0;  // at sample.pcTime
};

class Network {
public:
    Network(Path path, std::uint64_t seed) : path_(path), random_(seed) {}
    const Path& path() const { return path_; }

    // One request sent at true time `at`; none when the request or its
    // answer was lost. `done` is set to the true time the answer came or,
    // when lost, the time the worker gives up on it.
    std::optional<Exchange> Ask(const PcClock& pc, Ticks at, Ticks& done) {
        const bool lostOut = random_.Uniform() < path_.loss;
        const bool lostBack = random_.Uniform() < path_.loss;
        const Ticks out = path_.out + Jitter(), back = path_.back + Jitter();
        if (lostOut || lostBack) {
            done = at + kLostAfter;
            return std::nullopt;
        }
        const Ticks t1 = pc.At(at);
        const Ticks t2 = at + out, t3 = t2 + path_.serverHold;
        done = t3 + back;
        const Ticks t4 = pc.At(done);
        Measurement m = Measure(t1, t2, t3, t4);
        m.rootDistance = path_.rootDistance;
        Exchange e;
        e.sample = {m.pcTime, m.offset, m.roundTrip, Uncertainty(m)};
        e.trueOffset = pc.TrueOffsetAt(e.sample.pcTime);
        return e;
    }

    // A query: up to three exchanges, each after the previous answer or its
    // loss and at least kSpacing after the previous request (at 0, 2 and
    // 4 s), within the query's budget; the one with the smallest round trip.
    std::optional<Exchange> Query(const PcClock& pc, Ticks at, int& exchanges) {
        std::optional<Exchange> best;
        Ticks t = at;
        for (int i = 0; i < kExchanges && t - at < kBudget; ++i) {
            Ticks done = t;
            auto e = Ask(pc, t, done);
            ++exchanges;
            if (e && (!best || e->sample.roundTrip < best->sample.roundTrip)) best = e;
            t = std::max(done, t + kSpacing);
        }
        return best;
    }

    static constexpr int kExchanges = 3;
    static constexpr Ticks kBudget = 5 * kSecond;
    static constexpr Ticks kSpacing = 2 * kSecond;
    static constexpr Ticks kLostAfter = 1500 * kMs;

private:
    Ticks Jitter() {
        return static_cast<Ticks>(std::llround(random_.Uniform() * static_cast<double>(path_.jitter)));
    }

    Path path_;
    Random random_;
};

// A simulated run of the time service: the schedule says when to ask, the
// model takes each answer, and between answers the shown time (the PC's
// time plus the model's offset) is compared with the true time.
struct Run {
    PcClock pc;
    Path path;
    std::uint64_t seed = 1;
    Ticks length = 3600 * kSecond;
    // The server answers nothing from..until (true time since the start).
    struct Silence {
        Ticks from = 0, until = 0;
    };
    std::vector<Silence> silences;
    // The PC's clock jumps by `by` at `at` (since the start), unnoticed by
    // the service.
    struct Step {
        Ticks at = 0, by = 0;
    };
    std::vector<Step> steps;
    // How often the shown time is looked at between queries.
    Ticks lookEvery = 1 * kSecond;
};

struct Look {
    Ticks since = 0;        // true time since the start
    Ticks error = 0;        // shown minus true
    Ticks uncertainty = 0;  // the model's ± then
    bool rateKnown = false;
    std::size_t answers = 0;  // answers in the model's fit
    bool stepUnseen = false;  // the PC's clock was stepped since the last answer
};

struct Result {
    std::vector<Look> looks;  // from the first answer on
    std::vector<DriftModel::Added> added;
    std::vector<Ticks> queryTimes;  // true time since the start of each query
    int queries = 0, answered = 0, exchanges = 0;
};

inline Result Simulate(const Run& run, const std::function<void(const Look&)>& eachLook = {}) {
    Result r;
    PcClock pc = run.pc;
    Network net(run.path, run.seed);
    DriftModel model;
    QuerySchedule schedule;
    std::size_t nextStep = 0;
    bool stepUnseen = false;
    const auto step = [&](Ticks until) {
        for (; nextStep < run.steps.size() && run.steps[nextStep].at <= until; ++nextStep) {
            pc.stepped += run.steps[nextStep].by;
            stepUnseen = true;
        }
    };
    const auto ms = [](Ticks since) { return since / kMs; };
    schedule.Restart(0);
    Ticks lookAt = 0;
    while (true) {
        const Ticks due = *schedule.DueAt() * kMs;
        if (due >= run.length) break;
        // The shown time until the query is due.
        for (; lookAt < due; lookAt += run.lookEvery) {
            step(lookAt);
            if (model.Empty()) continue;
            const Ticks pcNow = pc.At(kStart + lookAt);
            Look l{lookAt,
                   pcNow + model.OffsetAt(pcNow) - (kStart + lookAt),
                   model.UncertaintyAt(pcNow),
                   model.RateKnown(),
                   model.Count(),
                   stepUnseen};
            r.looks.push_back(l);
            if (eachLook) eachLook(l);
        }
        step(due);
        ++r.queries;
        r.queryTimes.push_back(due);
        const bool silent = std::any_of(run.silences.begin(), run.silences.end(), [&](const Run::Silence& s) {
            return due >= s.from && due < s.until;
        });
        std::optional<Exchange> e;
        if (silent)
            r.exchanges += Network::kExchanges;
        else
            e = net.Query(pc, kStart + due, r.exchanges);
        if (!e) {
            schedule.Failed(ms(due));
            continue;
        }
        ++r.answered;
        stepUnseen = false;
        const DriftModel::Added added = model.Add(e->sample);
        r.added.push_back(added);
        schedule.Answered(ms(due), model.RateKnown(), added == DriftModel::Added::Fitted);
    }
    return r;
}

// The n-th smallest of the magnitudes, as a fraction 0..1 of them.
inline Ticks Quantile(std::vector<Ticks> v, double q) {
    if (v.empty()) return 0;
    for (Ticks& x : v) x = std::abs(x);
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i];
}

}  // namespace vesper::timesync::sim
