// A simulated day of the time service per case: a PC clock off by a rate, a
// path with delay, jitter, asymmetry and loss, a server that falls silent;
// the schedule asks (best of up to three exchanges, 2 s apart, per query),
// the model learns, and the shown time (the PC's plus the model's offset)
// is compared with the true time every second, over four days of random
// numbers (or as many as the first argument says). Prints the true error's
// median, p99 and maximum against the path's limit (half its asymmetry: no
// client can know it), how far beyond that limit the shown time ever was
// once a second answer came (the goal: 10 ms), how often the ± shown failed
// to cover the true error from then on, and the queries and exchanges per
// day.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/timesync_clock_sim.h"

namespace {

using namespace vesper::timesync;
using namespace vesper::timesync::sim;

struct Case {
    std::string name;
    Run run;
};

Path Loopback() {
    return {500, 500, 500, 0, 100, 0};
}
Path Internet() {
    return {10 * kMs, 10 * kMs, 4 * kMs, 0, 1000, 5000};
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const Ticks day = 86400 * kSecond;
    for (double ppm : {0.0, 50.0, -50.0, 500.0, -500.0}) {
        Run r;
        r.pc.rate = ppm * 1e-6;
        r.length = day;
        r.path = Internet();
        char name[64];
        std::snprintf(name, sizeof name, "%+.0f ppm, 10 ms ± 4 ms", ppm);
        cases.push_back({name, r});
    }
    {
        Run r;
        r.pc.rate = 500e-6;
        r.length = day;
        r.path = Loopback();
        cases.push_back({"+500 ppm, loopback", r});
    }
    {
        Run r;
        r.pc.rate = -500e-6;
        r.length = day;
        r.path = {10 * kMs, 30 * kMs, 5 * kMs, 0, 1000, 5000};
        cases.push_back({"-500 ppm, 10/30 ms asymmetric ± 5 ms", r});
    }
    {
        Run r;
        r.pc.rate = 500e-6;
        r.length = day;
        r.path = {150 * kMs, 150 * kMs, 30 * kMs, 0, 1000, 5000};
        cases.push_back({"+500 ppm, 150 ms ± 30 ms", r});
    }
    {
        Run r;
        r.pc.rate = -500e-6;
        r.length = day;
        r.path = {10 * kMs, 120 * kMs, 30 * kMs, 0, 1000, 5000};
        cases.push_back({"-500 ppm, 10/120 ms asymmetric ± 30 ms", r});
    }
    {
        Run r;
        r.pc.rate = 50e-6;
        r.pc.wander = 5e-6;
        r.length = day;
        r.path = Internet();
        cases.push_back({"+50 ppm wandering ±5 ppm every 6 h, 10 ms ± 4 ms", r});
    }
    {
        Run r;
        r.pc.rate = 50e-6;
        r.pc.wander = 2e-6;
        r.pc.wanderPeriod = 3600 * kSecond;
        r.length = day;
        r.path = Internet();
        cases.push_back({"+50 ppm wandering ±2 ppm every hour, 10 ms ± 4 ms", r});
    }
    {
        Run r;
        r.pc.rate = 50e-6;
        r.pc.wander = 10e-6;
        r.pc.wanderPeriod = 86400 * kSecond;
        r.length = day;
        r.path = Internet();
        cases.push_back({"+50 ppm wandering ±10 ppm over the day, 10 ms ± 4 ms", r});
    }
    {
        Run r;
        r.pc.rate = 50e-6;
        r.length = day;
        r.path = Internet();
        r.steps = {{6 * 3600 * kSecond, 300 * kMs}, {12 * 3600 * kSecond, -2 * kSecond}};
        cases.push_back({"+50 ppm, PC stepped +0.3 s at 6 h, -2 s at 12 h", r});
    }
    {
        Run r;
        r.pc.rate = 50e-6;
        r.length = day;
        r.path = Internet();
        r.path.loss = 0.2;
        cases.push_back({"+50 ppm, 20 % loss each way", r});
    }
    {
        Run r;
        r.pc.rate = 500e-6;
        r.length = day;
        r.path = Internet();
        r.silences = {{5 * 60 * kSecond, day}};
        cases.push_back({"+500 ppm, silent after 5 min", r});
    }
    {
        Run r;
        r.pc.rate = 50e-6;
        r.length = day;
        r.path = Internet();
        r.silences = {{2 * 3600 * kSecond, 8 * 3600 * kSecond}};
        cases.push_back({"+50 ppm, silent 2 h..8 h", r});
    }
    return cases;
}

double Ms(Ticks t) {
    return static_cast<double>(t) / kMs;
}

// The clock as it was before it learnt a rate: one exchange at the start
// and every six hours, the face the PC's time plus the last answer's offset.
std::vector<Ticks> Before(const Run& run) {
    PcClock pc = run.pc;
    Network net(run.path, run.seed);
    std::vector<Ticks> errors;
    std::size_t nextStep = 0;
    bool answered = false;
    Ticks offset = 0;
    for (Ticks since = 0; since < run.length; since += run.lookEvery) {
        for (; nextStep < run.steps.size() && run.steps[nextStep].at <= since; ++nextStep)
            pc.stepped += run.steps[nextStep].by;
        if (since % (6 * 3600 * kSecond) == 0) {
            const bool silent =
                std::any_of(run.silences.begin(), run.silences.end(),
                            [&](const Run::Silence& s) { return since >= s.from && since < s.until; });
            Ticks done = 0;
            if (const auto e = silent ? std::nullopt : net.Ask(pc, kStart + since, done)) {
                offset = e->sample.offset;
                answered = true;
            }
        }
        if (answered) errors.push_back(pc.At(kStart + since) + offset - (kStart + since));
    }
    return errors;
}

}  // namespace

