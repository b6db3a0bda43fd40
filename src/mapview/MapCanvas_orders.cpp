// Orders to the selected units. A group order is given relative to the base unit: it takes the
// point the player chose, and every other selected unit (a follower) the same point moved by its
// own offset from the base unit, so the group keeps its formation.
#include "mapview/MapCanvas.h"

#include "foundation/Battlefield.h"
#include "platform/ToInt32.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

namespace {

// Walks the roster from the top (last index first) or from the bottom and acts on every
// selected unit that passes the test.
enum class Walk { FromTop, FromBottom };

template <typename Test, typename Act>
void ForSelected(Battlefield& map, Walk walk, Test test, Act act)
{
    const auto visit = [&](int32_t i) {
        const std::shared_ptr<clsUnitObject> unit = map.UnitObject(i);
        if (unit && unit->Selected() && test(*unit)) {
            act(*unit);
        }
    };
    if (walk == Walk::FromTop) {
        for (int32_t i = map.UnitObjectCount(); i >= 0; --i) {
            visit(i);
        }
    } else {
        for (int32_t i = 0; i <= map.UnitObjectCount(); ++i) {
            visit(i);
        }
    }
}

bool AnyUnit(const clsUnitObject&)
{
    return true;
}

bool IsArtillery(const clsUnitObject& unit)
{
    return unit.Type() == UnitType::Artillery;
}

// The vector from the base unit to the follower, in pixels of the control, negated: the
// follower's point is the base unit's point less this offset.
QPoint Offset(const ViewFrame& view, const clsUnitObject& base, const clsUnitObject& follower)
{
    return QPoint(view.XZoomed(base) - view.XZoomed(follower), view.YZoomed(base) - view.YZoomed(follower));
}

// The pixel of the control, fraction dropped, where the unit's route ends.
QPoint LastDestination(const ViewFrame& view, const clsUnitObject& unit)
{
    return view.ToPixel(unit.Waypoint(unit.WaypointCount()).Destination);
}

// A leg, not yet rated, from a point of the ground to the point at a pixel of the control.
modGIS::Waypoint LegTo(const ViewFrame& view, const modGIS::PolarCoordinate& from, int32_t x, int32_t y)
{
    modGIS::Waypoint leg;
    leg.Origin = from;
    leg.Destination = view.PointAt(x, y);
    return leg;
}

} // namespace

void MapCanvas::SetHeadingAllSelectedUnits(int32_t heading)
{
    ForSelected(m_map, Walk::FromTop, [](const clsUnitObject& unit) { return !IsArtillery(unit); },
                [heading](clsUnitObject& unit) { unit.SetHeading(heading); });
}

void MapCanvas::SetHeadingAllSelectedArtilleryUnits(int32_t heading)
{
    ForSelected(m_map, Walk::FromTop, IsArtillery, [heading](clsUnitObject& unit) { unit.SetHeading(heading); });
}

void MapCanvas::SetPosture(int32_t posture)
{
    ForSelected(m_map, Walk::FromTop, AnyUnit, [posture](clsUnitObject& unit) { unit.SetPosture(posture); });
}

void MapCanvas::FortifyAllSelectedUnits()
{
    ForSelected(m_map, Walk::FromBottom, AnyUnit, [](clsUnitObject& unit) { unit.SetPosture(PostureCode::Hold); });
}

void MapCanvas::SetROE(int32_t roe)
{
    ForSelected(m_map, Walk::FromTop, AnyUnit, [this, roe](clsUnitObject& unit) {
        // Guns on the move cannot fire: told to fire at will, the battery halts where it is and
        // unlimbers.
        if (IsArtillery(unit) && roe == ROECode::WeaponsFree && modUnitObject::IsMoving(unit)) {
            m_map.State().PushGameMessage("Sir, we are unlimbering " + unit.Name() + "'s artillery.");
            unit.SetPosture(PostureCode::Hold);
            unit.ClearAllWaypoints();
        }
        unit.SetROE(roe);
    });
}

