#pragma once
// Texts and small tests on the unit codes: what the unit list shows for a posture or a rule of
// engagement, the echelon number of an echelon text, and whether two units are of one side or
// are one and the same unit.

#include "foundation/BattleMutex.h"

#include <cstdint>
#include <string>

class clsUnitObject;

namespace modUnitObject {

// "No Fire", "Weapons Tight", "Weapons Free"; "Undefined" for any other code.
std::string ROEAsString(int32_t roe);
// "Hold" ... "Firing!"; "Undefined" for any other code.
std::string PostureAsString(int32_t posture);
// "Army" 5, "Corps" 4, "Division" 3, "Brigade" 2; anything else, "Battalion" included, 1.
int32_t EchelonAsInteger(const std::string& echelon);
// Both units fight for the same side.
bool IsFriend(const clsUnitObject& a, const clsUnitObject& b);
// Both refer to the very same unit object (two missing units are the same); equal IDs are not.
bool IsMe(const clsUnitObject* a, const clsUnitObject* b);
// Postures 2, 4, 5 and 8 move the unit.
bool IsMoving(int32_t posture);
bool IsMoving(const clsUnitObject& unit) REQUIRES(BattleData);

} // namespace modUnitObject
