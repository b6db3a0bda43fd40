#pragma once
// A steady tick counter in sixtieths of a second since the program started, for timings.

#include <cstdint>

int64_t Ticks();
