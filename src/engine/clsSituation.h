#pragma once
// One engagement: the units of both sides that have come into contact. The situation owns its
// members; each member refers back to it (without owning it) through its Situation. Whoever
// takes a unit out clears both sides: Retire and RetreatShatteredUnits clear the member's
// Situation themselves, RemoveUnit leaves that to its caller (the unit's Disengage).
//
// The situation's lock is the named lock "ProtectSituations" followed by its number at the time
// of the call; situations that happen to share a number share the lock. Under the battle mutex
// the lock orders nothing more, but it is kept so that the log shows the same story.

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

class Battlefield;
class clsUnitObject;

class clsSituation {
public:
    explicit clsSituation(Battlefield* map);

    // Appends the unit unless it is already a member (logs "... pushed onto situation #n").
    // The caller sets the unit's Situation.
    void PushUnit(const std::shared_ptr<clsUnitObject>& unit);
    // The last index of the members, -1 when there are none.
    int32_t NumberOfUnits() const;
    // The member at that index; nullptr outside 0 to NumberOfUnits.
    std::shared_ptr<clsUnitObject> Unit(int32_t index) const;
    // Living members of both sides remain.
    bool HasCombatants() const;
    // That very unit object is a member.
    bool HasUnit(const clsUnitObject* unit) const;
    void SituationNumber(int32_t number) { m_nSituationNumber = number; }
    int32_t SituationNumber() const { return m_nSituationNumber; }
    // Empties the situation: every member carries on with a posture of its own and no longer
    // refers to the situation.
    void Retire();
    // The nearest living enemy of the unit on the whole map (not only among the members);
    // nullptr when the situation has no members or there is no enemy.
    std::shared_ptr<clsUnitObject> FindClosestOpfor(const clsUnitObject& unit) const;
    // Turns the unit to face the enemy.
    void FaceOpfor(clsUnitObject& unit, const clsUnitObject& enemy) const;
    // Every member that should retreat does so and leaves; a dead one leaves as dead; one whose
    // orders forbid a retreat stays.
    void RetreatShatteredUnits();
    // Takes that very unit out of the members (the caller clears the unit's Situation).
    void RemoveUnit(const clsUnitObject* unit);

    Battlefield* Map() const { return m_MapCanvas; }

    // --- Combat resolution (clsSituation_Resolve.cpp) ------------------------------------------
    // Resolves the fire fight once 20 game seconds have accrued; dt in game minutes. True when
    // casualties were applied.
    bool Resolve(double dt);
    // The enemy member that flanks the unit, or nullptr.
    std::shared_ptr<clsUnitObject> IsFlanked(const clsUnitObject& unit) const;
    // The unit's commander is on the map and alive.
    bool IsCommanded(const clsUnitObject& unit) const;

private:
    std::string LockName() const;

    std::vector<std::shared_ptr<clsUnitObject>> m_clsUnitObjects;
    int32_t m_nSituationNumber = 0;
    Battlefield* m_MapCanvas = nullptr;
    double m_dblSeconds = 0;               // game seconds over the situation's whole life
    double m_dblSecondsSinceLastFire = 0;  // game seconds since the last resolution
};
