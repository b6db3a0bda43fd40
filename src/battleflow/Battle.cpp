#include "battleflow/Battle.h"

#include "battleflow/LoadChecks.h"

#include "engine/Battlefield.h"
#include "engine/clsGameThread.h"
#include "foundation/BattleState.h"
#include "foundation/modDatabase.h"
#include "foundation/modDate.h"
#include "foundation/modLog.h"
#include "platform/Database.h"
#include "platform/NilObjectError.h"
#include "platform/Semaphore.h"
#include "platform/Sleeper.h"
#include "platform/Yield.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>

namespace {

using SteadyClock = std::chrono::steady_clock;

double MillisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

} // namespace

Battle::Battle(Battlefield& map, BattleScreen& screen)
    : m_map(map), m_screen(screen), m_state(std::make_shared<BattleState>())
{
    {
        BattleLock lock(m_map.BattleMutex());
        m_map.Ground().UseState(m_state);
    }
    // The log stamps its lines with this battle's clock while the battle lives.
    m_logClock = modLog::RegisterClock([state = m_state] { return state->Clock(); });
    // Until Initialize runs, the battle stands at its opening moment, so that nothing later
    // finds a clock or a mark missing even when set-up stops part-way.
    m_date = modDate::GameDateOrigin();
    m_dateLastCheckedUnits = modDate::MorningMark(m_date);
    m_dateLastCheckedOrders = modDate::MorningMark(m_date);
    m_dateLastCheckedDayChange = m_date;
}

Battle::~Battle()
{
    Cleanup();
    m_clsGameThread.reset();
    modLog::UnregisterClock(m_logClock);
}

void Battle::SetGameThreadSleeper(std::shared_ptr<Sleeper> sleeper)
{
    m_gameThreadSleeper = std::move(sleeper);
}

void Battle::SetGameThreadFactory(GameThreadFactory factory)
{
    m_gameThreadFactory = std::move(factory);
}

// --- Start-up and shut-down --------------------------------------------------------------------

bool Battle::Open()
{
    Initialize();
    if (!m_strSetUpFailure.empty()) {
        m_screen.ShowMessage(m_strSetUpFailure);
    } else if (!m_leftOutRows.empty()) {
        m_screen.ShowMessage(loadcheck::LeftOutMessage(m_leftOutRows));
    }
    PushGameMessage("Sir, welcome to Dunsmarrow ...");
    UpdateGameMessages();
    return m_strSetUpFailure.empty();
}

void Battle::Initialize()
{
    m_strSetUpFailure.clear();
    m_leftOutRows.clear();
    m_arrivalRowsLeftOut.clear();
    m_unreadTables.clear();
    m_readFailuresToShow.clear();
    try {
        // A battle set up again first stops the thread of the previous one, and lets go of it
        // and its semaphore: should this set-up stop part-way, no tick may be handed to a
        // thread that will never take it (the tick-running flag would stay up for good).
        Cleanup();
        m_clsGameThread.reset();
        m_controlSemaphore.reset();

        // The scenario is read through before anything is set up or written. Its unusable
        // rows are left out (and the player is told which); without a table or column it
        // needs, or without a single unit, there is no battle to set up.
        const std::shared_ptr<Database> database = modDatabase::GameDatabase();
        if (!database) {
            throw NilObjectError("the game database is not open");
        }
        loadcheck::ScenarioReport scenario = loadcheck::CheckScenario(*database);
        m_leftOutRows = std::move(scenario.leftOut);
        m_arrivalRowsLeftOut = std::move(scenario.arrivalRowsLeftOut);
        if (scenario.usableArrivals == 0) {
            throw ScenarioError("the scenario has no units");
        }

        // An older file's saved games are brought up to date before anything reads them, and
        // the player hears what became of them: how many went, or why none did. A current
        // table says nothing.
        std::string savedGames;
        modDatabase::ApplyNecessaryUpdates(&savedGames);
        if (!savedGames.empty()) {
            m_screen.ShowMessage(savedGames);
        }
        LoadPreferences();

        SetGameDate(modDate::GameDateOrigin());
        m_dateLastCheckedUnits = modDate::MorningMark(m_date);
        m_dateLastCheckedOrders = modDate::MorningMark(m_date);
        m_dateLastCheckedDayChange = DateTime::FromFields(m_date.Year(), m_date.Month(),
                                                          m_date.Day(), m_date.Hour(),
                                                          m_date.Minute(), m_date.Second());

        // The battle starts paused.
        m_bRunning = false;
        m_screen.Pause();

        {
            BattleLock lock(m_map.BattleMutex());
            m_map.Initialize();
            // The opening deployment: the arrivals due by the start time. Rows that cannot be
            // read end the set-up here.
            CheckForNewUnitsHeld(TimelineRead::Opening);
        }

        m_screen.ShowClock(m_date, true);

        {
            BattleLock lock(m_map.BattleMutex());
            m_map.Roster().SideToPlay(1);
        }

        // One count, taken at once: the game thread waits for the first tick's release.
        m_controlSemaphore = std::make_shared<Semaphore>(1);
        m_controlSemaphore->Acquire();

        m_state->GameThreadRunning(false);
        if (m_gameThreadFactory) {
            m_clsGameThread = m_gameThreadFactory(m_controlSemaphore, m_map);
        } else {
            m_clsGameThread = std::make_unique<clsGameThread>(m_controlSemaphore, m_map);
        }
        if (m_gameThreadSleeper) {
            m_clsGameThread->SetSleeper(m_gameThreadSleeper);
        }
        m_clsGameThread->Run();
    } catch (const ReadError& error) {
        // The player hears which table and what to do; the database's own words go to the log.
        modLog::Log(std::string("Exception, Initialize(): ") + error.what());
        m_strSetUpFailure = "The battle could not be set up: " + error.Subject() +
                            " cannot be read. " + error.ForPlayer();
    } catch (const std::exception& error) {
        modLog::Log("Exception, Initialize()");
        m_strSetUpFailure = "The battle could not be set up: " + std::string(error.what()) + ".";
    }
    if (!m_strSetUpFailure.empty()) {
        if (!m_leftOutRows.empty()) {
            m_strSetUpFailure += "\n\n" + loadcheck::LeftOutMessage(m_leftOutRows);
        }
    }
}

