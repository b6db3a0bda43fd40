#include "platform/Random.h"

#include <cmath>
#include <mutex>
#include <utility>

RandomSource::RandomSource(uint64_t seed) : m_engine(seed) {}

double RandomSource::Uniform()
{
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

int32_t RandomSource::Range(int32_t low, int32_t high)
{
    if (high < low) {
        std::swap(low, high);
    }
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    const int64_t offset = static_cast<int64_t>(std::floor(Uniform() * static_cast<double>(span)));
    return static_cast<int32_t>(low + offset);
}

namespace {

// Fixed seeds, so that an ordinary run is as reproducible as a test.
constexpr uint64_t kBattleSeed = 18630701;

std::mutex g_sourcesMutex;
std::shared_ptr<RandomSource> g_battle;

std::shared_ptr<RandomSource> Get(std::shared_ptr<RandomSource>& slot, uint64_t seed)
{
    std::lock_guard<std::mutex> guard(g_sourcesMutex);
    if (!slot) {
        slot = std::make_shared<RandomSource>(seed);
    }
    return slot;
}

void Set(std::shared_ptr<RandomSource>& slot, std::shared_ptr<RandomSource> source)
{
    std::lock_guard<std::mutex> guard(g_sourcesMutex);
    slot = std::move(source);
}

} // namespace

std::shared_ptr<RandomSource> BattleRandom() { return Get(g_battle, kBattleSeed); }
void SetBattleRandom(std::shared_ptr<RandomSource> source) { Set(g_battle, std::move(source)); }
