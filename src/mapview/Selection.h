#pragma once
// The player's selection on the map: the units picked and the base unit that leads a group order.
// It belongs to the view; the battle knows nothing of it and is told only the orders given to the
// selected units.
//
// A unit that falls (clsUnitObject::TimesFallen) after it was picked leaves the selection; one
// picked when already fallen stays until it falls again. The base unit stays the base unit until
// the selection changes, fallen or not. The selection does not keep units alive: a unit that has
// gone is no longer selected.
//
// Threads: the view's own (the user-interface thread), with the battle mutex held while it reads
// the units.

#include "foundation/BattleMutex.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class clsUnitObject;

class Selection {
public:
    bool Contains(const clsUnitObject& unit) const REQUIRES(BattleData);
    // Picks the unit (again), as it stands now.
    void Add(const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData);
    void Remove(const clsUnitObject& unit);
    // Nothing picked, and no base unit.
    void Clear();

    // The base unit as it was set, or nullptr (also once the unit has gone).
    std::shared_ptr<clsUnitObject> Base() const { return m_base.lock(); }
    void Base(const std::shared_ptr<clsUnitObject>& unit) { m_base = unit; }

private:
    struct Pick {
        std::weak_ptr<clsUnitObject> unit;
        int32_t timesFallen = 0;
    };
    std::unordered_map<const clsUnitObject*, Pick> m_picks;
    std::weak_ptr<clsUnitObject> m_base;
};
