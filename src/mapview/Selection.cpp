#include "mapview/Selection.h"

#include "units/clsUnitObject.h"

bool Selection::Contains(const clsUnitObject& unit) const
{
    const auto pick = m_picks.find(&unit);
    // The same object picked, not one made later in the place of a unit that has gone.
    return pick != m_picks.end() && pick->second.unit.lock().get() == &unit &&
           pick->second.timesFallen == unit.TimesFallen();
}

void Selection::Add(const std::shared_ptr<clsUnitObject>& unit)
{
    if (unit) {
        m_picks[unit.get()] = Pick{unit, unit->TimesFallen()};
    }
}

void Selection::Remove(const clsUnitObject& unit)
{
    m_picks.erase(&unit);
}

void Selection::Clear()
{
    m_picks.clear();
    m_base.reset();
}
