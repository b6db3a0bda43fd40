// Orders to the selected units, as the map gives them to the battle: the units' IDs in the order
// of a walk of the roster and, for a group order at a point, each unit's own point in formation
// around the base unit. A follower's point is the base unit's point moved by the follower's
// offset from the base unit, so the group keeps its formation.
#include "mapview/MapCanvas.h"

#include "engine/Battlefield.h"
#include "units/clsUnitObject.h"

namespace {

// Visits every selected unit, from the top of the roster (last index first) or from the bottom.
template <typename Visit>
void ForSelected(const Battlefield& map, const Selection& selection, MapCanvas::Walk walk, Visit visit)
    REQUIRES(BattleData)
{
    const auto at = [&](int32_t i) REQUIRES(BattleData) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (unit && selection.Contains(*unit)) {
            visit(*unit);
        }
    };
    if (walk == MapCanvas::Walk::FromTop) {
        for (int32_t i = map.Roster().UnitObjectCount(); i >= 0; --i) {
            at(i);
        }
    } else {
        for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
            at(i);
        }
    }
}

// The vector from the base unit to the follower, in pixels of the control, negated: the
// follower's point is the base unit's point less this offset.
QPoint Offset(const ViewFrame& view, const clsUnitObject& base, const clsUnitObject& follower) REQUIRES(BattleData)
{
    return QPoint(view.XZoomed(base) - view.XZoomed(follower), view.YZoomed(base) - view.YZoomed(follower));
}

// The pixel of the control, fraction dropped, where the unit's route ends.
QPoint LastDestination(const ViewFrame& view, const clsUnitObject& unit) REQUIRES(BattleData)
{
    return view.ToPixel(unit.Waypoint(unit.WaypointCount()).Destination);
}

} // namespace

std::vector<int32_t> MapCanvas::SelectedUnitIDs(Walk walk) const
{
    std::vector<int32_t> ids;
    ForSelected(m_map, m_selection, walk,
                [&ids](const clsUnitObject& unit) REQUIRES(BattleData) { ids.push_back(unit.ID()); });
    return ids;
}

PlayerOrders::AddLegs MapCanvas::LegsTo(int32_t x, int32_t y) const
{
    PlayerOrders::AddLegs order;
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    if (!base) {
        return order;
    }
    // Pixels of the control become points of the ground here: the legs are the same at any size
    // of the map.
    const ViewFrame& view = View();
    const auto leg = [&](const clsUnitObject& unit, std::optional<QPoint> from, QPoint to) REQUIRES(BattleData) {
        PlayerOrders::Leg made{unit.ID(), std::nullopt, view.PointAt(to.x(), to.y())};
        if (from) {
            made.from = view.PointAt(from->x(), from->y());
        }
        order.legs.push_back(made);
    };

    // The base unit's leg runs on from the end of its route, or from where it stands.
    const bool baseHasRoute = base->HasWaypoints();
    const QPoint last = baseHasRoute ? LastDestination(view, *base) : QPoint();
    leg(*base, baseHasRoute ? std::optional(last) : std::nullopt, QPoint(x, y));

    // Each follower's leg is the base unit's moved by the follower's offset. A follower with a
    // route behind a base unit without one goes on from the end of its own route.
    ForSelected(m_map, m_selection, Walk::FromBottom, [&](const clsUnitObject& unit) REQUIRES(BattleData) {
        if (&unit == base.get()) {
            return;
        }
        const QPoint offset = Offset(view, *base, unit);
        const QPoint to(x - offset.x(), y - offset.y());
        if (!unit.HasWaypoints()) {
            leg(unit, std::nullopt, to);
        } else if (baseHasRoute) {
            leg(unit, last - offset, to);
        } else {
            leg(unit, LastDestination(view, unit), to);
        }
    });
    return order;
}

std::optional<PlayerOrders::Aim> MapCanvas::AimAt(int32_t x, int32_t y) const
{
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    if (!base) {
        return std::nullopt;
    }
    PlayerOrders::Aim order;
    order.base = base->ID();
    order.target = View().PointAt(x, y);
    ForSelected(m_map, m_selection, Walk::FromTop, [&](const clsUnitObject& unit) REQUIRES(BattleData) {
        const QPoint offset = Offset(View(), *base, unit);
        order.units.push_back({unit.ID(), View().PointAt(x - offset.x(), y - offset.y())});
    });
    return order;
}

bool MapCanvas::UnitBeingOrderedToMove() const
{
    return m_gesture == Gesture::MoveDragged || m_gesture == Gesture::ChainOfWaypoints;
}

void MapCanvas::GameMapState(Gesture state)
{
    const bool wasDrawing = UnitBeingOrderedToMove();
    m_gesture = state;
    const bool drawing = UnitBeingOrderedToMove();
    if (drawing != wasDrawing && m_gestureOwner.MoveBeingDrawn) {
        m_gestureOwner.MoveBeingDrawn(drawing);
    }
}
