// The map frame's hot paths: the conversions the game thread runs for every moving unit, the
// terrain rating of a leg, and the making of the terrain from the topographic picture.
#include "foundation/BattleGround.h"
#include "foundation/clsMapObject.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <random>

namespace {

// Only the green channel varies, from a generator seeded with 7, so every run rates the same noisy
// ground.
QImage NoisyGround(int size)
{
    QImage picture(size, size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size; ++y) {
        // With Format_RGB32 each scan line holds one QRgb word per pixel, so it is written
        // directly.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] = qRgb(0, static_cast<int>(random() % 256), 0);
    }
    return picture;
}

void BM_Conversions(benchmark::State& state)
{
    BattleGround map;
    double longitude = -77.25;
    double latitude = 39.82;
    // Each pass goes to map coordinates, steps 0.001 in x and y and comes back, so the next pass
    // starts from the moved point.
    for (auto _ : state) {
        const double x = map.LongitudeAsX(longitude);
        const double y = map.LatitudeAsY(latitude);
        longitude = map.XAsLongitude(x + 0.001);
        latitude = map.YAsLatitude(y + 0.001);
        benchmark::DoNotOptimize(longitude);
        benchmark::DoNotOptimize(latitude);
    }
}
BENCHMARK(BM_Conversions);

void BM_MapObjectMove(benchmark::State& state)
{
    BattleGround map;
    QImage picture(20, 20, QImage::Format_ARGB32);
    clsMapObject object(&map, picture, picture, -77.25, 39.82);
    double longitude = -77.25;
    for (auto _ : state) {
        // A new longitude each pass, so the setter never sees the value it already holds.
        longitude += 1e-7;
        object.SetLongitude(longitude);
        object.SetLatitude(39.82);
        benchmark::DoNotOptimize(object.X());
    }
}
BENCHMARK(BM_MapObjectMove);

void BM_EvaluateWaypoint(benchmark::State& state)
{
    BattleGround map;
    map.SetTopographicPicture(NoisyGround(BattleGround::PictureSize));
    const auto surface = map.TerrainSurface();
    // The surface is taken once outside the loop, and the same leg is rated against it every pass.
    modGIS::Waypoint leg = map.CreateWaypoint(70, 100, 530, 420);
    for (auto _ : state) {
        map.EvaluateWaypoint(leg, surface);
        benchmark::DoNotOptimize(leg.TerrainFactor);
    }
}
BENCHMARK(BM_EvaluateWaypoint);

void BM_NewTerrain(benchmark::State& state)
{
    BattleGround map;
    const QImage ground = NoisyGround(BattleGround::PictureSize);
    for (auto _ : state) {
        // The same picture each pass, so only making the terrain from it is timed.
        map.SetTopographicPicture(ground);
        benchmark::DoNotOptimize(map.TerrainSurface());
    }
}
BENCHMARK(BM_NewTerrain)->Unit(benchmark::kMillisecond);

} // namespace
