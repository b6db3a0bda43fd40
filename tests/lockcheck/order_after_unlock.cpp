// Not built: see unlocked_call.cpp. An order to a unit after the lock's scope has ended.
#include "engine/Battlefield.h"
#include "units/clsUnitObject.h"

void OrderAfterTheLockWentAway(Battlefield& map, clsUnitObject& unit)
{
    {
        BattleLock battle(map.BattleMutex());
        unit.SetPosture(5);
    }
    unit.SetROE(2); // unlocked
}
