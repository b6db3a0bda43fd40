// Scripted orders: the side the player does not command marches through its order's points,
// fires in support or ceases fire.
#include "units/clsUnitObject.h"

#include "foundation/Battlefield.h"
#include "foundation/modLog.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsOrders.h"

bool clsUnitObject::IsOpponentControlled() const
{
    return m_nGeoEntityID != m_map->SideToPlay();
}

std::vector<modGIS::Waypoint> clsUnitObject::ProcessMovements(const clsOrders& order)
{
    std::vector<modGIS::Waypoint> legs;
    if (!order.HasPolarCoordinates()) {
        return legs;
    }
    ClearAllWaypoints();
    legs.push_back(RatedLeg(Position(), order.Move(0)));
    const int32_t last = order.NumberOfMoves();
    for (int32_t i = 1; i <= last; ++i) {
        legs.push_back(RatedLeg(order.Move(i - 1), order.Move(i)));
        YieldToScheduler();
    }
    return legs;
}

void clsUnitObject::IssueOrders(const std::shared_ptr<clsOrders>& order)
{
    if (order == nullptr || !IsOpponentControlled()) {
        return; // orders move only the side the player does not command
    }
    const std::vector<modGIS::Waypoint> route = ProcessMovements(*order);
    if (m_nType == UnitType::Artillery && order->IsBrigadeOrder() && route.empty()) {
        // Fire support: the gun stays where it is and keeps whatever order it held.
        SetHeading(order->Heading());
        if (order->IsAttackOrder()) {
            modLog::Log(m_strName + " ordered to fire in support of " + order->CommanderName() + ".");
            // The heading is the gun's own by now, also when the order said -1.
            AimAt(modGIS::CalculateEndpoint(Position(), m_nHeading, order->Range()));
            SetROE(ROECode::WeaponsFree);
        } else {
            modLog::Log(m_strName + " ordered to cease fire in support of " +
                        order->CommanderName() + ".");
            SetROE(ROECode::WeaponsTight);
        }
        return;
    }
    if (HasRetreatPlan()) {
        modLog::Log(m_strName + " received orders, aborting retreat plan.");
        SetRetreatPlan(nullptr);
    }
    if (IsEngaged()) {
        modLog::Log(m_strName + " received orders, disengaging.");
        Disengage();
    }
    modLog::Log(m_strName + " received orders, acknowledged.");
    if (!route.empty()) {
        SetWaypoints(route);
        SetPosture(m_nType == UnitType::Artillery ? PostureCode::Moving : PostureCode::Attacking);
        SetROE(ROECode::WeaponsFree);
    }
    m_clsOrders = order;
    m_ground->State().PushGameMessage("Sir, " + m_strName + " received orders.");
}
