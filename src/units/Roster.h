#pragma once
// The roster: every unit on the battlefield, dead ones included, in drawing order (the last is
// drawn on top), and the side the player commands. The Battlefield owns it; the units look their
// commanders up in it and the engine walks it.
//
// Threads: the battle mutex guards it (every operation here needs it held). The user-interface
// thread marks its changes to the roster with LockUnits, which counts them in the log and takes
// no lock of its own.

#include "foundation/BattleMutex.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class clsUnitObject;

class Roster {
public:
    Roster();
    ~Roster();
    Roster(const Roster&) = delete;
    Roster& operator=(const Roster&) = delete;

    // A mark of the roster being changed, as its holder keeps it: released by UnlockUnits, or
    // when it goes (the battle mutex still held).
    class RosterLock {
    public:
        RosterLock(RosterLock&& other) noexcept;
        RosterLock& operator=(RosterLock&&) = delete;
        ~RosterLock() REQUIRES(BattleData);
        bool Held() const { return m_roster != nullptr; }

    private:
        friend class Roster;
        explicit RosterLock(Roster* roster);
        Roster* m_roster;
    };

    // Appends the unit; it is drawn on top.
    void PushUnit(const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData);
    // The unit at that index; nullptr past either end.
    std::shared_ptr<clsUnitObject> UnitObject(int32_t index) const REQUIRES(BattleData);
    // The roster's last index, -1 when it is empty.
    int32_t UnitObjectCount() const REQUIRES(BattleData)
    {
        return static_cast<int32_t>(m_AllUnits.size()) - 1;
    }
    // Every unit in roster order, for the walks of the engine's queries.
    const std::vector<std::shared_ptr<clsUnitObject>>& Units() const REQUIRES(BattleData)
    {
        return m_AllUnits;
    }
    // The unit with that ID nearest the end of the roster, or nullptr.
    std::shared_ptr<clsUnitObject> FindUnit(int32_t id) const REQUIRES(BattleData);
    // Marks a change of the roster ("(L) Unit list lock count n" in the log) until UnlockUnits
    // ("(U) ..."). It orders nothing: the battle mutex does.
    RosterLock LockUnits() REQUIRES(BattleData);
    void UnlockUnits(RosterLock& lock) REQUIRES(BattleData);
    // The side the player commands: 1 Union, 2 Confederate (0 before the battle starts).
    int32_t SideToPlay() const REQUIRES(BattleData) { return m_nSideToPlay; }
    void SideToPlay(int32_t side) REQUIRES(BattleData) { m_nSideToPlay = side; }
    // Empties the roster, last unit first. The caller marks the change with LockUnits.
    void DeleteAllUnits() REQUIRES(BattleData);
    // Moves the unit to the end of the roster, a change marked with LockUnits, so that it is
    // drawn on top; a unit not in the roster changes nothing.
    void BringUnitToTop(const clsUnitObject* unit) REQUIRES(BattleData);

    // While one of these lives, the roster keeps its units, their IDs and their order (its holder
    // sees to that): FindUnit then looks the ID up in an index made at the first look-up instead
    // of walking the roster, with the same answers. They nest; the outermost one starts a new
    // index.
    class FixedOrder {
    public:
        explicit FixedOrder(Roster& roster) REQUIRES(BattleData);
        ~FixedOrder() REQUIRES(BattleData);
        FixedOrder(const FixedOrder&) = delete;
        FixedOrder& operator=(const FixedOrder&) = delete;
        bool Outermost() const { return m_outermost; }

    private:
        Roster& m_roster;
        bool m_outermost;
    };

private:
    // FindUnit while the order is fixed.
    std::shared_ptr<clsUnitObject> FixedFindUnit(int32_t id) const REQUIRES(BattleData);

    std::vector<std::shared_ptr<clsUnitObject>> m_AllUnits GUARDED_BY(BattleData);
    int32_t m_nLockCount GUARDED_BY(BattleData) = 0; // for the log only
    int32_t m_nSideToPlay GUARDED_BY(BattleData) = 0;
    // While the order is fixed (m_nFixedOrder above 0): the roster index of the unit with each
    // ID nearest the end of the roster, made at the first look-up.
    int32_t m_nFixedOrder GUARDED_BY(BattleData) = 0;
    mutable std::unordered_map<int32_t, int32_t> m_byID GUARDED_BY(BattleData);
    mutable bool m_byIDMade GUARDED_BY(BattleData) = false;
};
