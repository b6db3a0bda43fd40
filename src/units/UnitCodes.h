#pragma once
// The small codes that steer a unit: side, type, posture, rules of engagement, orders code and
// shell type. Units keep them as plain 32-bit integers (that is how saved games store them);
// these names only make the rules readable.

#include <cstdint>

namespace SideCode {
constexpr int32_t Union = 1;
constexpr int32_t Confederate = 2;
} // namespace SideCode

namespace UnitType {
constexpr int32_t Infantry = 1;
constexpr int32_t Cavalry = 2;
constexpr int32_t Artillery = 3;
constexpr int32_t Headquarters = 100;
} // namespace UnitType

namespace PostureCode {
constexpr int32_t Hold = 1;
constexpr int32_t Moving = 2;
constexpr int32_t Engaged = 3;
constexpr int32_t Disengaging = 4;
constexpr int32_t Attacking = 5;
constexpr int32_t Defending = 6;
constexpr int32_t DefendingAllHazards = 7;
constexpr int32_t AttackingAllHazards = 8;
constexpr int32_t Dead = 9;
constexpr int32_t Loading = 10;
constexpr int32_t Firing = 11;
} // namespace PostureCode

namespace ROECode {
constexpr int32_t NoFire = 0;
constexpr int32_t WeaponsTight = 1;
constexpr int32_t WeaponsFree = 2;
} // namespace ROECode

// Always derived from the posture.
namespace OrdersCode {
constexpr int32_t Attack = 1;
constexpr int32_t AttackAllHazards = 2;
constexpr int32_t Defend = 3;
constexpr int32_t DefendAllHazards = 4;
constexpr int32_t Move = 5;
constexpr int32_t Hold = 6;
constexpr int32_t Disengage = 7;
} // namespace OrdersCode

namespace ShellKind {
constexpr int32_t Shell = 1;
constexpr int32_t Canister = 2;
} // namespace ShellKind

// The sounds a unit asks for.
namespace SoundKind {
constexpr int32_t Cheers = 2;
} // namespace SoundKind

namespace UnitLimits {
// A retreating unit rested down to this fatigue can take up its old route again.
constexpr double RecoveredFatigue = 0.2;
} // namespace UnitLimits
