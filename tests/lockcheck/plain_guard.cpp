// Not built: see unlocked_call.cpp. A guard the checker cannot see: std::lock_guard takes the
// battle mutex, but only a BattleLock tells the checker that the battle is held.
#include "engine/Battlefield.h"

#include <mutex>

int32_t RosterUnderAPlainGuard(Battlefield& map)
{
    std::lock_guard guard(map.BattleMutex());
    return map.Roster().UnitObjectCount(); // unlocked
}
