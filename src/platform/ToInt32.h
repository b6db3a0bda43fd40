#pragma once
// The one conversion of a double to a 32-bit integer used everywhere in the game (headings,
// pixel positions, rectangle edges, guns in action): it truncates toward zero, NaN gives 0 and
// values beyond the int32 range saturate at its ends.

#include <cstdint>

int32_t ToInt32(double value);
