// The battle's start, its tick hand-off, pause and resume, and the dispatch queue.

#include "BattleFixture.h"

#include "foundation/App.h"
#include "foundation/BattleState.h"
#include "foundation/modDatabase.h"
#include "foundation/modLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

using namespace battletest;

namespace {

// Tests the battle's timeline driven one call at a time. RunGame plays a single tick, and the stub
// game thread counts ticks or holds one to stay computing. Each test checks the game date, the
// shared state and the headless screen's counters. In lockstep, the fixture's default, RunGame
// returns only once the stub's tick has ended. Tests that turn lockstep off use Hold, Release and
// WaitForTickEnd to order the window side against the game thread. Other tests cover the opening
// state, the saved-games upgrade, pause and night handling, the dispatch queue, log stamps, set-up
// that stops part way, and cleanup.
class BattleTest : public BattleFixture {};

TEST_F(BattleTest, StartsPausedAtTheOpeningMomentWithTheWelcomeLast)
{
    // The GeneralPreferences row sets the exit prompt to 1 and the splash screen to 0, which Open
    // reads back below.
    SetUpBattle(UnitRow(1, 1, 1, 2, -1, "Iron Brigade") + ArrivalRow("1", "1863-07-01 08:00:00") +
                "INSERT INTO GeneralPreferences (promptbeforeexit, showsplashscreen) "
                "VALUES (1, 0);\n");
    m_battle->Open();

    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 0));
    EXPECT_EQ(m_battle->State().Clock(), At(1, 8, 0, 0));
    EXPECT_EQ(m_battle->LastCheckedDayChange(), At(1, 8, 0, 0));
    EXPECT_EQ(m_screen.ShownClock(), At(1, 8, 0, 0));
    EXPECT_FALSE(m_battle->Running());
    EXPECT_FALSE(m_screen.TimerOn());
    EXPECT_EQ(m_battle->PromptBeforeExit(), 1);
    EXPECT_EQ(m_battle->ShowSplashScreenAtStartup(), 0);
    ASSERT_NE(m_battle->ControlSemaphore(), nullptr);
    // No tick has been handed over yet, so the semaphore has no count.
    EXPECT_EQ(m_battle->ControlSemaphore()->Count(), 0);
    ASSERT_NE(m_stub, nullptr);
    EXPECT_TRUE(m_stub->IsRunning());
    EXPECT_EQ(m_screen.Dispatches(),
              (std::vector<std::string>{
                  "Sir, Union forces, Iron Brigade, have arrived on the battlefield.",
                  "Sir, welcome to Dunsmarrow ..."}));
    BattleLock lock(m_map->BattleMutex());
    EXPECT_EQ(m_map->Roster().SideToPlay(), 1);
}

// A battle set up on its own (the headless runner) brings an older file's saved games up to date
// and says what became of them; a current file says nothing.
TEST_F(BattleTest, SettingUpOnAnOlderFileSaysWhatBecameOfItsSavedGames)
{
    // The old layout holds two saved games. The first Open upgrades them and reports both.
    SetUpBattle(UnitRow(1, 1, 1, 2, -1, "Iron Brigade") + ArrivalRow("1", "1863-07-01 08:00:00") +
                    "INSERT INTO SavedGames (SaveID, Month) VALUES (1, 7);\n"
                    "INSERT INTO SavedGames (SaveID, Month) VALUES (2, 7);\n",
                nullptr, testsupport::TempDatabase::SavedGamesLayout::Old);
    m_battle->Open();
    ASSERT_EQ(m_screen.Messages().size(), 1u);
    EXPECT_NE(m_screen.Messages()[0].find("brought up to date"), std::string::npos) << m_screen.Messages()[0];
    EXPECT_NE(m_screen.Messages()[0].find("2 saved games"), std::string::npos) << m_screen.Messages()[0];

    // After the first Open the file is current, so a second Open adds no message.
    m_battle->Open();
    EXPECT_EQ(m_screen.Messages().size(), 1u) << "a current table says nothing";
}

