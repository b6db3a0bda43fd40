/*
 * Holds a retreat point, a reason and a movement code with copies of the legs the unit still had,
 * then decides when the unit may go back and sends it. CanRecover is the test and Recover the
 * action. Recover pushes a leg from the unit's position to the retreat point, then the saved legs,
 * and resets posture and rules of engagement.
 */
#include "units/clsRetreatPlan.h"

#include "foundation/BattleGround.h"
#include "foundation/modLog.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <stdexcept>
#include <string>

clsRetreatPlan::clsRetreatPlan(double latitude, double longitude, int32_t movement, int32_t reason,
                               const std::vector<modGIS::Waypoint>& legs)
    : m_pcRetreatPoint{latitude, longitude}, m_nRetreatReason(reason), m_nMovement(movement)
{
    for (const modGIS::Waypoint& leg : legs) {
        m_wpWaypoints.push_back(leg);
        YieldToScheduler();
    }
}

modGIS::Waypoint clsRetreatPlan::Waypoint(int32_t index) const
{
    // WaypointCount is the last index, not a count, so an index equal to it is valid; with no legs
    // it is -1 and every index throws.
    if (index < 0 || index > WaypointCount()) {
        throw std::out_of_range("Retreat plan leg " + std::to_string(index) + " out of range");
    }
    return m_wpWaypoints[static_cast<size_t>(index)];
}

bool clsRetreatPlan::CanRecover(const clsUnitObject& unit) const
{
    // The checks run in this order, so a deliberate retreat recovers even when decimated. A forced
    // one needs fatigue at most 0.2 and a posture other than Disengaging: fatigue 0.15 while
    // holding passes, 0.25 fails.
    if (m_nRetreatReason == kDeliberate) {
        modLog::Log([&] { return unit.Name() + " can recover from deliberate retreat."; });
        return true;
    }
    if (unit.IsDecimated()) {
        modLog::Log([&] { return unit.Name() + " is decimated."; });
        return false;
    }
    if (m_nRetreatReason == kForced && unit.Fatigue() <= UnitLimits::RecoveredFatigue &&
        unit.Posture() != PostureCode::Disengaging) {
        modLog::Log([&] { return unit.Name() + " can recover from fatigue."; });
        return true;
    }
    modLog::Log([&] { return unit.Name() + " can not yet recover."; });
    return false;
}

void clsRetreatPlan::Recover(clsUnitObject& unit, BattleGround& ground)
{
    // From the unit's design-pixel position back to the point.
    modGIS::Waypoint back;
    // The unit's position is in design pixels; the ground converts it so the leg's origin is in
    // the same latitude and longitude terms as the retreat point.
    back.Origin.Latitude = ground.YAsLatitude(unit.Y());
    back.Origin.Longitude = ground.XAsLongitude(unit.X());
    back.Destination = m_pcRetreatPoint;
    ground.EvaluateWaypoint(back, ground.TerrainSurface());
    unit.PushWaypoint(back); // legs still ahead (an unwalked retreat leg) stay ahead of it
    if (!m_wpWaypoints.empty()) {
        // The first saved leg is made to start at the retreat point, where the leg just pushed
        // ends, so the route joins up; this edits the plan's own copy.
        m_wpWaypoints.front().Origin = m_pcRetreatPoint;
        for (const modGIS::Waypoint& leg : m_wpWaypoints) {
            unit.PushWaypoint(leg);
            YieldToScheduler();
        }
    }
    unit.SetPosture(unit.Type() == UnitType::Artillery ? PostureCode::Moving : PostureCode::Attacking);
    unit.SetROE(ROECode::WeaponsFree);
    modLog::Log(unit.Name() + " recovers, and rejoins fight!");
}
