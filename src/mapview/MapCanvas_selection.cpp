// The selection on the map: the units picked and the base unit that leads a group order, kept by
// the map (Selection). The roster is also the drawing order, so "top-most" is the highest index:
// walks from the top run from the last index down, walks from the bottom from 0 up.
#include "mapview/MapCanvas.h"

#include "engine/Battlefield.h"
#include "foundation/clsMapRectangle.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <algorithm>

namespace {

// The square a unit is hit in: its picture's square on the control, edges included.
clsMapRectangle HitSquare(const ViewFrame& view, const clsUnitObject& unit) REQUIRES(BattleData)
{
    return clsMapRectangle(view.Left(unit), view.Top(unit), unit.Width());
}

// Selects, from the top, every unit that the test hits and answers how many. The base unit is
// the first non-artillery unit hit; when only guns are hit, the last gun hit (the lowest), for a
// gun should not lead infantry it happens to stand on. Without a hit the base unit stays.
template <typename Hit>
int32_t SelectHits(const Battlefield& map, Selection& selection, Hit hit) REQUIRES(BattleData)
{
    int32_t count = 0;
    bool foundBase = false;
    std::shared_ptr<clsUnitObject> artillery;
    for (int32_t i = map.Roster().UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (!unit || !hit(*unit)) {
            continue;
        }
        selection.Add(unit);
        ++count;
        if (foundBase) {
            continue;
        }
        if (unit->Type() == UnitType::Artillery) {
            artillery = unit;
        } else {
            selection.Base(unit);
            foundBase = true;
        }
    }
    if (!foundBase && artillery) {
        selection.Base(artillery);
    }
    return count;
}

// Deselects, from the bottom, the selected units that meet the test. When the base unit was one
// of them, the top-most unit still selected takes its place (none when none is left).
template <typename Drop>
void DeselectWhere(const Battlefield& map, Selection& selection, Drop drop) REQUIRES(BattleData)
{
    bool lostBase = false;
    std::shared_ptr<clsUnitObject> successor;
    const std::shared_ptr<clsUnitObject> base = selection.Base();
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (!unit || !selection.Contains(*unit)) {
            continue;
        }
        if (drop(*unit)) {
            selection.Remove(*unit);
            if (unit == base) {
                selection.Base(nullptr);
                lostBase = true;
            }
        } else {
            successor = unit;
        }
    }
    if (lostBase && successor) {
        selection.Base(successor);
    }
}

// The first unit from the top that passes the test.
template <typename Test>
std::shared_ptr<clsUnitObject> FirstFromTop(const Battlefield& map, Test test) REQUIRES(BattleData)
{
    for (int32_t i = map.Roster().UnitObjectCount(); i >= 0; --i) {
        std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (unit && test(*unit)) {
            return unit;
        }
    }
    return nullptr;
}

} // namespace

void MapCanvas::DeselectAllUnits()
{
    m_selection.Clear();
}

int32_t MapCanvas::SelectAllUnits(int32_t x, int32_t y)
{
    // Neither life nor visibility is asked: whatever lies under the pointer is picked.
    return SelectHits(m_map, m_selection, [this, x, y](const clsUnitObject& unit) REQUIRES(BattleData) {
        return HitSquare(View(), unit).Contains(x, y);
    });
}

int32_t MapCanvas::SelectAllUnits(const clsMapRectangle& rectangle)
{
    return SelectHits(m_map, m_selection, [this, &rectangle](const clsUnitObject& unit) REQUIRES(BattleData) {
        return rectangle.Contains(View().XZoomed(unit), View().YZoomed(unit));
    });
}

std::shared_ptr<clsUnitObject> MapCanvas::SelectUnit(int32_t id)
{
    DeselectAllUnits();
    std::shared_ptr<clsUnitObject> unit = m_map.Roster().FindUnit(id);
    if (unit) {
        m_selection.Add(unit);
        m_selection.Base(unit);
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
    for (int32_t i = m_map.Roster().UnitObjectCount(); i >= 0; --i) {
        const std::shared_ptr<clsUnitObject> unit = m_map.Roster().UnitObject(i);
        if (!unit || unit->ParentUnitID() != id) {
            continue;
        }
        m_selection.Add(unit);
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
    DeselectWhere(m_map, m_selection,
                  [type](const clsUnitObject& unit) REQUIRES(BattleData) { return unit.Type() == type; });
}

void MapCanvas::DeselectAllUnitsNot(int32_t side)
{
    DeselectWhere(m_map, m_selection,
                  [side](const clsUnitObject& unit) REQUIRES(BattleData) { return unit.GeoEntityID() != side; });
}

std::shared_ptr<clsUnitObject> MapCanvas::FirstSelectedUnit() const
{
    return FirstFromTop(m_map, [this](const clsUnitObject& unit) REQUIRES(BattleData) { return IsSelected(unit); });
}

std::shared_ptr<clsUnitObject> MapCanvas::BaseUnit() const
{
    // A unit that has left the roster (a restored game empties it) leads nothing.
    const std::shared_ptr<clsUnitObject> base = m_selection.Base();
    if (!base) {
        return nullptr;
    }
    return FirstFromTop(m_map, [&base](const clsUnitObject& unit) REQUIRES(BattleData) { return &unit == base.get(); });
}

bool MapCanvas::IsUnitTypeSelected(int32_t type) const
{
    return FirstFromTop(m_map, [this, type](const clsUnitObject& unit) REQUIRES(BattleData) {
               return IsSelected(unit) && unit.Type() == type && unit.IsVisible();
           }) != nullptr;
}

bool MapCanvas::AreUnitsEngaged() const
{
    return FirstFromTop(m_map, [this](const clsUnitObject& unit) REQUIRES(BattleData) {
               return IsSelected(unit) && unit.IsEngaged();
           }) != nullptr;
}

std::shared_ptr<clsUnitObject> MapCanvas::UnitObjectAt(int32_t x, int32_t y) const
{
    return FirstFromTop(m_map, [this, x, y](const clsUnitObject& unit) REQUIRES(BattleData) {
        return HitSquare(View(), unit).Contains(x, y);
    });
}

void MapCanvas::BringUnitToTop(const std::shared_ptr<clsUnitObject>& unit)
{
    if (unit) {
        m_map.Roster().BringUnitToTop(unit.get());
    }
}
