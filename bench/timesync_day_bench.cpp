// A simulated day of the time service per case: a PC clock off by a rate, a
// path with delay, jitter, asymmetry and loss, a server that falls silent;
// the schedule asks (best of four exchanges per query), the model learns,
// and the shown time (the PC's plus the model's offset) is compared with
// the true time every second. Prints the true error's median, p99 and
// maximum against the path's limit (half its asymmetry: no client can know
// it), the queries and exchanges per day, and how often the ± shown failed
// to cover the true error.
#include <cstdio>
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

}  // namespace

int main() {
    std::printf(
        "| case | limit | median | p99 | max | max from the 2nd answer | ± missed | queries/day | "
        "exchanges/day |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const Case& c : Cases()) {
        const Result r = Simulate(c.run);
        std::vector<Ticks> errors, later;
        int missed = 0;
        for (const Look& l : r.looks) {
            errors.push_back(l.error);
            if (l.answers >= 2) later.push_back(l.error);
            if (l.answers >= 2 && std::abs(l.error) > l.uncertainty) ++missed;
        }
        const double perDay = 86400.0 * kSecond / static_cast<double>(c.run.length);
        std::printf("| %s | %.1f ms | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %d | %.0f | %.0f |\n",
                    c.name.c_str(), Ms(c.run.path.Limit()), Ms(Quantile(errors, 0.5)),
                    Ms(Quantile(errors, 0.99)), Ms(Quantile(errors, 1.0)), Ms(Quantile(later, 1.0)), missed,
                    r.queries * perDay, r.exchanges * perDay);
    }
    return 0;
}
