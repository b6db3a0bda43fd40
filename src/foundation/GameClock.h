#pragma once
// The battle's clock as everyone may read it: the battle publishes its clock here whenever it
// changes, and readers (the debug log, scripted orders) need no other lock.

#include "platform/DateTime.h"

#include <optional>

namespace GameClock {

void Publish(const DateTime& date);
// Back to "no clock yet".
void Clear();
std::optional<DateTime> Current();

} // namespace GameClock
