// The fire fight inside a combat situation: every member is rated by six factors, each side's
// men give square-root force ratios, and every member then takes its side's casualty fraction
// and a fatigue that grows with the enemy's ratio. No dice: the outcome follows from the
// members' state alone.
#include "engine/clsSituation.h"

#include "engine/CombatFactors.h"
#include "engine/EngineText.h"
#include "foundation/Battlefield.h"
#include "foundation/modGIS.h"
#include "foundation/modLog.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <algorithm>
#include <exception>

namespace {

// A fire fight is resolved once this many game seconds have accrued.
constexpr double kSecondsBetweenVolleys = 20.0;

// What one side brings to the fight: its members, its men and the sums of its members' factors.
struct SideTally {
    int32_t members = 0;
    int64_t men = 0;
    double strength = 0;
    double flank = 0;
    double posture = 0;
    double command = 0;
    double cavalryArtillery = 0;
    double terrain = 0;

    // The mean of the six factor averages, summed in this order.
    double Average() const
    {
        const double n = std::max(1, members);
        return (strength / n + posture / n + terrain / n + flank / n + command / n +
                cavalryArtillery / n) /
               6.0;
    }
};

} // namespace

bool clsSituation::Resolve(double dt)
{
    bool result = false;
    const std::string number = std::to_string(m_nSituationNumber);
    try {
        if (m_clsUnitObjects.empty()) {
            modLog::Log([&] { return "Situation #" + number + " has no units!"; });
            return false;
        }
        if (!HasCombatants()) {
            modLog::Log([&] { return "Situation #" + number + " has no combatants!"; });
            return false;
        }
        const double seconds = dt * 60.0;
        m_dblSeconds += seconds;
        m_dblSecondsSinceLastFire += seconds;
        if (m_dblSecondsSinceLastFire < kSecondsBetweenVolleys) {
            modLog::Log([&] { return "Situation " + number + " accruing time."; });
            return false;
        }
        // Seconds beyond the volley are dropped; the volley itself weighs this call's lapse.
        m_dblSecondsSinceLastFire = 0;

        // The members as they stand now; nothing below adds or removes one.
        const std::vector<std::shared_ptr<clsUnitObject>> members = m_clsUnitObjects;
        const clsUnitObject& reference = *members.front();
        std::vector<bool> onFriendSide;
        onFriendSide.reserve(members.size());
        SideTally friends;
        SideTally opfor;

        // Rating.
        for (const std::shared_ptr<clsUnitObject>& m : members) {
            const bool isFriend = modUnitObject::IsFriend(reference, *m);
            onFriendSide.push_back(isFriend);
            SideTally& side = isFriend ? friends : opfor;
            const std::string& name = m->Name();

            side.members += 1;
            if (m->Supply() != 0) {
                side.men += m->Present();
            } else {
                m_MapCanvas->State().PushGameMessage("Sir, " + name + " is out of ammo!");
                side.men += 1;
            }
            m->InfantryCavalryFireRound();
            side.strength += m->CombatStrength();

            if (const std::shared_ptr<clsUnitObject> flanker = IsFlanked(*m)) {
                side.flank += 0.6;
                m->SetSupply(0.6);
                m_MapCanvas->State().PushGameMessage("Sir, " + name + " is being flanked by " +
                                                     flanker->Name() + "!");
            } else {
                side.flank += 1.0;
            }

            if (m->IsDefensive()) {
                modLog::Log([&] { return name + " is in defensive position."; });
                side.posture += 1.1;
            } else if (m->IsOffensive()) {
                modLog::Log([&] {
                    return name + (isFriend ? " is in offensive position."
                                            : " is offensive position.");
                });
                side.posture += 0.9;
            } else {
                modLog::Log([&] { return name + " is in neutral position."; });
                side.posture += 1.0;
            }

            if (IsCommanded(*m)) {
                modLog::Log([&] { return name + " is under direct command."; });
                side.command += m->CCC() * 1.1;
            } else {
                modLog::Log([&] { return name + " is not under direct command."; });
                side.command += m->CCC() * 0.9;
            }

            // Cavalry fights beside its own horse guns. The friend side's guns need no rounds:
            // the factor is granted while a gun is left.
            if (m->Type() == UnitType::Cavalry) {
                if (isFriend) {
                    if (m->ArtilleryPieces() >= 1) {
                        modLog::Log([&] { return name + " is supported by cavalry artillery."; });
                        side.cavalryArtillery += 1.1;
                    } else {
                        modLog::Log([&] { return name + "'s artillery is decimated."; });
                        side.cavalryArtillery += 1.0;
                    }
                } else if (m->ArtilleryPieces() >= 1 && m->ArtilleryRounds() > 0) {
                    side.cavalryArtillery += 1.1;
                    m->ArtilleryFireRound();
                    modLog::Log([&] { return name + " is supported by cavalry artillery."; });
                } else {
                    modLog::Log(
                        [&] { return name + "'s artillery is out of ammo, or decimated."; });
                    side.cavalryArtillery += 1.0;
                }
            } else {
                side.cavalryArtillery += 1.0;
            }

            const CombatFactors::Cover cover =
                CombatFactors::CoverAt(m_MapCanvas->EvaluateTerrain(*m));
            side.terrain += CombatFactors::CoverFactor(cover);
            modLog::Log([&] { return name + CombatFactors::CoverText(cover); });
            YieldToScheduler();
        }

        const CombatFactors::Volley volley =
            CombatFactors::ExchangeFire(static_cast<double>(friends.men),
                                        static_cast<double>(opfor.men), friends.Average(),
                                        opfor.Average(), dt);
        const double pF = volley.pF;
        const double pO = volley.pO;
        modLog::Log([&] { return "Base attrition percent " + EngineText::Number(pF); });
        modLog::Log([&] { return "Opfor attrition percent " + EngineText::Number(pO); });

        // Application.
        for (size_t i = 0; i < members.size(); ++i) {
            clsUnitObject& m = *members[i];
            const double p = onFriendSide[i] ? pF : pO;
            const double enemyRatio = onFriendSide[i] ? volley.rO : volley.rF;
            const double casualties = m.Present() * p;
            m.SetAttrition(casualties);
            modLog::Log([&] {
                return m.Name() + " " + EngineText::WholeMen(casualties) +
                       " killed, wounded, missing.";
            });
            m.SetFatigue(enemyRatio * (dt * 0.005));
            result = true;
            m_MapCanvas->State().StartGunsmokeThread(m.X(), m.Y());
            YieldToScheduler();
        }
    } catch (const std::exception& e) {
        // What was applied stays applied; the fight goes on at the next volley.
        modLog::Log("Situation #" + number + " resolution failed: " + e.what());
    }
    return result;
}