void MapCanvas::SetShellType(int32_t shell)
{
    ForSelected(m_map, Walk::FromTop, IsArtillery, [shell](clsUnitObject& unit) { unit.SetShellType(shell); });
}

void MapCanvas::SetAimPoint(int32_t x, int32_t y)
{
    const std::shared_ptr<clsUnitObject> base = m_map.BaseUnit();
    if (!base) {
        return;
    }
    // The base unit marks the target whatever its type; the batteries with it aim in formation.
    base->SetAimPoint(View().PointAt(x, y));
    base->SetAimPointSet(true);
    ForSelected(m_map, Walk::FromTop, [&base](const clsUnitObject& unit) { return IsArtillery(unit) && &unit != base.get(); },
                [&](clsUnitObject& unit) {
                    const QPoint offset = Offset(View(), *base, unit);
                    unit.SetAimPoint(View().PointAt(x - offset.x(), y - offset.y()));
                    unit.SetAimPointSet(true);
                });
}

void MapCanvas::ClearSelectedUnitsWaypoints()
{
    ForSelected(m_map, Walk::FromBottom, AnyUnit, [](clsUnitObject& unit) { unit.ClearAllWaypoints(); });
}

void MapCanvas::ClearSelectedUnitsRetreatPlan()
{
    ForSelected(m_map, Walk::FromBottom, AnyUnit, [](clsUnitObject& unit) { unit.SetRetreatPlan(nullptr); });
}

void MapCanvas::SetDisengageEndpoint()
{
    ForSelected(m_map, Walk::FromTop, [](const clsUnitObject& unit) { return unit.IsEngaged(); },
                [](clsUnitObject& unit) {
                    unit.ClearAllWaypoints();
                    unit.Disengage();
                });
}

void MapCanvas::AddUnitWaypoint(int32_t x, int32_t y, const std::shared_ptr<const TerrainSnapshot>& surface)
{
    const std::shared_ptr<clsUnitObject> base = m_map.BaseUnit();
    if (!base) {
        return;
    }
    const auto push = [&](clsUnitObject& unit, modGIS::Waypoint leg) {
        m_map.EvaluateWaypoint(leg, surface);
        unit.PushWaypoint(leg);
    };

    // The base unit's leg runs on from the end of its route, or from where it stands. Pixels of
    // the control become points of the ground here: the legs are the same at any size of the map.
    const ViewFrame& view = View();
    const bool baseHasRoute = base->HasWaypoints();
    const QPoint last = baseHasRoute ? LastDestination(view, *base) : QPoint();
    push(*base, LegTo(view, baseHasRoute ? view.PointAt(last.x(), last.y()) : base->PolarCoordinate(), x, y));

    // Each follower's leg is the base unit's moved by the follower's offset. A follower with a
    // route behind a base unit without one goes on from the end of its own route.
    ForSelected(m_map, Walk::FromBottom, [&base](const clsUnitObject& unit) { return &unit != base.get(); },
                [&](clsUnitObject& unit) {
                    const QPoint offset = Offset(view, *base, unit);
                    const int32_t toX = x - offset.x();
                    const int32_t toY = y - offset.y();
                    if (!unit.HasWaypoints()) {
                        push(unit, LegTo(view, unit.PolarCoordinate(), toX, toY));
                    } else if (baseHasRoute) {
                        push(unit, LegTo(view, view.PointAt(last.x() - offset.x(), last.y() - offset.y()), toX, toY));
                    } else {
                        const QPoint own = LastDestination(view, unit);
                        push(unit, LegTo(view, view.PointAt(own.x(), own.y()), toX, toY));
                    }
                });
}

bool MapCanvas::UnitBeingOrderedToMove() const
{
    const int32_t state = m_map.GameMapState();
    return state == Gesture::MoveDragged || state == Gesture::ChainOfWaypoints;
}