TEST_F(BattleTest, EachTickMovesTheClockByTheSpeedAndHandsOverOneTick)
{
    SetUpBattle("");
    m_battle->Open();
    m_battle->RespondToGoStop(true);

    struct Step {
        int speed;
        DateTime clock;
    } steps[] = {{1, At(1, 8, 0, 1, 200)}, {60, At(1, 8, 1, 13, 200)}, {30, At(1, 8, 1, 49, 200)}};
    int ticks = 0;
    for (const Step& step : steps) {
        m_screen.SetSpeedSetting(step.speed);
        m_battle->RunGame();
        ++ticks;
        EXPECT_EQ(m_battle->GameDate(), step.clock) << "speed " << step.speed;
        EXPECT_EQ(m_battle->State().Clock(), step.clock);
        // Lockstep means the stub's tick has already ended and been counted when RunGame returns.
        EXPECT_EQ(m_stub->Ticks(), ticks);
        EXPECT_FALSE(m_battle->State().GameThreadRunning());
    }
    // The unit list is updated once per tick.
    EXPECT_EQ(m_screen.UnitListUpdates(), 3);

    // The map is repainted at the end of a tick only when something marked it, and the mark is
    // taken down.
    const long repaints = m_screen.Repaints();
    m_battle->RunGame();
    EXPECT_EQ(m_screen.Repaints(), repaints);
    m_map->Ground().MapDirty(true);
    m_battle->RunGame();
    EXPECT_EQ(m_screen.Repaints(), repaints + 1);
    EXPECT_FALSE(m_map->Ground().MapDirty());
}

TEST_F(BattleTest, ATickIsSkippedWholeWhileAMoveIsDrawnOrTheLastTickStillComputes)
{
    SetUpBattle(UnitRow(1, 1, 1, 2, -1, "Late Brigade") + ArrivalRow("1", "1863-07-01 08:00:01"));
    // With lockstep off, RunGame hands the tick over and returns without waiting for it.
    m_battle->SetLockstep(false);
    m_battle->Open();
    m_battle->RespondToGoStop(true);
    // The welcome is already shown; later counts are measured from here.
    const long shownAtStart = m_screen.DispatchCount();

    // Drawing a move: nothing at all happens.
    m_battle->SetMoveBeingDrawn(true);
    m_battle->RunGame();
    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 0));
    EXPECT_EQ(m_screen.UnitListUpdates(), 0);
    m_battle->SetMoveBeingDrawn(false);

    // A tick that is still computing holds back the next ones, which are skipped whole.
    m_stub->Hold();
    m_battle->RunGame();
    // The held tick still moved the clock once, by 1.2 s at the default speed.
    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 1, 200));
    for (int i = 0; i < 3; ++i) {
        m_battle->RunGame();
    }
    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 1, 200));
    EXPECT_EQ(m_screen.UnitListUpdates(), 1);
    // The unit dated 08:00:01 falls inside the held tick, but its dispatch is not shown while
    // ticks are skipped.
    EXPECT_EQ(m_screen.DispatchCount(), shownAtStart);

    // Once it has finished, the next tick advances by one lapse only.
    m_stub->Release();
    m_battle->WaitForTickEnd();
    m_battle->RunGame();
    // After Release, one more 1.2 s lapse is added, not one per skipped call: 08:00:01.2 + 1.2 =
    // 08:00:02.4.
    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 2, 400));
    EXPECT_EQ(m_screen.DispatchCount(), shownAtStart + 1) << "the arrival of the first tick";
    m_battle->WaitForTickEnd();
    EXPECT_EQ(m_stub->Ticks(), 2);
}

TEST_F(BattleTest, PauseAndResumeFollowTheirRules)
{
    SetUpBattle("");
    m_battle->Open();

    // Go and Stop toggle the state and the screen; either may be asked twice.
    for (bool go : {true, true, false, false, true}) {
        m_battle->RespondToGoStop(go);
        EXPECT_EQ(m_battle->Running(), go);
        EXPECT_EQ(m_screen.TimerOn(), go);
    }
    // The status report pauses a running game while it is shown, and leaves a paused one paused.
    bool timerDuringReport = true;
    // The callback records the timer's state at the moment the report is shown.
    m_screen.SetOnStatus([&] { timerDuringReport = m_screen.TimerOn(); });
    m_battle->ShowStatus();
    EXPECT_FALSE(timerDuringReport);
    EXPECT_TRUE(m_battle->Running());
    m_battle->RespondToGoStop(false);
    m_battle->ShowStatus();
    EXPECT_FALSE(m_battle->Running());
    EXPECT_EQ(m_screen.StatusReports(), 2);
}

