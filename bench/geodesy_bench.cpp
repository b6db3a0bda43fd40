// The great-circle measures that every unit calls on every tick.
#include "foundation/modGIS.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CalculateDistance(benchmark::State& state)
{
    // Each pass moves the second latitude by 1e-9 degrees, so every call gets new arguments and
    // its result cannot be reused from the pass before.
    double lat2 = 39.86;
    for (auto _ : state) {
        benchmark::DoNotOptimize(modGIS::CalculateDistance(39.82, -77.23, lat2, -77.17, 1));
        lat2 += 1e-9;
    }
}
BENCHMARK(BM_CalculateDistance);

void BM_GetEarthMiddlePoint(benchmark::State& state)
{
    // The fraction creeps by 1e-9 a pass for the same reason.
    double fraction = 0.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(modGIS::GetEarthMiddlePoint(fraction, 39.82, -77.23, 39.86, -77.17));
        fraction += 1e-9;
    }
}
BENCHMARK(BM_GetEarthMiddlePoint);

} // namespace
