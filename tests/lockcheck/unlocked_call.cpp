// Not built: scripts/lockcheck.sh compiles this file with Clang's thread-safety analysis and
// expects it to FAIL, with an error on every line marked "unlocked" and on no other line. Each
// function touches the battle without holding the battle mutex.
#include "foundation/Battlefield.h"
#include "units/clsUnitObject.h"

#include <mutex>

// A simulation step with no lock at all.
void StepWithoutTheLock(Battlefield& map)
{
    map.Step1ReactTo(); // unlocked
}

// An order to a unit after the lock's scope has ended.
void OrderAfterTheLockWentAway(Battlefield& map, clsUnitObject& unit)
{
    {
        BattleLock battle(map.BattleMutex());
        unit.SetPosture(5);
    }
    unit.SetROE(2); // unlocked
}

// A guard the checker cannot see: std::lock_guard does not count as holding the battle.
void RosterUnderAPlainGuard(Battlefield& map)
{
    std::lock_guard guard(map.BattleMutex());
    map.UnitObject(0); // unlocked
}
