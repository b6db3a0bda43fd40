// The roster of units: append, read by index, find by ID, the marks of a change of the roster,
// the side the player commands, emptying it for a restore, and the index of IDs while the order
// is fixed.
#include "units/Roster.h"

#include "foundation/modLog.h"
#include "units/clsUnitObject.h"

#include <cassert>
#include <string>

Roster::Roster() = default;

Roster::~Roster() = default;

Roster::RosterLock::RosterLock(Roster* roster) : m_roster(roster) {}

Roster::RosterLock::RosterLock(RosterLock&& other) noexcept : m_roster(other.m_roster)
{
    other.m_roster = nullptr;
}

Roster::RosterLock::~RosterLock()
{
    if (m_roster != nullptr) {
        m_roster->UnlockUnits(*this);
    }
}

Roster::RosterLock Roster::LockUnits()
{
    const int32_t count = ++m_nLockCount;
    modLog::Log("(L) Unit list lock count " + std::to_string(count));
    return RosterLock(this);
}

void Roster::UnlockUnits(RosterLock& lock)
{
    if (lock.m_roster == nullptr) {
        return; // already released
    }
    const int32_t count = --m_nLockCount;
    modLog::Log("(U) Unit list lock count " + std::to_string(count));
    lock.m_roster = nullptr;
}

void Roster::PushUnit(const std::shared_ptr<clsUnitObject>& unit)
{
    RosterLock lock = LockUnits();
    m_AllUnits.push_back(unit);
    UnlockUnits(lock);
}

std::shared_ptr<clsUnitObject> Roster::UnitObject(int32_t index) const
{
    if (index < 0 || index > UnitObjectCount()) {
        return nullptr;
    }
    return m_AllUnits[static_cast<size_t>(index)];
}

std::shared_ptr<clsUnitObject> Roster::FindUnit(int32_t id) const
{
    if (m_nFixedOrder > 0) {
        return FixedFindUnit(id); // looked up in the roster's index of IDs
    }
    for (auto it = m_AllUnits.rbegin(); it != m_AllUnits.rend(); ++it) {
        if ((*it)->ID() == id) {
            return *it;
        }
    }
    return nullptr;
}

void Roster::DeleteAllUnits()
{
    while (!m_AllUnits.empty()) {
        m_AllUnits.pop_back();
    }
}

void Roster::BringUnitToTop(const clsUnitObject* unit)
{
    RosterLock lock = LockUnits();
    for (int32_t i = UnitObjectCount(); i >= 0; --i) {
        if (m_AllUnits[static_cast<size_t>(i)].get() == unit) {
            std::shared_ptr<clsUnitObject> moved = m_AllUnits[static_cast<size_t>(i)];
            m_AllUnits.erase(m_AllUnits.begin() + i);
            m_AllUnits.push_back(std::move(moved));
            break;
        }
    }
    UnlockUnits(lock);
}

// ---- The order fixed ----

Roster::FixedOrder::FixedOrder(Roster& roster)
    : m_roster(roster), m_outermost(roster.m_nFixedOrder++ == 0)
{
    if (m_outermost) {
        m_roster.m_byID.clear(); // kept for its buckets
        m_roster.m_byIDMade = false;
    }
}

Roster::FixedOrder::~FixedOrder()
{
    --m_roster.m_nFixedOrder;
#ifndef NDEBUG
    // Nobody changed IDs or places in the roster while its order was fixed.
    if (m_outermost) {
        for (const auto& [id, index] : m_roster.m_byID) {
            assert(m_roster.m_AllUnits[static_cast<size_t>(index)]->ID() == id);
        }
    }
#endif
}

std::shared_ptr<clsUnitObject> Roster::FixedFindUnit(int32_t id) const
{
    if (!m_byIDMade) {
        m_byID.reserve(m_AllUnits.size());
        for (size_t i = 0; i < m_AllUnits.size(); ++i) {
            if (m_AllUnits[i] != nullptr) {
                m_byID[m_AllUnits[i]->ID()] = static_cast<int32_t>(i); // the later one stays
            }
        }
        m_byIDMade = true;
    }
    const auto found = m_byID.find(id);
    return found == m_byID.end() ? nullptr : m_AllUnits[static_cast<size_t>(found->second)];
}
