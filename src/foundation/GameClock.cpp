/*
 * Holds the last published battle time as milliseconds in one atomic, so Publish, Clear and
 * Current share it across threads without a lock.
 */
#include "foundation/GameClock.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace {

// The start value as well as the Clear value, so Current gives nullopt until the first Publish.
constexpr int64_t kNoClock = std::numeric_limits<int64_t>::min();
std::atomic<int64_t> g_milliseconds{kNoClock};

} // namespace

namespace GameClock {

void Publish(const DateTime& date) { g_milliseconds.store(date.Milliseconds()); }

void Clear() { g_milliseconds.store(kNoClock); }

std::optional<DateTime> Current()
{
    const int64_t milliseconds = g_milliseconds.load();
    if (milliseconds == kNoClock) {
        return std::nullopt;
    }
    return DateTime::FromMilliseconds(milliseconds);
}

} // namespace GameClock
