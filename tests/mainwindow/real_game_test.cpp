// The real game, headless on the offscreen platform: Go pressed and the tick timer driven for a
// few game hours of the shipped scenario. Units arrive, the dispatches fill, the clock and its
// captions advance and the map repaints; the test main fails the run on any Qt warning about
// threads (the game thread asks for repaints from its own thread).
#include "GameFolder.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessRun.h"
#include "engine/Battlefield.h"
#include "foundation/modDate.h"
#include "mainwindow/DispatchListModel.h"
#include "mainwindow/MainWindow.h"
#include "mapview/MapCanvas.h"
#include "platform/Random.h"
#include "platform/Sleeper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

int32_t UnitsOnTheMap(MainWindow& window)
{
    BattleLock battle(window.Map().BattleMutex());
    return window.Map().Roster().UnitObjectCount() + 1;
}

TEST(RealGame, RunsAFewGameHoursWithGoPressed)
{
    GameFolder folder;
    ASSERT_TRUE(folder.Open());
    MainWindow window(folder.Files());
    // Each tick waits for the game thread, which sleeps not at all: the hours pass in seconds.
    window.GameBattle().SetLockstep(true);
    window.GameBattle().SetGameThreadSleeper(std::make_shared<ZeroSleeper>());
    window.EventOpen();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    const int32_t unitsAtStart = UnitsOnTheMap(window);
    const int dispatchesAtStart = window.GamePlayListboxModel().rowCount();
    const int32_t paintsAtStart = window.GameMap()->NumTimesDrawn;
    EXPECT_GT(paintsAtStart, 0);

    window.GameSpeedSlider()->setValue(60);
    QTest::mouseClick(window.GoStopBevelButton(), Qt::LeftButton);
    ASSERT_TRUE(window.Running());
    // The test gives the ticks itself: the window's own timer must not add one when a loaded
    // machine makes the loop below outlast its interval.
    window.GameTimer()->setInterval(24 * 60 * 60 * 1000);

    // 72 game seconds a tick: 200 ticks are four game hours.
    constexpr int ticks = 200;
    for (int i = 0; i < ticks; ++i) {
        window.GameTimer_Action();
        QApplication::processEvents();
    }
    const DateTime clock = window.GameBattle().GameDate();
    EXPECT_EQ(clock, modDate::GameDateOrigin().AddMilliseconds(int64_t{ticks} * 72000));
    EXPECT_EQ(window.GameTimeStaticText()->text(), "12:00");
    EXPECT_EQ(window.GameTimeStaticText()->text().toStdString(), modDate::GameTimeAsString(&clock));
    EXPECT_EQ(window.GameGroupBox()->title().toStdString(), "Game " + modDate::GameDayAsString(&clock));

    EXPECT_GT(UnitsOnTheMap(window), unitsAtStart) << "reinforcements arrived";
    EXPECT_GT(window.GamePlayListboxModel().rowCount(), dispatchesAtStart) << "dispatches came in";
    EXPECT_EQ(window.GamePlayListbox()->currentIndex().row(), window.GamePlayListboxModel().rowCount() - 1);
    EXPECT_GT(window.GameMap()->NumTimesDrawn, paintsAtStart) << "the map repainted as the units moved";

    QTest::mouseClick(window.GoStopBevelButton(), Qt::LeftButton);
    EXPECT_FALSE(window.GameTimer()->isActive());
    window.Cleanup();
}

// The shipped scenario fought in a window for a number of ticks at the top speed, the window's
// client area resized to `size` before tick `resizeAt` when one is given; the battle's
// fingerprint at the end.
struct WindowBattle {
    uint64_t checksum = 0;
    QSize mapSize;    // the map control's size at the end
    QSize battleSize; // the battle's own frame
};

WindowBattle FightInAWindow(int ticks, int resizeAt = -1, QSize size = QSize())
{
    WindowBattle fought;
    GameFolder folder;
    EXPECT_TRUE(folder.Open());
    MainWindow window(folder.Files());
    window.Map().State().SetRandomSource(std::make_shared<RandomSource>(1863));
    window.GameBattle().SetLockstep(true);
    window.GameBattle().SetGameThreadSleeper(std::make_shared<ZeroSleeper>());
    window.EventOpen();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.GameSpeedSlider()->setValue(60);
    QTest::mouseClick(window.GoStopBevelButton(), Qt::LeftButton);
    window.GameTimer()->stop(); // the test gives the ticks, none comes from the timer
    for (int i = 0; i < ticks; ++i) {
        if (i == resizeAt) {
            window.SetWidth(size.width());
            window.SetHeight(size.height());
            QApplication::processEvents();
        }
        window.GameTimer_Action();
        QApplication::processEvents();
    }
    EXPECT_EQ(window.GameBattle().GameDate(), modDate::GameDateOrigin().AddMilliseconds(int64_t{ticks} * 72000));
    {
        BattleLock battle(window.Map().BattleMutex());
        fought.checksum = BattleChecksum(window.Map());
        fought.battleSize = QSize(window.Map().Ground().Width(), window.Map().Ground().Height());
    }
    fought.mapSize = window.GameMap()->size();
    window.Cleanup();
    return fought;
}

TEST(RealGame, AWindowResizedInTheMiddleOfABattlePlaysOnTheSameBattle)
{
    constexpr int ticks = 250;
    const WindowBattle kept = FightInAWindow(ticks);
    const WindowBattle resized = FightInAWindow(ticks, ticks / 2, QSize(1100, 950));
    const QSize design(BattleGround::DesignWidth, BattleGround::DesignHeight);
    EXPECT_EQ(kept.mapSize, design);
    EXPECT_EQ(resized.mapSize, QSize(825, 825)) << "the map followed the window";
    EXPECT_EQ(resized.battleSize, design);
    EXPECT_EQ(resized.checksum, kept.checksum) << "the same seed gave another battle";
}

} // namespace