int main(int argc, char** argv) {
    // Each case runs on this many days of its own random numbers; the
    // figures are over all of them, the counts per day.
    const int days = argc > 1 ? std::atoi(argv[1]) : 4;
    std::printf(
        "| case | limit | median | p99 | max | beyond the limit from the 2nd answer: p99 | max | ± missed | "
        "queries/day | exchanges/day |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Case& c : Cases()) {
        std::vector<Ticks> errors, beyond;
        int missed = 0, queries = 0, exchanges = 0;
        for (int d = 0; d < days; ++d) {
            Run run = c.run;
            run.seed = static_cast<std::uint64_t>(d + 1);
            const Result r = Simulate(run);
            for (const Look& l : r.looks) {
                errors.push_back(l.error);
                if (l.answers < 2 || l.stepUnseen) continue;
                beyond.push_back(l.error - c.run.path.Bias());
                if (std::abs(l.error) > l.uncertainty) ++missed;
            }
            queries += r.queries;
            exchanges += r.exchanges;
        }
        const double perDay = 86400.0 * kSecond / static_cast<double>(c.run.length) / days;
        std::printf("| %s | %.1f ms | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %d | %.0f | %.0f |\n",
                    c.name.c_str(), Ms(c.run.path.Limit()), Ms(Quantile(errors, 0.5)),
                    Ms(Quantile(errors, 0.99)), Ms(Quantile(errors, 1.0)), Ms(Quantile(beyond, 0.99)),
                    Ms(Quantile(beyond, 1.0)), missed, queries * perDay, exchanges * perDay);
    }
    std::printf(
        "\nBefore (one exchange at the start and every six hours, its offset only, no rate):\n\n"
        "| case | median | p99 | max |\n|---|---|---|---|\n");
    for (const Case& c : Cases()) {
        std::vector<Ticks> errors;
        for (int d = 0; d < days; ++d) {
            Run run = c.run;
            run.seed = static_cast<std::uint64_t>(d + 1);
            const std::vector<Ticks> e = Before(run);
            errors.insert(errors.end(), e.begin(), e.end());
        }
        std::printf("| %s | %.2f ms | %.2f ms | %.2f ms |\n", c.name.c_str(), Ms(Quantile(errors, 0.5)),
                    Ms(Quantile(errors, 0.99)), Ms(Quantile(errors, 1.0)));
    }
    return 0;
}
