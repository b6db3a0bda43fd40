/*
 * Applies a player order: std::visit picks Giver's overload for the order kind, and each overload
 * looks the named units up on the roster and changes them in place. An empty Outcome means the
 * order was given; only an aim beyond AimRange returns a refusal.
 */
#include "units/PlayerOrder.h"

#include "foundation/BattleGround.h"
#include "foundation/BattleState.h"
#include "units/Roster.h"
#include "units/Surroundings.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <QString>

namespace PlayerOrders {

namespace {

bool IsArtillery(const clsUnitObject& unit)
{
    return unit.Type() == UnitType::Artillery;
}

// Acts on each named unit that is on the roster.
template <typename Act>
void ForEach(Surroundings& map, const std::vector<int32_t>& ids, Act act) REQUIRES(BattleData)
{
    for (const int32_t id : ids) {
        // IDs are visited in the order given; one that finds no unit is skipped, and a repeated ID
        // acts on its unit again.
        if (const std::shared_ptr<clsUnitObject> unit = map.Roster().FindUnit(id)) {
            act(*unit);
        }
    }
}

class Giver {
public:
    explicit Giver(Surroundings& map) : m_map(map) {}

    Outcome operator()(const Heading& order) REQUIRES(BattleData)
    {
        ForEach(m_map, order.units, [&](clsUnitObject& unit) REQUIRES(BattleData) {
            if (!IsArtillery(unit)) {
                unit.SetHeading(order.heading);
            }
        });
        return {};
    }

    Outcome operator()(const Posture& order) REQUIRES(BattleData)
    {
        ForEach(m_map, order.units, [&](clsUnitObject& unit) REQUIRES(BattleData) { unit.SetPosture(order.posture); });
        return {};
    }

    Outcome operator()(const RulesOfEngagement& order) REQUIRES(BattleData)
    {
        ForEach(m_map, order.units, [&](clsUnitObject& unit) REQUIRES(BattleData) {
            // Only a moving battery told WeaponsFree unlimbers: the dispatch is pushed, then the
            // battery holds and drops its route. Every unit, unlimbered or not, then takes the new
            // rules.
            if (IsArtillery(unit) && order.roe == ROECode::WeaponsFree && modUnitObject::IsMoving(unit)) {
                m_map.Ground().State().PushGameMessage("Sir, we are unlimbering " + unit.Name() + "'s artillery.");
                unit.SetPosture(PostureCode::Hold);
                unit.ClearAllWaypoints();
            }
            unit.SetROE(order.roe);
        });
        return {};
    }

    Outcome operator()(const ClearRoutes& order) REQUIRES(BattleData)
    {
        // Two passes: every unit drops its route before any unit drops its retreat plan.
        ForEach(m_map, order.units, [](clsUnitObject& unit) REQUIRES(BattleData) { unit.ClearAllWaypoints(); });
        ForEach(m_map, order.units, [](clsUnitObject& unit) REQUIRES(BattleData) { unit.SetRetreatPlan(nullptr); });
        return {};
    }

    Outcome operator()(const Disengage& order) REQUIRES(BattleData)
    {
        ForEach(m_map, order.units, [](clsUnitObject& unit) REQUIRES(BattleData) {
            // Units that are not engaged are left as they are, routes included.
            if (unit.IsEngaged()) {
                unit.ClearAllWaypoints();
                unit.Disengage();
            }
        });
        return {};
    }

    Outcome operator()(const Aim& order) REQUIRES(BattleData)
    {
        const std::shared_ptr<clsUnitObject> base = m_map.Roster().FindUnit(order.base);
        if (!base) {
            // A base ID that names no unit changes nothing and still counts as given.
            return {};
        }
        const modGIS::PolarCoordinate& target = order.target;
        const double miles =
            modGIS::CalculateDistance(base->Latitude(), base->Longitude(), target.Latitude, target.Longitude, 1);
        // Distance from the base: a target 1.25 miles away, say, returns a refusal quoting 1.25
        // and changes nothing.
        if (miles > AimRange) {
            return {"Sir, the target is out of range at " + QString::number(miles, 'f', 2).toStdString() + " miles!"};
        }
        // The base aims at the target itself, whatever its type; below, only batteries other than
        // the base aim at their own points.
        base->AimAt(target);
        for (const Aim::Point& aim : order.units) {
            const std::shared_ptr<clsUnitObject> unit = m_map.Roster().FindUnit(aim.unit);
            if (unit && unit != base && IsArtillery(*unit)) {
                unit->AimAt(aim.point);
            }
        }
        // Every battery faces the target as seen from the leading unit.
        const int32_t heading =
            modGIS::CalculateHeading(base->Latitude(), base->Longitude(), target.Latitude, target.Longitude);
        std::vector<int32_t> ids;
        for (const Aim::Point& aim : order.units) {
            ids.push_back(aim.unit);
        }
        // Applies an action to each battery named among the units, including the base if it is
        // listed and is artillery.
        const auto batteries = [&](auto act) REQUIRES(BattleData) {
            ForEach(m_map, ids, [&](clsUnitObject& unit) REQUIRES(BattleData) {
                if (IsArtillery(unit)) {
                    act(unit);
                }
            });
        };
        // Every battery loads shell before any of them turns, and all take the one heading
        // computed from the base.
        batteries([](clsUnitObject& unit) REQUIRES(BattleData) { unit.SetShellType(ShellKind::Shell); });
        batteries([heading](clsUnitObject& unit) REQUIRES(BattleData) { unit.SetHeading(heading); });
        return {};
    }

    Outcome operator()(const AddLegs& order) REQUIRES(BattleData)
    {
        for (const Leg& leg : order.legs) {
            if (const std::shared_ptr<clsUnitObject> unit = m_map.Roster().FindUnit(leg.unit)) {
                // Without a from point, the leg starts where the unit stands; each leg is appended
                // to its unit's route in the order listed.
                unit->PushWaypoint(unit->RatedLeg(leg.from.value_or(unit->PolarCoordinate()), leg.to));
            }
        }
        return {};
    }

private:
    Surroundings& m_map;
};

} // namespace

Outcome Apply(Surroundings& map, const PlayerOrder& order)
{
    return std::visit(Giver(map), order);
}

} // namespace PlayerOrders
