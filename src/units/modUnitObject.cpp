/*
 * Turns posture and rules-of-engagement codes into the texts shown for a unit, and echelon names
 * into rank numbers. It also compares units by side, by identity, or by whether their posture
 * moves them.
 */
#include "units/modUnitObject.h"

#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

namespace modUnitObject {

std::string ROEAsString(int32_t roe)
{
    switch (roe) {
    case ROECode::NoFire: return "No Fire";
    case ROECode::WeaponsTight: return "Weapons Tight";
    case ROECode::WeaponsFree: return "Weapons Free";
    default: return "Undefined";
    }
}

std::string PostureAsString(int32_t posture)
{
    switch (posture) {
    case PostureCode::Hold: return "Hold";
    case PostureCode::Moving: return "Moving";
    case PostureCode::Engaged: return "Engaged";
    case PostureCode::Disengaging: return "Disengaging";
    case PostureCode::Attacking: return "Attacking!";
    case PostureCode::Defending: return "Defending";
    case PostureCode::DefendingAllHazards: return "Defending, All Hazards!";
    case PostureCode::AttackingAllHazards: return "Attacking, All Hazards!";
    case PostureCode::Dead: return "Dead";
    // Only these four postures count as moving: Moving, Disengaging, Attacking and
    // AttackingAllHazards. Hold, the defending postures, Engaged, Loading, Firing and Dead all
    // count as standing.
    case PostureCode::Loading: return "Loading";
    case PostureCode::Firing: return "Firing!";
    default: return "Undefined";
    }
}

int32_t EchelonAsInteger(const std::string& echelon)
{
    // The match is exact and case-sensitive. Higher echelons get larger numbers, so any text that
    // is misspelled or unknown ranks as 1.
    if (echelon == "Army") return 5;
    if (echelon == "Corps") return 4;
    if (echelon == "Division") return 3;
    if (echelon == "Brigade") return 2;
    return 1;
}

bool IsFriend(const clsUnitObject& a, const clsUnitObject& b)
{
    // The side is the GeoEntityID, the same value IsOpponentControlled compares against the side
    // to play.
    return a.GeoEntityID() == b.GeoEntityID();
}

bool IsMe(const clsUnitObject* a, const clsUnitObject* b)
{
    return a == b;
}

bool IsMoving(int32_t posture)
{
    return posture == PostureCode::Moving || posture == PostureCode::Disengaging ||
           posture == PostureCode::Attacking || posture == PostureCode::AttackingAllHazards;
}

bool IsMoving(const clsUnitObject& unit)
{
    // Reads the unit's posture and judges it by the code-only overload.
    return IsMoving(unit.Posture());
}

} // namespace modUnitObject
