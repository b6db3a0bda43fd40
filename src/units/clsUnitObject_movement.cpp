// A unit's route: walking its legs over game time, the end of the route, the fatigue of marching
// and the rest that restores it.
#include "units/clsUnitObject.h"

#include "foundation/Battlefield.h"
#include "foundation/modLog.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsOrders.h"
#include "units/modUnitObject.h"

#include <cmath>
#include <stdexcept>

namespace {

// Fatigue per game minute of marching, by orders code.
double MarchingFatigueRate(int32_t ordersCode, int32_t type)
{
    // Non-infantry units tire more slowly. Infantry under an Attack code tires 0.0035 a minute, so
    // 60 minutes add 0.21.
    const bool infantry = type == UnitType::Infantry;
    switch (ordersCode) {
    case OrdersCode::Attack: return infantry ? 0.0035 : 0.001;
    case OrdersCode::AttackAllHazards: return infantry ? 0.003 : 0.0015;
    default: return infantry ? 0.001 : 0.0005;
    }
}

// Rest removes 0.01 fatigue a game minute, so 30 minutes ask for 0.3 before SetFatigue scales the
// recovery by supply.
constexpr double kRestPerMinute = 0.01;

} // namespace

modGIS::PolarCoordinate clsUnitObject::Position() const
{
    return modGIS::PolarCoordinate{Latitude(), Longitude()};
}

void clsUnitObject::PushWaypoint(const modGIS::Waypoint& leg)
{
    m_wpWaypoints.push_back(leg);
}

modGIS::Waypoint clsUnitObject::RatedLeg(const modGIS::PolarCoordinate& from, const modGIS::PolarCoordinate& to) const
{
    const BattleGround& map = RequireGround();
    modGIS::Waypoint leg;
    leg.Origin = from;
    leg.Destination = to;
    map.EvaluateWaypoint(leg, map.TerrainSurface());
    return leg;
}

modGIS::Waypoint clsUnitObject::Waypoint(int32_t index) const
{
    if (index < 0 || index > WaypointCount()) {
        throw std::out_of_range("Waypoint " + std::to_string(index) + " out of range");
    }
    return m_wpWaypoints[static_cast<size_t>(index)];
}

void clsUnitObject::SetWaypoints(const std::vector<modGIS::Waypoint>& legs)
{
    const std::vector<modGIS::Waypoint> copy = legs; // the legs may be our own route
    ClearAllWaypoints();
    for (const modGIS::Waypoint& leg : copy) {
        m_wpWaypoints.push_back(leg);
        YieldToScheduler();
    }
}

void clsUnitObject::ClearAllWaypoints()
{
    m_wpWaypoints.clear();
    // The restart matters because LinearMove measures progress from the total time on the head
    // leg.
    m_dblWaypointTotalTime = 0;
}

// Only the head leg is walked, and at most one leg ends per call, however large dt is; time past
// the leg's end is dropped.
bool clsUnitObject::LinearMove(double dt)
{
    if (IsDead() || m_wpWaypoints.empty()) {
        return false;
    }
    modGIS::Waypoint& leg = m_wpWaypoints.front();
    if (m_dblSpeedPercentage == 0) {
        // Halted: the leg starts again from where the unit stands.
        leg.Origin = Position();
        m_dblWaypointTotalTime = 0;
        return false;
    }
    SetWaypointAddTime(dt);
    const double distance = modGIS::CalculateDistance(leg.Origin.Latitude, leg.Origin.Longitude,
                                                      leg.Destination.Latitude,
                                                      leg.Destination.Longitude, 1);
    // The position comes from the whole time on the leg, so a new speed applies to all of it.
    double fraction = Speed() * m_dblWaypointTotalTime * leg.TerrainFactor / distance / 100;
    // The test is negated so that a NaN from 0 / 0 also counts as the end.
    if (!(fraction < 1)) {
        fraction = 1; // the end of the leg, or a leg of length 0
    }
    const modGIS::PolarCoordinate point =
        modGIS::GetEarthMiddlePoint(fraction, leg.Origin.Latitude, leg.Origin.Longitude,
                                    leg.Destination.Latitude, leg.Destination.Longitude);
    const bool finished = fraction == 1 || modGIS::PolarCoodinateEqual(point, leg.Origin);
    bool advanced = false;
    // A finished leg is dropped and the time restarted for the next one. The heading turns toward
    // the destination only while the leg goes on.
    if (finished) {
        m_dblWaypointTotalTime = 0;
        m_wpWaypoints.erase(m_wpWaypoints.begin());
    } else {
        SetHeading(modGIS::CalculateHeading(leg.Origin.Latitude, leg.Origin.Longitude,
                                            leg.Destination.Latitude, leg.Destination.Longitude));
        advanced = true;
    }
    // The position is set in both cases, so a finished leg leaves the unit on the point for
    // fraction 1.
    SetLongitude(point.Longitude);
    SetLatitude(point.Latitude);
    return advanced;
}

