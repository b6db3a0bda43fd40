/*
 * Clamps before casting, since casting an out-of-range double is undefined; 3e9 gives INT32_MAX,
 * and -2.7 gives -2.
 */
#include "platform/ToInt32.h"

#include <cmath>
#include <limits>

int32_t ToInt32(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value); // truncates toward zero
}
