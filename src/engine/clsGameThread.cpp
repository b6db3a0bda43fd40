#include "engine/clsGameThread.h"

#include "engine/EngineText.h"
#include "foundation/BattleState.h"
#include "foundation/Battlefield.h"
#include "foundation/modLog.h"
#include "platform/Ticks.h"
#include "platform/Yield.h"

#include <exception>
#include <mutex>

namespace {

// An idle pass waits this long for a released tick before it starts over.
constexpr std::chrono::milliseconds kIdleWait(100);

// Clears the tick-running flag however the tick ends.
struct TickRunningGuard {
    BattleState& state;
    ~TickRunningGuard() { state.GameThreadRunning(false); }
};

} // namespace

clsGameThread::clsGameThread(std::shared_ptr<Semaphore> semaphore, Battlefield& map)
    : m_controlSemaphore(std::move(semaphore)), m_MapCanvas(map), m_state(map.Ground().SharedState())
{
}

clsGameThread::~clsGameThread() { Kill(); }

void clsGameThread::TimeLapse(double minutes) { m_dblTimeLapse = minutes; }

void clsGameThread::Running(bool running) { m_bRunning = running; }

void clsGameThread::Run()
{
    m_bStopping = false;
    Thread::Run();
}

void clsGameThread::Kill()
{
    m_bStopping = true;
    if (m_controlSemaphore) {
        m_controlSemaphore->Release(); // wakes a body that waits for a tick
    }
    Thread::Kill();
    // Counts left in the semaphore (the wake-up, or ticks released too late) would be taken
    // by a later run as ticks nobody asked for.
    if (m_controlSemaphore) {
        while (m_controlSemaphore->TryAcquire()) {
        }
    }
    m_state->GameThreadRunning(false);
}

void clsGameThread::WaitForTickEnd()
{
    // The flag is cleared by the tick, and by the body when it ends, so the wait cannot outlive
    // the thread; the short slices only guard against a thread that was never started.
    while (!m_state->WaitForTickEnd(kIdleWait)) {
        if (!IsRunning()) {
            return;
        }
    }
}

bool clsGameThread::Signal(std::chrono::milliseconds wait)
{
    return m_controlSemaphore && m_controlSemaphore->TryAcquire(wait);
}

void clsGameThread::Body()
{
    // A tick released to a thread that stops is never computed.
    TickRunningGuard clearOnExit{*m_state};
    modLog::Log("Main game thread starts");
    while (m_bRunning && !m_bStopping && !StopRequested()) {
        // The idle pass: wait for a released tick, at most the idle pause.
        if (!Signal(kIdleWait)) {
            YieldToScheduler();
            continue;
        }
        if (m_bStopping || StopRequested()) {
            break;
        }
        RunTick();
        YieldToScheduler();
    }
    modLog::Log("Main game thread ends");
}

void clsGameThread::RunTick()
{
    {
        TickRunningGuard clearWhenDone{*m_state};
        try {
            modLog::Log("Main game thread runs");
            const int64_t start = Ticks();
            const double lapse = m_dblTimeLapse;
            m_dblTotalCombatTimeLapse += lapse;
            RunMovement(lapse);
            m_bRunCombat = !m_bRunCombat;
            if (m_bRunCombat) {
                // Taken before the phase runs, so that every lapse reaches combat exactly
                // once even when the phase fails.
                const double total = m_dblTotalCombatTimeLapse;
                m_dblTotalCombatTimeLapse = 0;
                RunCombat(total);
            }
            modLog::Log("Main game thread finishes in " + EngineText::Seconds(start, Ticks()) +
                        " seconds");
        } catch (const std::exception& e) {
            modLog::Log(std::string("Game thread, exception in a tick: ") + e.what());
        } catch (...) {
            modLog::Log("Game thread, exception in a tick");
        }
    }
    // The dirty flag stays set: the battle's own tick clears it after its repaint.
    if (m_MapCanvas.Ground().IsDirty()) {
        ScreenRequest repaint;
        repaint.kind = ScreenRequest::Kind::Repaint;
        m_state->PushScreenRequest(repaint);
    }
}

void clsGameThread::StartPhaseSounds(bool first, int32_t firstKind, bool second, int32_t secondKind)
{
    if (first) {
        m_state->StartSoundThread(firstKind);
    }
    Sleep(5);
    if (second) {
        m_state->StartSoundThread(secondKind);
    }
    Sleep(5);
}

void clsGameThread::RunMovement(double lapse)
{
    bool infantry = false;
    bool other = false;
    bool moved = false;
    {
        BattleLock battle(m_MapCanvas.BattleMutex());
        moved = m_MapCanvas.Step3MoveUnits(lapse, infantry, other);
    }
    if (moved) {
        StartPhaseSounds(infantry, 4, other, 5);
        m_MapCanvas.Ground().Dirty(true);
    }
    Sleep(50);
    {
        BattleLock battle(m_MapCanvas.BattleMutex());
        m_MapCanvas.Step1ReactTo();
    }
    Sleep(50);
}

void clsGameThread::RunCombat(double lapse)
{
    bool musketry = false;
    bool cannon = false;
    bool fought = false;
    {
        BattleLock battle(m_MapCanvas.BattleMutex());
        fought = m_MapCanvas.Step2ResolveCombat(lapse, musketry, cannon);
    }
    if (fought) {
        StartPhaseSounds(musketry, 1, cannon, 3);
    }
    Sleep(50);
    {
        BattleLock battle(m_MapCanvas.BattleMutex());
        m_MapCanvas.Step4AfterAction(lapse);
    }
    Sleep(50);
}
