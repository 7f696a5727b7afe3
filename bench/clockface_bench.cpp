// Cost of the per-frame geometry: 60 ticks and four hand ends.
#include <benchmark/benchmark.h>

#include "clockface/DialGeometry.h"

namespace {

void BM_ComputeDialGeometry(benchmark::State& state) {
    vesper::CorrectedTime t{10, 10, 10};
    int tenths = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vesper::ComputeDialGeometry(t, tenths, {51, 51}));
        // Tenths and seconds advance together, so the inputs change on every pass and repeat after
        // 60; the second wraps from 59 to 0 without carrying into the minute.
        tenths = (tenths + 1) % 10;
        t.Second = (t.Second + 1) % 60;
    }
}
BENCHMARK(BM_ComputeDialGeometry);

void BM_DialPoint(benchmark::State& state) {
    double angle = 0.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vesper::DialPoint(angle, 43, {51, 51}));
        // The angle keeps growing unwrapped, so no two neighbouring passes ask for the same point.
        angle += 0.001;
    }
}
BENCHMARK(BM_DialPoint);

}  // namespace