TEST_F(BattleTest, TheNightPausesForTheReportAndResumesOnlyARunningGame)
{
    // One fixture runs both cases. It tears down and replaces the screen by hand so the second
    // pass starts from zero counters.
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        SetUpBattle("");
        m_battle->Open();
        m_battle->RespondToGoStop(running);
        bool timerDuringReport = true;
        m_screen.SetOnStatus([&] { timerDuringReport = m_screen.TimerOn(); });
        m_battle->SetGameDate(At(1, 20, 0, 0));
        m_battle->CheckForDayChange();
        // Exactly 20:00:00 does not start the night. Half a second later it does.
        EXPECT_EQ(m_screen.StatusReports(), 0) << "20:00:00 is still the day";
        m_battle->SetGameDate(At(1, 20, 0, 0, 500));
        m_battle->CheckForDayChange();
        EXPECT_EQ(m_screen.StatusReports(), 1);
        EXPECT_FALSE(timerDuringReport);
        EXPECT_EQ(m_battle->Running(), running);
        // The night ends with the clock reset to 08:00 the next day.
        EXPECT_EQ(m_battle->GameDate(), At(2, 8, 0, 0));
        TearDown();
        // A fresh screen clears the previous pass's report count and callback.
        m_screen = HeadlessScreen();
    }
}

TEST_F(BattleTest, TheNightWaitsForTheTickStillComputingBeforeTheReportAndTheReset)
{
    SetUpBattle("");
    m_battle->SetLockstep(false);
    m_battle->Open();
    m_battle->RespondToGoStop(true);
    std::atomic<bool> tickRanDuringReport{false};
    m_screen.SetOnStatus([&] { tickRanDuringReport = m_battle->State().GameThreadRunning(); });
    // The next tick, 1.2 s long, carries the clock past 20:00:00.
    m_battle->SetGameDate(At(1, 20, 0, 0));

    // The tick that passes 20:00:00 is still being computed when its screen side reaches the
    // night: the report and the morning reset wait for it.
    m_stub->Hold();
    std::atomic<bool> done{false};
    // RunGame runs on its own thread, acting as the window side, so the test can watch it wait for
    // the held tick.
    std::thread userInterface([&] {
        m_battle->RunGame();
        done = true;
    });
    // The test polls for about 200 ms. If done stays false, RunGame is still waiting for the held
    // tick.
    for (int i = 0; i < 200 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(done.load()) << "the night went ahead while the tick was still running";
    m_stub->Release();
    userInterface.join();
    // The report ran only after the game thread's tick had finished.
    EXPECT_FALSE(tickRanDuringReport.load());
    EXPECT_EQ(m_screen.StatusReports(), 1);
    EXPECT_EQ(m_battle->GameDate(), At(2, 8, 0, 1));
}

TEST_F(BattleTest, DispatchesComeOutInOrderAcrossThreadsAndAnEmptyOneEndsADrain)
{
    // The queue is used without Open.
    SetUpBattle("");
    // The game thread's units push through the battlefield the battle handed its state to.
    std::thread other([this] {
        for (int i = 0; i < 100; ++i) {
            m_map->State().PushGameMessage("Sir, game thread " + std::to_string(i));
        }
    });
    for (int i = 0; i < 100; ++i) {
        m_battle->PushGameMessage("Sir, window " + std::to_string(i));
    }
    other.join();
    m_battle->UpdateGameMessages();
    int nextGame = 0;
    int nextWindow = 0;
    // Each source must keep its own order, 0 to 99. How the two sources interleave is not checked.
    for (const std::string& shown : m_screen.Dispatches()) {
        if (shown == "Sir, game thread " + std::to_string(nextGame)) {
            ++nextGame;
        } else {
            EXPECT_EQ(shown, "Sir, window " + std::to_string(nextWindow));
            ++nextWindow;
        }
    }
    EXPECT_EQ(nextGame, 100);
    EXPECT_EQ(nextWindow, 100);
    EXPECT_EQ(m_screen.DispatchDrains(), 1) << "the last row is selected once for the whole drain";

    m_battle->PushGameMessage("Sir, before");
    // An empty message ends a drain. This call therefore shows up to "before", and the next one
    // shows "after".
    m_battle->PushGameMessage("");
    m_battle->PushGameMessage("Sir, after");
    m_battle->UpdateGameMessages();
    EXPECT_EQ(m_screen.Dispatches().back(), "Sir, before");
    m_battle->UpdateGameMessages();
    EXPECT_EQ(m_screen.Dispatches().back(), "Sir, after");
    EXPECT_EQ(m_screen.Dispatches().size(), 202u);
    m_battle->UpdateGameMessages();
    EXPECT_EQ(m_screen.Dispatches().size(), 202u);
    // The drains that showed something are the first batch, "before" and "after", making 3. The
    // last, empty drain is not counted.
    EXPECT_EQ(m_screen.DispatchDrains(), 3) << "a drain that shows nothing selects nothing";
}

TEST_F(BattleTest, TheLogStampsItsLinesWithTheClockOfTheBattleWhileItLives)
{
    QTemporaryDir logFolder;
    const QString logPath = logFolder.filePath("log.txt");
    modLog::SetLogFile(logPath);
    App::SetDebug(true);
    SetUpBattle("");
    m_battle->Open();
    m_battle->SetGameDate(At(1, 9, 30, 0));
    modLog::Log("during");
    // Destroying the battle stops the log from stamping lines with its clock.
    m_battle.reset();
    modLog::Log("after");
    App::SetDebug(false);
    modLog::SetLogFile(QString());

    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("Wednesday, 1 July 1863, 09:30 during"));
    ASSERT_FALSE(lines.isEmpty());
    // The line written after the battle is gone carries no date.
    EXPECT_EQ(lines.last(), ",  after") << "the battle took its clock back";
}

