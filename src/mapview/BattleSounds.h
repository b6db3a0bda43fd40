#pragma once
// The sounds the battle asks for: one player (clsSound) per kind, 1 musketry, 2 cheers, 3 cannons,
// 4 infantry marching, 5 cavalry marching, made at the kind's first request and kept until the
// main window closes. A request while the kind is still playing starts cheers and cannons over at
// once; musketry and marching start over only once they have played longer than a random 100 to
// 150 ms, so that a steady fire fight is not cut into stutters every tick.
//
// User-interface thread only: the battle queues its requests and the window plays them here.

#include "foundation/clsSound.h"

#include <array>
#include <memory>

class BattleSounds {
public:
    // random: the players' draws; a source of the effects' own seed when not given.
    explicit BattleSounds(std::shared_ptr<SoundOutput> output, MillisecondClock clock = SteadyMilliseconds,
                          std::shared_ptr<RandomSource> random = nullptr);

    // Starts, or starts again, the sound of a kind from 1 to 5; any other kind does nothing.
    void StartSoundThread(int32_t kind);
    // Stops and drops the players of every kind, writing "Killing sound, type #<kind>" to the
    // debug log for each; the sounds already playing play to their ends.
    void KillSoundThreads();
    // The player of a kind; null before the kind's first request and after KillSoundThreads.
    const clsSound* SoundThread(int32_t kind) const;

private:
    std::shared_ptr<SoundOutput> m_output;
    MillisecondClock m_clock;
    std::shared_ptr<RandomSource> m_random;
    // The players of kinds 1 to 5 (musketry, cheering, artillery, infantry, cavalry).
    std::array<std::unique_ptr<clsSound>, 5> m_threads;
};