std::shared_ptr<clsUnitObject> clsSituation::IsFlanked(const clsUnitObject& unit) const
{
    for (const std::shared_ptr<clsUnitObject>& enemy : m_clsUnitObjects) {
        if (modUnitObject::IsMe(enemy.get(), &unit) || modUnitObject::IsFriend(unit, *enemy)) {
            continue;
        }
        // Enemies in the unit's own front are faced, not flanking.
        const int32_t seen = modGIS::CalculateBearing(unit.Heading(), unit.Latitude(),
                                                      unit.Longitude(), enemy->Latitude(),
                                                      enemy->Longitude());
        if (modGIS::BearingAsText(seen) == "FRONT") {
            continue;
        }
        // The first enemy off the unit's front decides: it flanks when it faces the unit.
        const int32_t seenBy = modGIS::CalculateBearing(enemy->Heading(), enemy->Latitude(),
                                                        enemy->Longitude(), unit.Latitude(),
                                                        unit.Longitude());
        return modGIS::BearingAsText(seenBy) == "FRONT" ? enemy : nullptr;
    }
    return nullptr;
}

bool clsSituation::IsCommanded(const clsUnitObject& unit) const
{
    const std::shared_ptr<clsUnitObject> commander = m_MapCanvas->FindUnit(unit.ParentUnitID());
    if (commander == nullptr) {
        return false;
    }
    if (commander->IsDead()) {
        m_MapCanvas->State().PushGameMessage("Sir, " + unit.Name() + " is not in contact with " +
                                             commander->Name() + "!");
        return false;
    }
    return true;
}

int32_t Battlefield::EvaluateTerrain(const clsUnitObject& unit) const
{
    const std::shared_ptr<const TerrainSnapshot> surface = m_ground.TerrainSurface();
    if (surface == nullptr) {
        return 0; // no terrain yet: open ground
    }
    return surface->Green(unit.X(), unit.Y());
}