void Battle::LoadPreferences()
{
    const std::shared_ptr<Database> database = modDatabase::GameDatabase();
    if (!database) {
        throw NilObjectError("LoadPreferences: no game database");
    }
    const std::unique_ptr<RecordSet> row = database->SQLSelect("SELECT * FROM GeneralPreferences");
    if (modDatabase::IsValidRSwRecord(row)) {
        m_nPromptBeforeExit = row->Field("promptbeforeexit").IntegerValue();
        m_nShowSplashScreenAtStartup = row->Field("showsplashscreen").IntegerValue();
    }
}

void Battle::Cleanup()
{
    if (!m_clsGameThread) {
        return;
    }
    m_clsGameThread->Running(false);
    m_clsGameThread->Kill();
    // A tick released but never taken leaves the flag up: the next battle must not wait on it.
    m_state->GameThreadRunning(false);
}

// --- The tick ----------------------------------------------------------------------------------

void Battle::RunGame()
{
    try {
        // The clock stands still while the player draws a move, and while the game thread is
        // still computing the previous tick.
        if (m_bMoveBeingDrawn) {
            return;
        }
        if (m_state->GameThreadRunning()) {
            return;
        }

        const int speed = std::clamp(m_screen.SpeedSetting(), 1, 60);
        const double lapse = static_cast<double>(speed) * 0.02; // game minutes
        // 1.2 game seconds per step of the slider, exactly.
        SetGameDate(m_date.AddMilliseconds(static_cast<int64_t>(speed) * 1200));
        m_screen.ShowClock(m_date, true);

        if (!m_clsGameThread || !m_controlSemaphore) {
            // Set-up stopped before the game thread existed: the clock moves and nothing else.
            modLog::Log("General Exception");
            return;
        }

        // Hand the tick over. The flag goes up before the release, since the game thread
        // takes it down when the tick is done.
        m_clsGameThread->SetTimeLapse(lapse);
        const SteadyClock::time_point released = SteadyClock::now();
        m_state->GameThreadRunning(true);
        try {
            m_controlSemaphore->Release();
        } catch (const std::system_error&) {
            m_state->GameThreadRunning(false);
            modLog::Log("Busy! Locking exception.");
        }

        m_lastTiming = TickTiming{};
        if (m_bLockstep) {
            WaitForTickEnd();
            m_lastTiming.gameThreadMs = MillisecondsSince(released);
        }

        // The user-interface side of the tick, while the game thread computes (or after it has,
        // in lockstep).
        const SteadyClock::time_point userSide = SteadyClock::now();
        m_screen.UpdateUnits();
        UpdateGameMessages();
        CheckForNewUnits();
        CheckForNewOrders();
        CheckForDayChange();
        ShowReadFailures();
        if (m_map.Ground().MapDirty()) {
            m_map.Ground().MapDirty(false);
            m_screen.Repaint();
        }
        m_lastTiming.userInterfaceMs = MillisecondsSince(userSide);
    } catch (const std::exception&) {
        modLog::Log("General Exception");
    }
}

void Battle::WaitForTickEnd()
{
    if (!m_clsGameThread) {
        return;
    }
    m_clsGameThread->WaitForTickEnd();
}

// --- Pause and resume --------------------------------------------------------------------------

void Battle::RespondToGoStop(bool go)
{
    try {
        m_bRunning = go;
        if (go) {
            m_screen.Resume();
        } else {
            m_screen.Pause();
        }
    } catch (...) {
        // The switch shows what it can; a screen that fails leaves the state as set.
    }
}

void Battle::ShowStatus()
{
    const bool wasRunning = Running();
    if (wasRunning) {
        RespondToGoStop(false);
    }
    m_screen.ShowStatus();
    if (wasRunning) {
        RespondToGoStop(true);
    }
}

void Battle::SetGameDate(const DateTime& date)
{
    m_date = date;
    PublishClock();
}

void Battle::PublishClock() { m_state->PublishClock(m_date); }

// --- Dispatches --------------------------------------------------------------------------------

void Battle::PushGameMessage(const std::string& text) { m_state->PushGameMessage(text); }

std::string Battle::GetGameMessage()
{
    if (m_pendingMessages.empty()) {
        std::vector<std::string> queued = m_state->DrainGameMessages();
        m_pendingMessages.insert(m_pendingMessages.end(), std::make_move_iterator(queued.begin()),
                                 std::make_move_iterator(queued.end()));
    }
    if (m_pendingMessages.empty()) {
        return {};
    }
    std::string oldest = std::move(m_pendingMessages.front());
    m_pendingMessages.pop_front();
    return oldest;
}

void Battle::UpdateGameMessages()
{
    std::string message = GetGameMessage();
    if (message.empty()) {
        return;
    }
    while (!message.empty()) {
        m_screen.ShowDispatch(message);
        message = GetGameMessage();
        YieldToScheduler();
    }
    m_screen.DispatchesShown();
}
