#pragma once
// A whole battle without a window: the shipped scenario through Battle in lockstep, with zero
// sleeps and fixed seeds, so that the same options always give the same battle. The headless
// runner prints what this returns; the tests check it.

#include "foundation/BattleMutex.h"
#include "units/PlayerOrder.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class Battlefield;

// A player's order and when it is given: just before the tick that follows `afterTicks` ticks
// (0: before the first tick, once the opening's arrivals are on the map).
struct ScheduledPlayerOrder {
    int64_t afterTicks = 0;
    PlayerOrder order;
};

struct HeadlessRunOptions {
    // The speed slider, 1 to 60 (60: 72 game seconds a tick, 600 ticks a day).
    int speedSetting = 60;
    // The side the player commands, 1 Union or 2 Confederate: the other side follows its
    // scripted orders, the player's side only what the engine makes it do.
    int sideToPlay = 1;
    // Seeds of the battle's and the effects' random sources.
    uint64_t seed = 1863;
    // Game days to fight: the run ends at the change of day after the last one.
    int days = 3;
    // When above 0, the run ends after this many ticks if the last day has not ended before.
    int64_t tickLimit = 0;
    // The width and height in pixels of the map that shows the battle, as a window of that size
    // would: the run keeps a view of the battlefield at that size and shows the battle's smoke
    // and explosions through it. The battle itself is the same at every size.
    int mapSize = 575;
    // Lockstep: each tick is computed before the screen's side of it, so the same options give
    // the same battle. Without it the two sides of a tick run at the same time, as in play.
    bool lockstep = true;
    // The player's orders, given through the battle's order path as a player would give them,
    // those due at the same tick in the order listed.
    std::vector<ScheduledPlayerOrder> playerOrders;
    // The folder that holds "game.data", "game.key" and "resources/". The run works on a copy
    // of the database in a temporary folder, never on this one.
    QString runFolder;
};

// Mean, 99th percentile and maximum, in milliseconds.
struct TimingFigures {
    double mean = 0;
    double p99 = 0;
    double max = 0;
};

// The figures of a set of samples (the 99th percentile by nearest rank); zeros when empty.
TimingFigures Summarise(std::vector<double> samples);

struct SideFigures {
    int32_t units = 0;       // on the map
    int32_t deadUnits = 0;
    int64_t men = 0;         // strength on arrival
    int64_t casualties = 0;
    int64_t present = 0;
};

// One game day, as it stands at the evening's status report.
struct DayFigures {
    int day = 0;             // 1 for 1 July
    std::string evening;     // the clock at the report
    SideFigures side[2];     // Union, Confederate
    int64_t ticks = 0;
    int64_t arrivals = 0;    // units placed since the previous report (the opening included)
    int64_t dispatches = 0;  // dispatches shown since the previous report
    int64_t ordersReceived = 0; // of them, units announcing a scripted order
    int64_t situationsFormed = 0;
    int64_t situationsResolved = 0; // situations whose members took casualties, per combat phase
    int64_t artilleryShots = 0;     // explosions at aim points
    TimingFigures gameThread;       // a whole tick on the game thread, release to end
    TimingFigures movementPhase;    // moving the units, then their reactions (every tick)
    TimingFigures combatPhase;      // resolution and fire, then after-action (every second tick)
    TimingFigures userInterface;    // the tick's user-interface side
};

struct HeadlessRunResult {
    bool ok = false;
    std::string failure;            // why the run could not start (as the player is told it)
    // The message boxes, at the start (rows left out, ...) and during the battle (a read of
    // the scenario that failed).
    std::vector<std::string> messages;
    std::vector<DayFigures> days;   // the days whose evening came
    int64_t ticks = 0;
    double seconds = 0;             // wall-clock time of the whole run
    uint64_t checksum = 0;
    std::vector<std::string> refusedOrders; // what the player was told of each refused order
    std::vector<std::string> brokenState; // empty when the final state is sound
};

HeadlessRunResult RunHeadlessBattle(const HeadlessRunOptions& options);

// A fingerprint of the battle's state: every unit's identity, strength, condition, posture,
// position and route, and the combat situations.
uint64_t BattleChecksum(Battlefield& map) REQUIRES(BattleData);

// What is wrong with the battle's state, one line per fault: negative or impossible strengths,
// positions that are not numbers, fatigue outside 0 to 1, a situation still open with one side
// gone.
std::vector<std::string> BrokenStateReport(Battlefield& map) REQUIRES(BattleData);
