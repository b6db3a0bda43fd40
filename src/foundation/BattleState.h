#pragma once
// What one battle shares between its threads beside the battlefield itself: the dispatches for
// the player, the requests for the screen, the game clock as everyone may read it, the flag of
// the tick being computed and the battle's random source. The battle makes one and hands it to
// its battlefield, through which the game thread, the units, the situations and the guns reach
// it; a battlefield made without a battle (tests, tools) has one of its own. Nothing here
// outlives its battle, so a new battle starts with empty queues, no clock, no tick running and a
// fresh random source of the battle's seed.
//
// Threads: every operation may be called from any thread, with or without the battle mutex;
// each part has its own guard. Pushing a dispatch takes the dispatches' lock, then the debug
// log's.

#include "platform/DateTime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RandomSource;

// What the battle asks of the screen. The battle never touches a widget: it queues requests and
// the user-interface thread drains them, playing sounds and animations.
struct ScreenRequest {
    enum class Kind { Sound, Explosion, Gunsmoke, Repaint };
    Kind kind = Kind::Repaint;
    int32_t soundKind = 0; // Sound: 1 musketry, 2 cheers, 3 cannons, 4 infantry, 5 cavalry marching
    int32_t x = 0;         // Explosion, Gunsmoke: centre in the battle's pixels (design size)
    int32_t y = 0;
};

class BattleState {
public:
    BattleState();
    ~BattleState();
    BattleState(const BattleState&) = delete;
    BattleState& operator=(const BattleState&) = delete;

    // --- Dispatches ------------------------------------------------------------------------------
    // Both threads push; the battle drains them first in, first out into the dispatches list.

    // Appends the dispatch and writes it to the debug log.
    void PushGameMessage(const std::string& text);
    // Takes every queued dispatch, oldest first.
    std::vector<std::string> DrainGameMessages();

    // --- Requests for the screen -----------------------------------------------------------------
    void PushScreenRequest(const ScreenRequest& request);
    // Takes every queued request, oldest first.
    std::vector<ScreenRequest> DrainScreenRequests();
    // Asks for the sound of that kind; returns at once.
    void StartSoundThread(int32_t kind);
    // Asks for an explosion or a puff of gun smoke centred on (x, y) in the battle's pixels, the
    // map's design size; the view shows it at its own size.
    void StartExplosionThread(int32_t x, int32_t y);
    void StartGunsmokeThread(int32_t x, int32_t y);

    // --- The game clock --------------------------------------------------------------------------
    // The battle publishes its clock here whenever it changes; readers (the debug log) need no
    // lock. No clock until the first publication.
    void PublishClock(const DateTime& date) { m_clockMilliseconds.store(date.Milliseconds()); }
    std::optional<DateTime> Clock() const;

    // --- The tick --------------------------------------------------------------------------------
    // True from the release of a tick until the game thread has finished computing it. The
    // battle raises it before the release; the game thread lowers it when the tick ends.
    bool GameThreadRunning() const { return m_bGameThreadRunning.load(); }
    void GameThreadRunning(bool running);
    // Waits until no tick is being computed, at most that long; false when a tick is still being
    // computed when the time is up.
    bool WaitForTickEnd(std::chrono::milliseconds timeout);

    // --- The battle's random source --------------------------------------------------------------
    // The guns' draws (game thread). A battle starts with a source of the battle's seed;
    // SetRandomSource(nullptr) gives it a fresh one of that seed.
    std::shared_ptr<RandomSource> Random() const;
    void SetRandomSource(std::shared_ptr<RandomSource> source);

private:
    std::mutex m_messagesMutex;
    std::vector<std::string> m_messages;

    std::mutex m_requestsMutex;
    std::deque<ScreenRequest> m_requests;

    static constexpr int64_t kNoClock = std::numeric_limits<int64_t>::min();
    std::atomic<int64_t> m_clockMilliseconds{kNoClock};

    std::mutex m_tickMutex;
    std::condition_variable m_tickEnded;
    std::atomic<bool> m_bGameThreadRunning{false};

    mutable std::mutex m_randomMutex; // guards the pointer; the source is the game thread's
    std::shared_ptr<RandomSource> m_random;
};
