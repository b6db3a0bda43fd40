#pragma once
// The battlefield as a unit knows it: the ground it stands on, the roster it is listed in, and
// the few questions about the units around it that a unit asks while it decides for itself (its
// closest enemy, an enemy within musket range, whether its way home is clear, which way to fall
// back) or that it needs done when it leaves a fight. The engine answers them (the Battlefield,
// through its BattleQueries); the units know no more of the engine than this.
//
// Threads: under the battle mutex, like the units themselves.

#include "foundation/BattleMutex.h"

#include <cstdint>
#include <memory>

class BattleGround;
class Roster;
class clsSituation;
class clsUnitObject;

class Surroundings {
public:
    virtual BattleGround& Ground() = 0;
    virtual ::Roster& Roster() = 0;

    // The unit's closest living enemy, or nullptr (clsUnitObject::FindClosestOpfor).
    virtual std::shared_ptr<clsUnitObject> ClosestOpfor(const clsUnitObject& unit) const
        REQUIRES(BattleData) = 0;
    // A living enemy closer than half the unit's weapon range; never for artillery.
    virtual std::shared_ptr<clsUnitObject> IsEnemyUnitInInfantryWeaponRange(
        const clsUnitObject* unit) const REQUIRES(BattleData) = 0;
    // No living enemy in the unit's home direction has it within its own weapon range.
    virtual bool CalculateIsPathToHomeClear(const clsUnitObject* unit) const REQUIRES(BattleData) = 0;
    // The heading the unit falls back along.
    virtual int32_t CalculateRetreatHeading(const clsUnitObject* unit) const REQUIRES(BattleData) = 0;
    // Takes that very unit out of the situation's members; the unit forgets the situation itself.
    virtual void LeaveSituation(clsSituation& situation, const clsUnitObject& unit)
        REQUIRES(BattleData) = 0;

protected:
    Surroundings() = default;
    ~Surroundings() = default;
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;
};
