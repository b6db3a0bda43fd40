// The battlefield's roster of units: append, read by index, find by ID, the marks of a change of
// the roster, the side the player commands, and emptying it for a restore.
#include "foundation/Battlefield.h"

#include "foundation/modLog.h"
#include "units/clsUnitObject.h"

#include <string>

Battlefield::RosterLock::RosterLock(Battlefield* map) : m_map(map) {}

// The moved-from lock is emptied, so only the new holder releases the mark.
Battlefield::RosterLock::RosterLock(RosterLock&& other) noexcept : m_map(other.m_map)
{
    other.m_map = nullptr;
}

Battlefield::RosterLock::~RosterLock()
{
    // Releases a mark that is still held when the lock goes; after UnlockUnits this does nothing.
    if (m_map != nullptr) {
        m_map->UnlockUnits(*this);
    }
}

Battlefield::RosterLock Battlefield::LockUnits()
{
    const int32_t count = ++m_nLockCount;
    modLog::Log("(L) Unit list lock count " + std::to_string(count));
    return RosterLock(this);
}

void Battlefield::UnlockUnits(RosterLock& lock)
{
    if (lock.m_map == nullptr) {
        return; // already released
    }
    const int32_t count = --m_nLockCount;
    modLog::Log("(U) Unit list lock count " + std::to_string(count));
    // Emptied so that the lock's destructor does not count the release a second time.
    lock.m_map = nullptr;
}


void Battlefield::PushUnit(const std::shared_ptr<clsUnitObject>& unit)
{
    RosterLock lock = LockUnits();
    m_AllUnits.push_back(unit);
    UnlockUnits(lock);
}

std::shared_ptr<clsUnitObject> Battlefield::UnitObject(int32_t index) const
{
    // Accepts indices 0 through UnitObjectCount(); any other index gives nullptr.
    if (index < 0 || index > UnitObjectCount()) {
        return nullptr;
    }
    return m_AllUnits[static_cast<size_t>(index)];
}

std::shared_ptr<clsUnitObject> Battlefield::FindUnit(int32_t id) const
{
    if (m_nFixedPositions > 0) {
        return FixedFindUnit(id); // looked up in the roster's index of IDs
    }
    // Walks from the end, so the unit nearest the top wins: with IDs 7, 3, 7, the unit at index 2
    // is returned.
    for (auto it = m_AllUnits.rbegin(); it != m_AllUnits.rend(); ++it) {
        if ((*it)->ID() == id) {
            return *it;
        }
    }
    return nullptr;
}

void Battlefield::DeleteAllUnits()
{
    // Pops from the back, so the units are released last first.
    while (!m_AllUnits.empty()) {
        m_AllUnits.pop_back();
    }
}

void Battlefield::BringUnitToTop(const clsUnitObject* unit)
{
    RosterLock lock = LockUnits();
    for (int32_t i = UnitObjectCount(); i >= 0; --i) {
        if (m_AllUnits[static_cast<size_t>(i)].get() == unit) {
            // Copied before erase so the unit stays alive while it is removed; for A, B, C,
            // bringing A to the top gives B, C, A.
            std::shared_ptr<clsUnitObject> moved = m_AllUnits[static_cast<size_t>(i)];
            m_AllUnits.erase(m_AllUnits.begin() + i);
            m_AllUnits.push_back(std::move(moved));
            // Only the match nearest the end moves; when nothing matches, nothing changes.
            break;
        }
    }
    UnlockUnits(lock);
}
