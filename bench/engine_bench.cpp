// One tick of the battle (the movement phase and the combat phase, without the game thread's
// pauses) with the units packed into one fight, and with them spread over the whole field.
// The complexity lines at the end of each family say how the cost of a tick grows with the
// number of units.
#include "foundation/Battlefield.h"
#include "foundation/modGIS.h"
#include "platform/Random.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>
#include <string>

namespace {

// The middle of the field; the field is about five miles square.
constexpr modGIS::PolarCoordinate kCentre{39.822, -77.228};

std::shared_ptr<clsUnitObject> Place(Battlefield& map, int32_t side, int32_t type, int index,
                                     const modGIS::PolarCoordinate& at)
{
    auto unit = std::make_shared<clsUnitObject>(&map, side, type, 2, at.Longitude, at.Latitude);
    unit->SetCCC(0.6);
    unit->SetAggression(0.9);
    unit->SetName("Unit " + std::to_string(index));
    unit->SetMen(type == UnitType::Artillery ? 120 : 1500);
    unit->SetArtilleryPieces(type == UnitType::Artillery ? 6 : 0);
    unit->SetSupply(1);
    unit->SetFatigue(0.1);
    unit->SetOperability(0.9);
    unit->SetSpeedPercentage(1);
    unit->SetID(index + 1);
    unit->SetWeaponRange(0.4);
    unit->SetHeading(side == SideCode::Union ? 270 : 90);
    unit->SetPosture(type == UnitType::Artillery ? PostureCode::Hold : PostureCode::Defending);
    unit->SetROE(ROECode::WeaponsFree);
    unit->SetVisible(true);
    map.PushUnit(unit);
    return unit;
}

// Every fifth unit a battery, the rest infantry; the sides alternate.
int32_t TypeOf(int index) { return index % 5 == 4 ? UnitType::Artillery : UnitType::Infantry; }
int32_t SideOf(int index) { return index % 2 == 0 ? SideCode::Union : SideCode::Confederate; }

void PrepareField(Battlefield& map)
{
    QImage terrain(64, 64, QImage::Format_RGB32);
    terrain.fill(qRgb(0, 90, 0));
    map.Ground().SetTopographicPicture(terrain);
    map.SetRandomSource(std::make_shared<RandomSource>(20260701));
}

// n units within a quarter mile of the centre, the Union west of the Confederacy: one big fight
// whose situations have already formed.
void PackedFight(Battlefield& map, int n)
{
    PrepareField(map);
    RandomSource place(17);
    for (int i = 0; i < n; ++i) {
        const int32_t side = SideOf(i);
        const int32_t heading = side == SideCode::Union ? 270 : 90;
        const modGIS::PolarCoordinate line =
            modGIS::CalculateEndpoint(kCentre, heading, 0.02 + 0.1 * place.Uniform());
        Place(map, side, TypeOf(i), i, modGIS::CalculateEndpoint(line, 360, 0.25 * place.Uniform()));
    }
    map.Step1ReactTo();
}

// n units scattered over the field, a third of them marching somewhere.
void SpreadOut(Battlefield& map, int n)
{
    PrepareField(map);
    RandomSource place(29);
    for (int i = 0; i < n; ++i) {
        const modGIS::PolarCoordinate at{
            BattleGround::LowerRightLatitude +
                place.Uniform() * (BattleGround::UpperLeftLatitude - BattleGround::LowerRightLatitude),
            BattleGround::UpperLeftLongitude +
                place.Uniform() * (BattleGround::LowerRightLongitude - BattleGround::UpperLeftLongitude)};
        auto unit = Place(map, SideOf(i), TypeOf(i), i, at);
        if (i % 3 == 0 && TypeOf(i) != UnitType::Artillery) {
            modGIS::Waypoint leg;
            leg.Origin = at;
            leg.Destination = modGIS::CalculateEndpoint(at, place.Range(1, 360), 1.0);
            map.Ground().EvaluateWaypoint(leg, map.Ground().TerrainSurface());
            unit->PushWaypoint(leg);
            unit->SetPosture(PostureCode::Attacking);
        }
    }
}

// One released tick that runs both phases, at the top speed setting (1.2 game minutes).
void OneTick(Battlefield& map)
{
    constexpr double kLapse = 1.2;
    bool infantry = false;
    bool others = false;
    map.Step3MoveUnits(kLapse, infantry, others);
    map.Step1ReactTo();
    bool musketry = false;
    bool cannon = false;
    map.Step2ResolveCombat(kLapse, musketry, cannon);
    map.Step4AfterAction(kLapse);
}

template <void (*Setup)(Battlefield&, int)>
void TickBench(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<Battlefield>();
        Setup(*map, n);
        map->State().DrainGameMessages();
        map->State().DrainScreenRequests();
        state.ResumeTiming();
        OneTick(*map);
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_TickUnitsInContact(benchmark::State& state) { TickBench<PackedFight>(state); }
void BM_TickUnitsSpread(benchmark::State& state) { TickBench<SpreadOut>(state); }

} // namespace

BENCHMARK(BM_TickUnitsInContact)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_TickUnitsSpread)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