void clsUnitObject::TurnAbout()
{
    SetHeading(ToInt32(modGIS::SubtractDegrees(m_nHeading, 180)));
}

void clsUnitObject::WaypointCompleted()
{
    // The call acts only once the route is empty; while legs remain it does nothing.
    if (HasWaypoints()) {
        return;
    }
    if (HasOrders()) {
        const std::shared_ptr<clsOrders> order = m_clsOrders;
        // The aim must be set and marked valid before ArtilleryFaceAimPoint, which turns only an
        // aimed gun. The aim point lies the order's range away along the order's bearing.
        if (m_nType == UnitType::Artillery && order->IsAttackOrder()) {
            modLog::Log(m_strName + " ordered to fire.");
            // An order heading of -1 keeps the gun's own heading.
            const int32_t bearing = order->Heading() == -1 ? m_nHeading : order->Heading();
            SetAimPoint(modGIS::CalculateEndpoint(Position(), bearing, order->Range()));
            SetAimPointSet(true);
            ArtilleryFaceAimPoint();
            FreeOrders();
            SetPosture(PostureCode::Hold);
            SetROE(ROECode::WeaponsFree);
            return;
        }
        // A retreat order turns the unit about first. SetHeading then applies the order's heading,
        // and an order heading of -1 leaves the turned-about heading in place.
        if (!IsRetreating()) {
            if (order->IsRetreatOrder()) {
                TurnAbout();
                modLog::Log(m_strName + " reversing course from retreat to " +
                            std::to_string(m_nHeading));
            }
            SetHeading(order->Heading());
            modLog::Log(m_strName + " had orders to face " + std::to_string(order->Heading()));
            FreeOrders();
            SetPosture(PostureCode::Defending);
            SetROE(ROECode::WeaponsFree);
            return;
        }
        // A retreating unit settles below and keeps its order.
    }
    // Hold, Defending and any other posture fall to the default and keep both posture and rule of
    // engagement.
    bool settled = true;
    switch (m_nPosture) {
    case PostureCode::Moving:
        SetPosture(PostureCode::Hold);
        break;
    case PostureCode::Disengaging:
        SetPosture(PostureCode::Hold);
        TurnAbout();
        modLog::Log(m_strName + " reversing course after disengaging");
        break;
    case PostureCode::Attacking:
        SetPosture(PostureCode::Defending);
        break;
    case PostureCode::AttackingAllHazards:
        // With an enemy in infantry weapon range the unit keeps attacking, yet it still counts as
        // settled for the rule below.
        if (m_map->IsEnemyUnitInInfantryWeaponRange(this) == nullptr) {
            SetPosture(PostureCode::DefendingAllHazards);
        }
        break;
    default:
        settled = false;
        break;
    }
    if (settled && IsOpponentControlled()) {
        SetROE(ROECode::WeaponsFree);
    }
}

void clsUnitObject::ApplyFatigueMovement(double dt)
{
    // The rate follows the orders code, not the posture.
    SetFatigue(MarchingFatigueRate(m_nOrders, m_nType) * dt);
}

void clsUnitObject::ApplyRest(double dt, std::optional<bool> pathHomeClear)
{
    const double amount = -kRestPerMinute * dt;
    // Guns rest only when holding under No Fire and never get rounds here. Other units rest only
    // when standing still, and only they refill small arms.
    if (m_nType == UnitType::Artillery) {
        if (m_nPosture == PostureCode::Hold && m_nROE == ROECode::NoFire) {
            SetFatigue(amount);
        }
    } else if (!modUnitObject::IsMoving(*this)) {
        SetFatigue(amount);
        if (pathHomeClear ? *pathHomeClear : m_map->CalculateIsPathToHomeClear(this)) {
            m_nInfantryCavalryRounds = kFullInfantryCavalryRounds;
        }
    }
    // The argument is ignored and supply is recomputed from the rounds, so a refill just made
    // shows at once.
    SetSupply(1);
}
