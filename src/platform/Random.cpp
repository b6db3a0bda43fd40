#include "platform/Random.h"

#include <cmath>
#include <utility>

RandomSource::RandomSource(uint64_t seed) : m_engine(seed) {}

double RandomSource::Uniform()
{
    // Dropping the low 11 bits leaves 53, so the largest result is (2^53 - 1) * 2^-53, which is
    // below 1.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

int32_t RandomSource::Range(int32_t low, int32_t high)
{
    if (high < low) {
        std::swap(low, high);
    }
    // The span is computed in 64 bits because the full int32 range gives 2^32.
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    // In Range(1, 6), a draw of 0.999 gives floor(5.994) = 5, so the result is 6.
    const int64_t offset = static_cast<int64_t>(std::floor(Uniform() * static_cast<double>(span)));
    return static_cast<int32_t>(low + offset);
}
