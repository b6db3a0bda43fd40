// The units' hot paths: every unit of a full roster stepping along its route, and the contact
// query that the reaction step asks for every unit on every tick.
#include "foundation/Battlefield.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Units of both sides scattered over the battlefield from a fixed seed, each with the weapon
// range of arrival, so that few of them are in contact and the walks cover the whole roster.
void Populate(Battlefield& map, int count)
{
    std::mt19937_64 random(1863);
    std::uniform_real_distribution<double> latitude(BattleGround::LowerRightLatitude,
                                                    BattleGround::UpperLeftLatitude);
    std::uniform_real_distribution<double> longitude(BattleGround::UpperLeftLongitude,
                                                     BattleGround::LowerRightLongitude);
    for (int i = 0; i < count; ++i) {
        const int32_t side = i % 2 == 0 ? SideCode::Union : SideCode::Confederate;
        auto unit = std::make_shared<clsUnitObject>(&map, side, UnitType::Infantry, 2,
                                                    longitude(random), latitude(random));
        unit->SetMen(1500);
        unit->SetID(i + 1);
        unit->SetName("Brigade " + std::to_string(i + 1));
        unit->SetWeaponRange(0.4);
        unit->SetSpeedPercentage(1);
        unit->SetPosture(PostureCode::Defending);
        map.PushUnit(unit);
    }
}

// A long march north-east for every unit: a step of a tick at speed 1 (1.2 game seconds) never
// finishes it, and a unit that does is given its leg again.
void BM_LinearMoveFullRoster(benchmark::State& state)
{
    Battlefield map;
    Populate(map, static_cast<int>(state.range(0)));
    auto give = [&map](clsUnitObject& unit) {
        modGIS::Waypoint leg;
        leg.Origin = {unit.Latitude(), unit.Longitude()};
        leg.Destination = modGIS::CalculateEndpoint(leg.Origin, 45, 10);
        leg.TerrainFactor = 0.5;
        unit.PushWaypoint(leg);
    };
    for (int32_t i = 0; i <= map.UnitObjectCount(); ++i) {
        map.UnitObject(i)->SetPosture(PostureCode::Attacking);
        give(*map.UnitObject(i));
    }
    for (auto _ : state) {
        for (int32_t i = 0; i <= map.UnitObjectCount(); ++i) {
            clsUnitObject& unit = *map.UnitObject(i);
            if (!unit.LinearMove(0.02)) {
                give(unit);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinearMoveFullRoster)->Arg(200)->Unit(benchmark::kMicrosecond);

// One contact query for every unit of the roster, as the reaction step makes them.
void BM_ContactQuery(benchmark::State& state)
{
    Battlefield map;
    Populate(map, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int contacts = 0;
        for (int32_t i = 0; i <= map.UnitObjectCount(); ++i) {
            contacts += map.IsEnemyUnitInInfantryWeaponRange(map.UnitObject(i).get()) != nullptr;
        }
        benchmark::DoNotOptimize(contacts);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContactQuery)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
