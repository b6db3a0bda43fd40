// When a unit breaks: the retreat decision, the fall-back leg of a retreat or a disengagement,
// the end of its combat situation, the closest enemy and the commander's aggression.
#include "units/clsUnitObject.h"

#include "engine/clsSituation.h"
#include "foundation/Battlefield.h"
#include "foundation/modLog.h"
#include "units/UnitCodes.h"
#include "units/clsOrders.h"
#include "units/clsRetreatPlan.h"

namespace {

// Artillery and headquarters fall back this far; infantry and cavalry their weapon range.
constexpr double kShortFallBackMiles = 0.2;

} // namespace

// The checks run in turn, and any one of them is enough to retreat. Artillery counts its artillery
// rounds and every other type counts its infantry and cavalry rounds. Fatigue is then compared
// with a threshold taken from the commander, and losses are checked last.
bool clsUnitObject::ShouldRetreat()
{
    const bool outOfRounds = m_nType == UnitType::Artillery ? m_nArtilleryRounds <= 0
                                                            : m_nInfantryCavalryRounds <= 0;
    if (outOfRounds) {
        return true;
    }
    // Example: a commander's aggression of 0.8 gives a threshold of 0.4, so a fatigue of 0.4 or
    // more breaks the unit. A more aggressive commander lets it tire further before it turns.
    if (Fatigue() >= FatigueThreshold()) {
        return true;
    }
    return IsDecimated();
}

bool clsUnitObject::CanRetreat()
{
    // Only the two all-hazards orders forbid a retreat. They log on every call and add a second
    // line once the unit is dead.
    if (m_nOrders == OrdersCode::DefendAllHazards) {
        modLog::Log(m_strName + " ordered to defend to last man.");
        if (IsDead()) {
            modLog::Log(m_strName + " has defended to the last man!");
        }
        return false;
    }
    if (m_nOrders == OrdersCode::AttackAllHazards) {
        modLog::Log(m_strName + " ordered to attack to last man.");
        if (IsDead()) {
            modLog::Log(m_strName + " has attacked to the last man!");
        }
        return false;
    }
    return true;
}

double clsUnitObject::FatigueThreshold() const
{
    return CommanderAggression() * 0.5;
}

double clsUnitObject::CommanderAggression() const
{
    // When the parent unit is not on the map or is dead, the unit's own aggression is used instead
    // of the commander's.
    const std::shared_ptr<clsUnitObject> commander = m_map->FindUnit(m_nParentUnitID);
    if (commander == nullptr) {
        modLog::Log([&] { return m_strName + " is not receiving orders!"; });
        return m_dblAggression;
    }
    if (commander->IsDead()) {
        modLog::Log(
            [&] { return m_strName + " is not receiving orders from " + commander->Name() + "!"; });
        return m_dblAggression;
    }
    modLog::Log([&] { return m_strName + " is receiving orders from " + commander->Name() + "."; });
    return commander->Aggression();
}

bool clsUnitObject::IsRetreating() const
{
    // Only the Disengaging posture counts. FallBack sets it, so both Retreat and Disengage leave
    // the unit reading as retreating.
    return m_nPosture == PostureCode::Disengaging;
}

void clsUnitObject::FallBack()
{
    // The old waypoints are dropped so that the single fall-back leg pushed at the end is the
    // whole route.
    ClearAllWaypoints();
    const int32_t heading = m_map->CalculateRetreatHeading(this);
    // Infantry and cavalry pull back by their weapon range; every other type pulls back by
    // kShortFallBackMiles.
    const double distance = m_nType == UnitType::Infantry || m_nType == UnitType::Cavalry
                                ? m_dblWeaponRange
                                : kShortFallBackMiles;
    SetPosture(PostureCode::Disengaging);
    SetROE(ROECode::WeaponsTight);
    modGIS::Waypoint leg;
    leg.Origin = Position();
    leg.Destination = modGIS::CalculateEndpoint(leg.Origin, heading, distance);
    // The leg is rated against the terrain surface before it is queued.
    m_ground->EvaluateWaypoint(leg, m_ground->TerrainSurface());
    PushWaypoint(leg);
}

void clsUnitObject::Retreat()
{
    // The count is 0 only before the first retreat, because it is raised after each one, so the
    // cheers start once.
    if (m_nRetreatCount == 0) {
        m_ground->State().StartSoundThread(SoundKind::Cheers);
    }
    // A plan is made once and kept across later retreats. It is built before FallBack so that it
    // is given m_wpWaypoints while they still hold the route the unit was on.
    if (m_clsRetreatPlan == nullptr) {
        modLog::Log("Calculating retreat plan for " + m_strName);
        modGIS::PolarCoordinate point = Position();
        if (m_clsOrders != nullptr) {
            // The order's first move point, unless the order has none in use there.
            const modGIS::PolarCoordinate ordered = m_clsOrders->Move(0);
            // A latitude of -1 marks an unused move point; in that case the retreat point stays at
            // the unit's current position.
            if (ordered.Latitude != -1) {
                point = ordered;
            }
        }
        m_clsRetreatPlan = std::make_shared<clsRetreatPlan>(
            point.Latitude, point.Longitude, m_nPosture, clsRetreatPlan::kForced, m_wpWaypoints);
    }
    FallBack();
    ++m_nRetreatCount;
    modLog::Log(m_strName + " retreat count " + std::to_string(m_nRetreatCount));
}

void clsUnitObject::Disengage()
{
    FallBack();
    // The unit may have lost its situation in the meantime: then there is nothing to leave.
    if (const std::shared_ptr<clsSituation> situation = Situation()) {
        // Falls back first, then leaves the situation. The situation pointer is cleared whether or
        // not there was one.
        situation->RemoveUnit(this);
    }
    SetSituation(nullptr);
}

void clsUnitObject::RetireFromSituation()
{
    // The new posture follows from route and orders. With waypoints left the unit attacks, without
    // them it defends, and each becomes its all-hazards form under either all-hazards order.
    // Weapons go free again.
    const bool allHazards =
        m_nOrders == OrdersCode::AttackAllHazards || m_nOrders == OrdersCode::DefendAllHazards;
    if (HasWaypoints()) {
        SetPosture(allHazards ? PostureCode::AttackingAllHazards : PostureCode::Attacking);
    } else {
        SetPosture(allHazards ? PostureCode::DefendingAllHazards : PostureCode::Defending);
    }
    SetROE(ROECode::WeaponsFree);
    SetSituation(nullptr);
}

std::shared_ptr<clsUnitObject> clsUnitObject::FindClosestOpfor() const
{
    return m_map->ClosestOpfor(*this);
}

void clsUnitObject::RetreatPlanEvaluate(BattleGround& ground)
{
    // The local reference keeps the plan alive through Recover even after m_clsRetreatPlan is
    // reset. The plan is dropped only once it reports that it can recover.
    const std::shared_ptr<clsRetreatPlan> plan = m_clsRetreatPlan;
    if (plan != nullptr && plan->CanRecover(*this)) {
        plan->Recover(*this, ground);
        m_clsRetreatPlan = nullptr;
    }
}