TEST_F(BattleTest, ABattleWhoseSetUpStoppedPartWayStillTicksAndCloses)
{
    SetUpBattle("");
    // With the database closed, set-up stops before the game-thread factory runs, so no stub is
    // created.
    modDatabase::CloseGameDatabase(); // the preferences cannot be read: set-up stops there
    m_battle->Open();
    EXPECT_EQ(m_stub, nullptr);
    EXPECT_EQ(m_battle->GameThread(), nullptr);
    EXPECT_EQ(m_screen.Dispatches(), std::vector<std::string>{"Sir, welcome to Dunsmarrow ..."});

    m_battle->RespondToGoStop(true);
    m_battle->RunGame();
    // The clock advances by one 1.2 s lapse even without a game thread.
    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 1, 200)) << "the clock moves, nothing else";
    m_battle->SetGameDate(At(1, 20, 0, 0));
    m_battle->RunGame();
    // At 20:00 this battle only moves its clock; no night report or morning reset follows.
    EXPECT_EQ(m_battle->GameDate(), At(1, 20, 0, 1, 200));
    // Cleanup runs twice, and the second call must not fail.
    m_battle->Cleanup();
    m_battle->Cleanup();
}

TEST_F(BattleTest, ASecondSetUpThatStopsPartWayHandsNoTickToTheStoppedThread)
{
    SetUpBattle("");
    m_battle->Open();
    modDatabase::CloseGameDatabase();
    // The earlier stub is no longer the battle's thread, so the test drops its pointer.
    m_battle->Initialize(); // stops the first battle's thread, then fails at the preferences
    m_stub = nullptr;
    EXPECT_EQ(m_battle->GameThread(), nullptr);
    EXPECT_EQ(m_battle->ControlSemaphore(), nullptr);

    m_battle->RespondToGoStop(true);
    m_battle->RunGame();
    m_battle->RunGame();
    // Two ticks of 1.2 s each take 08:00:00 to 08:00:02.4, with no thread to hand them to.
    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 2, 400)) << "the clock still moves at every tick";
    EXPECT_FALSE(m_battle->State().GameThreadRunning());
}

TEST_F(BattleTest, CleanupStopsTheGameThreadAndMayBeCalledAgain)
{
    SetUpBattle("");
    m_battle->Open();
    m_battle->RespondToGoStop(true);
    m_battle->RunGame();
    // Cleanup stops the stub that ran a tick, and a second call must not fail.
    m_battle->Cleanup();
    EXPECT_FALSE(m_stub->IsRunning());
    EXPECT_FALSE(m_battle->State().GameThreadRunning());
    m_battle->Cleanup();
}

} // namespace
