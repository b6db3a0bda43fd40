#pragma once
// One engagement: the units of both sides that have come into contact. The situation owns its
// members; each member refers back to it (without owning it) through its Situation. Whoever
// takes a unit out clears both sides: Retire and RetreatShatteredUnits clear the member's
// Situation themselves, RemoveUnit leaves that to its caller (the unit's Disengage).
//
// The battle mutex guards every situation, as it guards the rest of the battlefield.

#include "foundation/BattleMutex.h"

#include <cstdint>
#include <memory>
#include <vector>

class Battlefield;
class clsUnitObject;

class clsSituation {
public:
    explicit clsSituation(Battlefield* map);

    // Appends the unit unless it is already a member (logs "... pushed onto situation #n").
    // The caller sets the unit's Situation.
    void PushUnit(const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData);
    // The last index of the members, -1 when there are none.
    int32_t NumberOfUnits() const REQUIRES(BattleData);
    // The member at that index; nullptr outside 0 to NumberOfUnits.
    std::shared_ptr<clsUnitObject> Unit(int32_t index) const REQUIRES(BattleData);
    // Living members of both sides remain.
    bool HasCombatants() const REQUIRES(BattleData);
    // That very unit object is a member.
    bool HasUnit(const clsUnitObject* unit) const REQUIRES(BattleData);
    void SituationNumber(int32_t number) REQUIRES(BattleData) { m_nSituationNumber = number; }
    int32_t SituationNumber() const REQUIRES(BattleData) { return m_nSituationNumber; }
    // Empties the situation: every member carries on with a posture of its own and no longer
    // refers to the situation.
    void Retire() REQUIRES(BattleData);
    // The nearest living enemy of the unit on the whole map (not only among the members);
    // nullptr when the situation has no members or there is no enemy.
    std::shared_ptr<clsUnitObject> FindClosestOpfor(const clsUnitObject& unit) const REQUIRES(BattleData);
    // Turns the unit to face the enemy.
    void FaceOpfor(clsUnitObject& unit, const clsUnitObject& enemy) const REQUIRES(BattleData);
    // Every member that should retreat does so and leaves; a dead one leaves as dead; one whose
    // orders forbid a retreat stays.
    void RetreatShatteredUnits() REQUIRES(BattleData);
    // Takes that very unit out of the members (the caller clears the unit's Situation).
    void RemoveUnit(const clsUnitObject* unit) REQUIRES(BattleData);

    Battlefield* Map() const { return m_MapCanvas; }

    // --- Combat resolution (clsSituation_Resolve.cpp) ------------------------------------------
    // Resolves the fire fight once 20 game seconds have accrued; dt in game minutes. True when
    // casualties were applied.
    bool Resolve(double dt) REQUIRES(BattleData);
    // The enemy member that flanks the unit, or nullptr.
    std::shared_ptr<clsUnitObject> IsFlanked(const clsUnitObject& unit) const REQUIRES(BattleData);
    // The unit's commander is on the map and alive.
    bool IsCommanded(const clsUnitObject& unit) const REQUIRES(BattleData);

private:
    std::vector<std::shared_ptr<clsUnitObject>> m_clsUnitObjects GUARDED_BY(BattleData);
    int32_t m_nSituationNumber GUARDED_BY(BattleData) = 0;
    Battlefield* m_MapCanvas = nullptr; // set by the constructor, never changed
    // game seconds over the situation's whole life
    double m_dblSeconds GUARDED_BY(BattleData) = 0;
    // game seconds since the last resolution
    double m_dblSecondsSinceLastFire GUARDED_BY(BattleData) = 0;

};
