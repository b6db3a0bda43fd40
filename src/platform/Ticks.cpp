/*
 * Counts sixtieths of a second from the first call of Ticks; 1.5 s later it gives 90.
 */
#include "platform/Ticks.h"

#include <chrono>

int64_t Ticks()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    return elapsed.count() * 60 / 1000000;
}
