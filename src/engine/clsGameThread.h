#pragma once
// The game thread computes the battle: one simulation tick for every tick that the battle
// releases to it through the shared semaphore. Every tick moves the units and lets them react
// to each other; the first released tick and every second one after it also resolve combat,
// with all the game time that has passed since the previous combat phase.
//
// Each simulation step runs under the battle mutex; the pauses between the steps run without
// it, so the user-interface thread can rebuild its lists, drain the dispatches and paint while a
// tick is computed. Sounds and repaints leave the thread only as requests for the screen.
//
// The battle's state (BattleState), which the thread takes from the battlefield it is made with,
// holds the flag of the tick being computed: the thread lowers it when a tick ends.

#include "platform/Semaphore.h"
#include "platform/Thread.h"

#include <atomic>
#include <chrono>
#include <memory>

class BattleState;
class Battlefield;

class clsGameThread : public Thread {
public:
    clsGameThread(std::shared_ptr<Semaphore> semaphore, Battlefield& map);
    ~clsGameThread() override;

    // The lapse, in game minutes, that the next tick will use.
    void TimeLapse(double minutes);
    void SetTimeLapse(double minutes) { TimeLapse(minutes); }
    // False ends the loop at the top of its next pass.
    void Running(bool running);

    // Starts the thread body (again, after a Kill).
    void Run();
    // Cooperative stop: asks the body to stop, wakes it if it is waiting for a tick, and waits
    // for it to end. A tick being computed is finished first, with its pauses cut short. Never
    // called from the thread's own body.
    void Kill();
    // Waits until the tick being computed, if any, has finished; returns at once when the
    // thread is not running.
    void WaitForTickEnd();

    // Takes one released tick, waiting for it at most that long; true when one was taken.
    bool Signal(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // The movement phase of one tick: units move, then react to each other.
    virtual void RunMovement(double lapse);
    // The combat phase: situations are resolved and guns fire, then the after-action step.
    virtual void RunCombat(double lapse);

protected:
    void Body() override;

private:
    void RunTick();
    // After a step that reports activity: the first sound kind when its flag is set, then the
    // second, each followed by the short pause that lets the screen keep up.
    void StartPhaseSounds(bool first, int32_t firstKind, bool second, int32_t secondKind);

    std::shared_ptr<Semaphore> m_controlSemaphore;
    std::atomic<bool> m_bRunning{true};
    Battlefield& m_MapCanvas;
    // The battle's state as the battlefield had it when the thread was made.
    std::shared_ptr<BattleState> m_state;
    // Both belong to the game thread alone.
    bool m_bRunCombat = false;
    double m_dblTotalCombatTimeLapse = 0;
    std::atomic<double> m_dblTimeLapse{0};
    std::atomic<bool> m_bStopping{false};
};
