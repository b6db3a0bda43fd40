#pragma once
// Seeded random sources. Each is a 64-bit Mersenne Twister with fixed formulas, so the same
// seed gives the same draws on every machine. The battle and the effects (smoke, sounds) each
// have their own source, so the battle never depends on what the screen does.

#include <cstdint>
#include <memory>
#include <random>

class RandomSource {
public:
    explicit RandomSource(uint64_t seed);
    virtual ~RandomSource() = default;

    // Uniform in [0, 1): the top 53 bits of a draw times 2^-53.
    virtual double Uniform();
    // Uniform integer from low to high, both included (the two are swapped when high < low).
    virtual int32_t Range(int32_t low, int32_t high);

private:
    std::mt19937_64 m_engine;
};

// The seeds of the sources a battle and its effects (sounds, smoke) start with when nobody hands
// them one of their own, so that an ordinary run is as reproducible as a test.
constexpr uint64_t BattleSeed = 18630701;
constexpr uint64_t EffectsSeed = 18630703;
