#pragma once
// The clock of the sounds and animations: a steady count of milliseconds. Tests give the effects a
// clock of their own and move it by hand, so nothing in them waits.

#include <chrono>
#include <cstdint>
#include <functional>

using MillisecondClock = std::function<int64_t()>;

inline int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
