// Artillery fire: gun by gun, apart from the fire fights of the situations. A ready gun fires
// at its aim point and hits whatever stands there, friend or foe: shell spreads one random
// figure over everything under the point, canister gives each enemy a figure of its own.
#include "foundation/Battlefield.h"

#include "engine/EngineText.h"
#include "foundation/clsMapRectangle.h"
#include "foundation/modGIS.h"
#include "foundation/modLog.h"
#include "platform/Random.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <algorithm>
#include <exception>

namespace {

// Guns re-aim at an enemy up to this far away, in miles.
constexpr double kReAimRange = 1.0;

} // namespace

std::vector<std::shared_ptr<clsUnitObject>> Battlefield::ArtilleryRange(int32_t x, int32_t y) const
{
    std::vector<std::shared_ptr<clsUnitObject>> targets;
    for (int32_t i = UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject> unit = UnitObject(i);
        if (unit == nullptr) {
            continue;
        }
        const clsMapRectangle square(unit->Left(), unit->Top(), unit->Width());
        if (square.Contains(x, y)) {
            targets.push_back(unit);
        }
    }
    return targets;
}

void Battlefield::SetRandomSource(std::shared_ptr<RandomSource> source)
{
    State().SetRandomSource(std::move(source));
}

std::shared_ptr<RandomSource> Battlefield::Random() const
{
    return State().Random();
}

bool Battlefield::ArtilleryAttrition(clsUnitObject& gun, double dt)
{
    if (gun.Type() != UnitType::Artillery) {
        return false;
    }
    bool fired = false;
    const std::string& name = gun.Name();
    try {
        const double seconds = dt * 60.0;
        gun.ArtilleryPrepareToFireAtClosestOpFor();
        if (!gun.ArtilleryReadyToShoot(seconds)) {
            return false;
        }
        gun.ArtilleryFaceAimPoint();
        gun.ArtilleryFireRound();
        fired = true;

        const modGIS::PolarCoordinate aim = gun.AimPoint();
        const std::vector<std::shared_ptr<clsUnitObject>> targets =
            ArtilleryRange(ToInt32(m_ground.LongitudeAsX(aim.Longitude)), ToInt32(m_ground.LatitudeAsY(aim.Latitude)));
        if (targets.empty()) {
            return true; // nothing there: the gun stays loaded and fires again next step
        }

        // The shell figure is drawn once per shot, canister or not, and shared by the targets.
        // A target beyond a mile takes nothing rather than a negative figure.
        const double guns = gun.ArtilleryPieces();
        const std::shared_ptr<RandomSource> source = Random();
        RandomSource& random = *source;
        const double r1 = random.Uniform();
        const double r2 = random.Uniform();
        const double distance = CalculateRange(&gun, targets.front().get());
        const double shellHits = std::max(0.0, guns * (r1 / 3.0) * (1.0 - distance / 1.0) * r2);
        const double shellHitsEach = shellHits / std::max(1.0, static_cast<double>(targets.size()));

        bool enemyHit = false;
        for (const std::shared_ptr<clsUnitObject>& target : targets) {
            const bool friendly = modUnitObject::IsFriend(gun, *target);
            switch (gun.ShellType()) {
            case ShellKind::Shell:
                modLog::Log(name + " fires shells on " + target->Name());
                target->SetAttrition(shellHitsEach);
                target->SetFatigue(0.001 * dt);
                modLog::Log(target->Name() + " " + EngineText::WholeMen(shellHitsEach) +
                            " killed, wounded, missing.");
                if (friendly) {
                    State().PushGameMessage("Sir, " + name + " friendly fire on " +
                                            target->Name() + "!");
                } else {
                    enemyHit = true;
                }
                break;
            case ShellKind::Canister:
                if (friendly) {
                    break; // canister is held off friends
                }
                {
                    modLog::Log(name + " fires cannister at " + target->Name());
                    const double hits = gun.ArtilleryPieces() * (random.Uniform() / 2.0);
                    target->SetAttrition(hits);
                    target->SetFatigue(0.001 * dt);
                    modLog::Log(target->Name() + " " + EngineText::WholeMen(hits) +
                                " killed, wounded, missing.");
                    enemyHit = true;
                }
                break;
            default:
                modLog::Log("Shell type unidentified.");
                break;
            }
            YieldToScheduler();
        }

        if (!enemyHit) {
            modLog::Log(name + " adjusting aimpoint.");
            const std::shared_ptr<clsUnitObject> enemy = gun.FindClosestOpfor();
            const bool inReach =
                enemy != nullptr &&
                modGIS::CalculateDistance(gun.Latitude(), gun.Longitude(), enemy->Latitude(),
                                          enemy->Longitude(), 1) <= kReAimRange;
            if (inReach) {
                modLog::Log(name + " adjusted aimpoint at " + enemy->Name());
                modGIS::PolarCoordinate point;
                point.Latitude = enemy->Latitude();
                point.Longitude = enemy->Longitude();
                gun.SetAimPoint(point);
                gun.SetAimPointSet(true);
            } else {
                // Nobody within reach, or no enemy left at all: hold fire.
                modLog::Log(name + " has no opfor in range!");
                gun.SetAimPointSet(false);
                gun.SetROE(ROECode::WeaponsTight);
            }
        }

        gun.ArtillerySecondsInitialize();
        State().StartGunsmokeThread(gun.X(), gun.Y());
        const modGIS::PolarCoordinate burst = gun.AimPoint();
        State().StartExplosionThread(ToInt32(m_ground.LongitudeAsX(burst.Longitude)),
                                     ToInt32(m_ground.LatitudeAsY(burst.Latitude)));
        gun.SetFatigue(0.0025 * dt);

        if (gun.ShouldRetreat()) {
            State().PushGameMessage("Sir, " + name + " is exhausted, cease fire.");
            gun.SetPosture(PostureCode::Hold);
            gun.SetROE(ROECode::WeaponsTight);
        }

        // Those under the burst that break fall back; the dead stay where they fell.
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            clsUnitObject& target = **it;
            if (!target.IsDead() && target.ShouldRetreat()) {
                modLog::Log(target.Name() + " should retreat.");
                if (target.CanRetreat()) {
                    State().PushGameMessage("Sir, " + target.Name() +
                                            " is shattered, retreating.");
                    target.SetROE(ROECode::WeaponsTight);
                    target.Retreat();
                }
            }
            YieldToScheduler();
        }
        return true;
    } catch (const std::exception& e) {
        modLog::Log(name + " fire failed: " + e.what());
    }
    return fired;
}
