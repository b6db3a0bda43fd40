// The conversion of doubles to integers, the random sources and the tick counter.
#include "platform/Random.h"
#include "platform/Ticks.h"
#include "platform/ToInt32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

// ToInt32 truncates toward zero (1.9 → 1, −1.9 → −1, −0.5 → 0) and saturates outside the int32
// range. NaN becomes 0 and the infinities become the two ends. −2147483648.9 truncates to exactly
// kMin, while −2147483647.5 stays inside the range.
TEST(ToInt32, TruncatesAndSaturates)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        double value;
        int32_t expected;
    } cases[] = {
        {0.0, 0},          {1.9, 1},        {-1.9, -1},      {-0.5, 0},
        {359.999, 359},    {1e300, kMax},   {-1e300, kMin},  {2147483647.9, kMax},
        {2147483648.0, kMax}, {-2147483648.9, kMin}, {-2147483647.5, -2147483647},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToInt32(c.value), c.expected) << c.value;
    }
}

TEST(RandomSource, FormulasAreFixed)
{
    // The first draw of the standard 64-bit twister with seed 5489 is fixed by the C++ standard.
    RandomSource source(5489);
    // Uniform keeps the top 53 bits of a 64-bit draw (shift by 11) and scales them by 2^−53,
    // giving a double in [0, 1). Pinning this formula keeps results reproducible from a seed.
    EXPECT_EQ(source.Uniform(), static_cast<double>(14514284786278117030ull >> 11) * std::ldexp(1.0, -53));
}

// The same seed gives the same sequence, even with Uniform and Range calls interleaved. Seed 43
// must differ from seed 42 at least once in 100 draws.
TEST(RandomSource, SameSeedSameDraws)
{
    RandomSource a(42);
    RandomSource b(42);
    RandomSource c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const double x = a.Uniform();
        EXPECT_EQ(x, b.Uniform());
        differs = differs || x != c.Uniform();
        EXPECT_EQ(a.Range(-5, 5), b.Range(-5, 5));
    }
    EXPECT_TRUE(differs);
}

// Range accepts its ends in either order (5, −5), and the full int32 span must not overflow.
TEST(RandomSource, RangesIncludeBothEnds)
{
    struct Case {
        int32_t low, high;
    } cases[] = {{100, 150}, {-5, 5}, {0, 1}, {7, 7}, {5, -5},
                 {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
    RandomSource source(1);
    for (const Case& c : cases) {
        const int32_t low = std::min(c.low, c.high);
        const int32_t high = std::max(c.low, c.high);
        bool sawLow = false;
        bool sawHigh = false;
        for (int i = 0; i < 5000; ++i) {
            const int32_t value = source.Range(c.low, c.high);
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
            sawLow = sawLow || value == low;
            sawHigh = sawHigh || value == high;
        }
        // Both ends are required only for spans under 100 values, where 5,000 draws make missing
        // an end very unlikely. The difference is taken in int64 because the full int32 span
        // overflows int32.
        if (static_cast<int64_t>(high) - low < 100) {
            EXPECT_TRUE(sawLow) << c.low << ".." << c.high;
            EXPECT_TRUE(sawHigh) << c.low << ".." << c.high;
        }
    }
    for (int i = 0; i < 10000; ++i) {
        const double u = source.Uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(Ticks, CountSixtiethsOfASecond)
{
    const int64_t start = Ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int64_t elapsed = Ticks() - start;
    // One tick of slack allows for where the start falls within a tick.
    EXPECT_GE(elapsed, 11); // 200 ms is 12 sixtieths
}
