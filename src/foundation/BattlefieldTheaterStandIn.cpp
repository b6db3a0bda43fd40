// STAND-IN: the combat theater is not built yet. Delete this file when the engine's theater
// defines Battlefield::CreateCombatTheater.
#include "foundation/Battlefield.h"

void Battlefield::CreateCombatTheater() {}
