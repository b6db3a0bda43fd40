#pragma once
// A retreating unit's plan: the point it marches back to when it has recovered, why it retreated,
// the posture it had, and its own copy of the legs that were still ahead of it. The plan holds
// copies only, never the unit.

#include "foundation/BattleMutex.h"
#include "foundation/modGIS.h"

#include <cstdint>
#include <vector>

class BattleGround;
class clsUnitObject;

class clsRetreatPlan {
public:
    // Deliberate retreat: nothing makes one, a restored plan may hold it; it recovers at once.
    static constexpr int32_t kDeliberate = 1;
    // Forced by the unit's condition: the only reason the battle gives.
    static constexpr int32_t kForced = 2;

    clsRetreatPlan(double latitude, double longitude, int32_t movement, int32_t reason,
                   const std::vector<modGIS::Waypoint>& legs);

    // Sends the unit back: a leg from where it stands to the retreat point, then the saved legs,
    // attacking again (artillery: moving) with weapons free.
    void Recover(clsUnitObject& unit, BattleGround& ground) REQUIRES(BattleData);
    // Whether the unit is fit to go back (logs its reason).
    bool CanRecover(const clsUnitObject& unit) const REQUIRES(BattleData);

    int32_t Movement() const { return m_nMovement; }
    int32_t RetreatReason() const { return m_nRetreatReason; }
    modGIS::PolarCoordinate RetreatPoint() const { return m_pcRetreatPoint; }
    // The last index of the saved legs, -1 when there are none.
    int32_t WaypointCount() const { return static_cast<int32_t>(m_wpWaypoints.size()) - 1; }
    // A copy of saved leg i; an index outside 0 to WaypointCount throws std::out_of_range.
    modGIS::Waypoint Waypoint(int32_t index) const;

private:
    modGIS::PolarCoordinate m_pcRetreatPoint;
    int32_t m_nRetreatReason = 0;
    int32_t m_nMovement = 0;
    std::vector<modGIS::Waypoint> m_wpWaypoints;
};
