// The selection on the map: each unit's selected flag and the base unit that leads a group
// order. The roster is also the drawing order, so "top-most" is the highest index: walks from the
// top run from the last index down, walks from the bottom from 0 up.
#include "mapview/MapCanvas.h"

#include "foundation/Battlefield.h"
#include "foundation/clsMapRectangle.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <algorithm>

namespace {

// The square a unit is hit in: its picture's square on the control, edges included.
clsMapRectangle HitSquare(const ViewFrame& view, const clsUnitObject& unit)
{
    return clsMapRectangle(view.Left(unit), view.Top(unit), unit.Width());
}

// Selects, from the top, every unit that the test hits and answers how many. The base unit is
// the first non-artillery unit hit; when only guns are hit, the last gun hit (the lowest), for a
// gun should not lead infantry it happens to stand on. Without a hit the base unit stays.
template <typename Hit>
int32_t SelectHits(Battlefield& map, Hit hit)
{
    int32_t count = 0;
    bool foundBase = false;
    std::shared_ptr<clsUnitObject> artillery;
    for (int32_t i = map.UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject> unit = map.UnitObject(i);
        if (!unit || !hit(*unit)) {
            continue;
        }
        unit->SetSelected(true);
        ++count;
        if (foundBase) {
            continue;
        }
        if (unit->Type() == UnitType::Artillery) {
            artillery = unit;
        } else {
            map.SetBaseUnit(unit);
            foundBase = true;
        }
    }
    if (!foundBase && artillery) {
        map.SetBaseUnit(artillery);
    }
    return count;
}

// Deselects, from the bottom, the selected units that meet the test. When the base unit was one
// of them, the top-most unit still selected takes its place (none when none is left).
template <typename Drop>
void DeselectWhere(Battlefield& map, Drop drop)
{
    bool lostBase = false;
    std::shared_ptr<clsUnitObject> successor;
    const std::shared_ptr<clsUnitObject> base = map.BaseUnit();
    for (int32_t i = 0; i <= map.UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.UnitObject(i);
        if (!unit || !unit->Selected()) {
            continue;
        }
        if (drop(*unit)) {
            unit->SetSelected(false);
            if (unit == base) {
                map.SetBaseUnit(nullptr);
                lostBase = true;
            }
        } else {
            successor = unit;
        }
    }
    if (lostBase && successor) {
        map.SetBaseUnit(successor);
    }
}

// The first unit from the top that passes the test.
template <typename Test>
std::shared_ptr<clsUnitObject> FirstFromTop(const Battlefield& map, Test test)
{
    for (int32_t i = map.UnitObjectCount(); i >= 0; --i) {
        std::shared_ptr<clsUnitObject> unit = map.UnitObject(i);
        if (unit && test(*unit)) {
            return unit;
        }
    }
    return nullptr;
}

} // namespace

int32_t MapCanvas::GameMapState() const
{
    return m_map.GameMapState();
}

void MapCanvas::GameMapState(int32_t state)
{
    m_map.GameMapState(state);
}

void MapCanvas::DeselectAllUnits()
{
    for (int32_t i = 0; i <= m_map.UnitObjectCount(); ++i) {
        if (const std::shared_ptr<clsUnitObject> unit = m_map.UnitObject(i)) {
            unit->SetSelected(false);
        }
    }
    m_map.SetBaseUnit(nullptr);
}

int32_t MapCanvas::SelectAllUnits(int32_t x, int32_t y)
{
    // Neither life nor visibility is asked: whatever lies under the pointer is picked.
    return SelectHits(m_map, [this, x, y](const clsUnitObject& unit) { return HitSquare(View(), unit).Contains(x, y); });
}

int32_t MapCanvas::SelectAllUnits(const clsMapRectangle& rectangle)
{
    return SelectHits(m_map, [this, &rectangle](const clsUnitObject& unit) {
        return rectangle.Contains(View().XZoomed(unit), View().YZoomed(unit));
    });
}

std::shared_ptr<clsUnitObject> MapCanvas::SelectUnit(int32_t id)
{
    DeselectAllUnits();
    std::shared_ptr<clsUnitObject> unit = m_map.FindUnit(id);
    if (unit) {
        unit->SetSelected(true);
        m_map.SetBaseUnit(unit);
    }
    return unit;
}

void MapCanvas::SelectAllUnitsCommandedBy(int32_t id)
{
    std::vector<int32_t> expanded;
    CommandedBy(id, expanded);
}

void MapCanvas::CommandedBy(int32_t id, std::vector<int32_t>& expanded)
{
    // Every commander is walked once: a chain of command that loops back on itself (a
    // headquarters under itself, or two under each other) ends where it began.
    expanded.push_back(id);
    // Headquarters move to the end of the roster as they are met, and the units above a moved
    // one's old place shift down one: the walk, going on by index, may meet a unit twice (which
    // changes nothing) but misses none.
    for (int32_t i = m_map.UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject> unit = m_map.UnitObject(i);
        if (!unit || unit->ParentUnitID() != id) {
            continue;
        }
        unit->SetSelected(true);
        if (unit->Type() == UnitType::Headquarters) {
            if (std::find(expanded.begin(), expanded.end(), unit->ID()) == expanded.end()) {
                CommandedBy(unit->ID(), expanded);
            }
            BringUnitToTop(unit);
        }
    }
}

void MapCanvas::DeselectAllUnitsType(int32_t type)
{
    DeselectWhere(m_map, [type](const clsUnitObject& unit) { return unit.Type() == type; });
}

void MapCanvas::DeselectAllUnitsNot(int32_t side)
{
    DeselectWhere(m_map, [side](const clsUnitObject& unit) { return unit.GeoEntityID() != side; });
}

std::shared_ptr<clsUnitObject> MapCanvas::FirstSelectedUnit() const
{
    return FirstFromTop(m_map, [](const clsUnitObject& unit) { return unit.Selected(); });
}

std::shared_ptr<clsUnitObject> MapCanvas::BaseUnit() const
{
    return m_map.BaseUnit();
}

bool MapCanvas::IsUnitTypeSelected(int32_t type) const
{
    return FirstFromTop(m_map, [type](const clsUnitObject& unit) {
               return unit.Selected() && unit.Type() == type && unit.IsVisible();
           }) != nullptr;
}

bool MapCanvas::AreUnitsEngaged() const
{
    return FirstFromTop(m_map, [](const clsUnitObject& unit) { return unit.Selected() && unit.IsEngaged(); }) !=
           nullptr;
}

std::shared_ptr<clsUnitObject> MapCanvas::UnitObjectAt(int32_t x, int32_t y) const
{
    return FirstFromTop(m_map, [this, x, y](const clsUnitObject& unit) { return HitSquare(View(), unit).Contains(x, y); });
}

void MapCanvas::BringUnitToTop(const std::shared_ptr<clsUnitObject>& unit)
{
    if (unit) {
        m_map.BringUnitToTop(unit.get());
    }
}
