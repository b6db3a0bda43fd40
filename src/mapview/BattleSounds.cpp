/*
 * Keeps one sound player for each kind, in a slot at the kind minus one, and creates it on the
 * kind's first request. Each later request runs a stopped player again, or restarts a running one
 * by the kind's rule. KillSoundThreads stops and drops all five players in KillOrder.
 */
#include "mapview/BattleSounds.h"

#include "foundation/modLog.h"
#include "platform/Random.h"

namespace {

constexpr int32_t Musketry = 1;
constexpr int32_t Cheers = 2;
constexpr int32_t Cannons = 3;
constexpr int32_t InfantryMarching = 4;
constexpr int32_t CavalryMarching = 5;

// The order in which the players are stopped.
constexpr int32_t KillOrder[] = {Cannons, CavalryMarching, Cheers, InfantryMarching, Musketry};

} // namespace

BattleSounds::BattleSounds(std::shared_ptr<SoundOutput> output, MillisecondClock clock,
                           std::shared_ptr<RandomSource> random)
    : m_output(std::move(output)), m_clock(std::move(clock)),
      m_random(random ? std::move(random) : std::make_shared<RandomSource>(EffectsSeed))
{
}

void BattleSounds::StartSoundThread(int32_t kind)
{
    if (kind < Musketry || kind > CavalryMarching) {
        return;
    }
    // A reference, so a new player is stored in the kind's own slot.
    std::unique_ptr<clsSound>& thread = m_threads[static_cast<size_t>(kind - 1)];
    if (!thread) {
        thread = std::make_unique<clsSound>(m_output, m_clock, m_random);
        thread->SetType(kind);
        thread->Run();
        return;
    }
    if (!thread->IsRunning()) {
        thread->Run();
        return;
    }
    // A cheer or a cannon shot heard again replaces the one still playing at once.
    if (kind == Cheers || kind == Cannons) {
        thread->Kill();
        thread->Run();
        return;
    }
    // Musketry and marching: a sound just begun is left to play.
    const int32_t draw = m_random->Range(100, 150);
    // With a draw of 120, a sound playing for 130 ms restarts, while one playing for 90 ms goes
    // on.
    if (draw < thread->TimeInMSPlaying()) {
        thread->Kill();
        thread->Run();
    }
}

void BattleSounds::KillSoundThreads()
{
    for (const int32_t kind : KillOrder) {
        std::unique_ptr<clsSound>& thread = m_threads[static_cast<size_t>(kind - 1)];
        if (thread) {
            modLog::Log("Killing sound, type #" + std::to_string(thread->Type()));
            thread->Kill();
            // The slot is emptied, so SoundThread answers null and the next request makes a new
            // player.
            thread.reset();
        }
    }
}

const clsSound* BattleSounds::SoundThread(int32_t kind) const
{
    // Same check as StartSoundThread, so an unknown kind never indexes past the five slots.
    if (kind < Musketry || kind > CavalryMarching) {
        return nullptr;
    }
    return m_threads[static_cast<size_t>(kind - 1)].get();
}
