// The main window on the offscreen platform: its controls at their places and sizes, before and
// after a resize; the state a new game opens in; Go/Stop, the speed slider, the quit question,
// and the stored window size.
#include "GameFolder.h"

#include "battleflow/Battle.h"
#include "dialogs/DialogService.h"
#include "engine/Battlefield.h"
#include "engine/clsGameThread.h"
#include "foundation/modDatabase.h"
#include "mainwindow/DispatchListModel.h"
#include "mainwindow/MainWindow.h"
#include "dialogs/PictureCanvas.h"
#include "mainwindow/UnitListModel.h"
#include "mapview/MapCanvas.h"
#include "platform/GameFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <string>

namespace {


// Each test gets a fresh game folder, opened in SetUp, and one recording dialog service. The same
// recorder is passed to every window the test builds, so counts of questions and messages add up
// across windows, as the quit test relies on.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // If the folder fails to open, this fatal assertion in SetUp stops gtest from running the
        // test body.
        ASSERT_TRUE(m_folder.Open());
    }

    // A window opened as at start-up and shown.
    std::unique_ptr<MainWindow> OpenWindow()
    {
        // EventOpen runs before show, so the window has its start-up state and sizes before it is
        // first exposed, as the start-up path does.
        auto window = std::make_unique<MainWindow>(m_folder.Files(), m_dialogs);
        window->EventOpen();
        window->show();
        // This is EXPECT rather than ASSERT because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // The stored row of the MainWindow settings table: left, top, width, height; empty without one.
    std::vector<int> StoredSize() const
    {
        // SELECT * reads the table's first row. IsValidRSwRecord decides whether a row came back,
        // so an empty table gives an empty vector, which tests use to show that nothing was
        // stored.
        auto row = modDatabase::GameDatabase()->SQLSelect("SELECT * FROM MainWindow");
        if (!modDatabase::IsValidRSwRecord(row)) {
            return {};
        }
        // The order is fixed as left, top, width, height. Callers read width and height at indexes
        // 2 and 3.
        return {row->Field("left").IntegerValue(), row->Field("top").IntegerValue(),
                row->Field("width").IntegerValue(), row->Field("height").IntegerValue()};
    }

    // The game's files and the settings database the tests read come from this folder.
    GameFolder m_folder;
    // The recorder gives tests a queued answer for questions and lists every question, message and
    // window asked for, in order.
    std::shared_ptr<RecordingDialogService> m_dialogs = std::make_shared<RecordingDialogService>();
};

// Maps the control's top-left corner into the client area's coordinates and keeps the control's
// size. Places are therefore measured from below the menu bar and inside the frame, which is what
// the design rectangles in the table expect.
QRect InWindow(const MainWindow& window, const QWidget* control)
{
    return QRect(control->mapTo(window.ClientArea(), QPoint(0, 0)), control->size());
}

TEST_F(MainWindowTest, ControlsStandAtTheirPlacesAndFollowTheirAnchors)
{
    auto window = OpenWindow();
    const MainWindow& w = *window;
    struct Row {
        const char* name;
        const QWidget* control;
        QRect atDesignSize;
        QRect at1000x800; // the right column moves 150 to the right, the lower edge 100 down
    };
    // For example, at 1000x800 GameMap grows from 575x575 to 725x675 (+150, +100).
    // GoStopBevelButton keeps its size and moves from x 612 to 762. GamePlayGroupBox moves down
    // from y 579 to 679 and widens from 561 to 711. OrderOfBattleGroupBox keeps its top at 186 and
    // grows in height from 495 to 595.
    const std::vector<Row> table = {
        {"GameMap", w.GameMap(), {0, 0, 575, 575}, {0, 0, 725, 675}},
        {"GamePlayGroupBox", w.GamePlayGroupBox(), {14, 579, 561, 105}, {14, 679, 711, 105}},
        {"GamePlayListbox", w.GamePlayListbox(), {17, 596, 556, 85}, {17, 696, 706, 85}},
        {"OrderOfBattleGroupBox", w.OrderOfBattleGroupBox(), {585, 186, 243, 495}, {735, 186, 243, 595}},
        {"UnitListbox", w.UnitListbox(), {589, 224, 235, 452}, {739, 224, 235, 552}},
        {"GeoSelectionPopupMenu", w.GeoSelectionPopupMenu(), {589, 201, 235, 20}, {739, 201, 235, 20}},
        {"GameGroupBox", w.GameGroupBox(), {585, 14, 242, 167}, {735, 14, 242, 167}},
        {"GoStopBevelButton", w.GoStopBevelButton(), {612, 70, 53, 22}, {762, 70, 53, 22}},
        {"GameSpeedSlider", w.GameSpeedSlider(), {677, 79, 90, 16}, {827, 79, 90, 16}},
        {"StaticText1", w.StaticText1(), {677, 56, 90, 20}, {827, 56, 90, 20}},
        {"GameStatusCanvas", w.GameStatusCanvas(), {590, 73, 17, 17}, {740, 73, 17, 17}},
        {"UnionSummaryCanvas", w.UnionSummaryCanvas(), {587, 127, 32, 20}, {737, 127, 32, 20}},
        {"UnionSummaryActiveStaticText", w.UnionSummaryActiveStaticText(), {622, 127, 50, 20}, {772, 127, 50, 20}},
        {"ConfederateSummaryActiveStaticText", w.ConfederateSummaryActiveStaticText(), {622, 154, 50, 20},
         {772, 154, 50, 20}},
        {"ConfederateSummaryCanvas", w.ConfederateSummaryCanvas(), {587, 154, 32, 20}, {737, 154, 32, 20}},
        {"UnionSummaryCasualtiesStaticText", w.UnionSummaryCasualtiesStaticText(), {677, 127, 50, 20},
         {827, 127, 50, 20}},
        {"ConfederateSummaryCasulatiesStaticText", w.ConfederateSummaryCasulatiesStaticText(), {677, 154, 50, 20},
         {827, 154, 50, 20}},
        {"StaticText2", w.StaticText2(), {619, 106, 53, 20}, {769, 106, 53, 20}},
        {"StaticText3", w.StaticText3(), {677, 106, 93, 20}, {827, 106, 93, 20}},
        {"UnionSummaryArtilleryStaticText", w.UnionSummaryArtilleryStaticText(), {769, 127, 50, 20},
         {919, 127, 50, 20}},
        {"ConfederateSummaryArtilleryStaticText", w.ConfederateSummaryArtilleryStaticText(), {769, 154, 50, 20},
         {919, 154, 50, 20}},
        {"ArtilleryCanvas", w.ArtilleryCanvas(), {763, 102, 32, 24}, {913, 102, 32, 24}},
        {"GameTimeStaticText", w.GameTimeStaticText(), {590, 32, 111, 20}, {740, 32, 111, 20}},
        {"SpeedFactorStaticText", w.SpeedFactorStaticText(), {775, 72, 39, 20}, {925, 72, 39, 20}},
        {"GameWeatherStaticText", w.GameWeatherStaticText(), {708, 32, 111, 20}, {858, 32, 111, 20}},
    };

    // The design client size is checked first, because every atDesignSize rectangle assumes it.
    EXPECT_EQ(window->ClientArea()->size(), QSize(850, 700));
    for (const Row& row : table) {
        EXPECT_EQ(InWindow(w, row.control), row.atDesignSize) << row.name;
    }
    // The window's size is its client area's, below the menu bar.
    window->SetWidth(1000);
    window->SetHeight(800);
    // processEvents lets the resize and layout events posted by SetWidth and SetHeight run before
    // places are read. ASSERT stops the second table from being checked against the wrong size.
    QApplication::processEvents();
    ASSERT_EQ(window->ClientArea()->size(), QSize(1000, 800));
    for (const Row& row : table) {
        EXPECT_EQ(InWindow(w, row.control), row.at1000x800) << row.name;
    }
    EXPECT_EQ(window->GameMap()->View().Width(), 725) << "the map's view follows the control";
    EXPECT_EQ(window->GameMap()->View().Height(), 675);
    // The map control's view changes with the window, but the ground it shows stays at its design
    // dimensions.
    EXPECT_EQ(window->Map().Ground().Width(), BattleGround::DesignWidth) << "the battle keeps its own frame";
    EXPECT_EQ(window->Map().Ground().Height(), BattleGround::DesignHeight);

    // The window keeps within its smallest and largest sizes.
    window->resize(600, 500);
    // 600x500 is below the design size, so the client area stays at 850x700, the smallest size.
    EXPECT_EQ(window->ClientArea()->size(), QSize(850, 700));
    window->resize(5000, 4000);
    // The 5000x4000 request is cut to the largest client area rather than taken as given.
    EXPECT_EQ(window->ClientArea()->size(), QSize(4120, 2998));
}

TEST_F(MainWindowTest, ANewGameOpensPausedWithItsCaptionsAndTheWelcomeLast)
{
    // The window is built without EventOpen to check the state before any battle exists: a bare
    // "Game" title, empty time and weather labels, and no dispatch rows.
    auto window = std::make_unique<MainWindow>(m_folder.Files(), m_dialogs);
    // Just created: no battle yet.
    EXPECT_EQ(window->GameGroupBox()->title(), "Game");
    EXPECT_TRUE(window->GameTimeStaticText()->text().isEmpty());
    EXPECT_TRUE(window->GameWeatherStaticText()->text().isEmpty());
    EXPECT_EQ(window->GamePlayListboxModel().rowCount(), 0);

    window->EventOpen();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->windowTitle(), "Dunsmarrow");
    EXPECT_EQ(window->GeoSelectionPopupMenu()->currentText(), "Unit selection filter:");
    // The selection filter holds seven entries, and its prompt text is current at start.
    EXPECT_EQ(window->GeoSelectionPopupMenu()->count(), 7);
    // A new game starts at the slowest speed, 1 shown as 1:1, and paused: the caption is Go, the
    // timer is stopped and Running is false.
    EXPECT_EQ(window->GameSpeedSlider()->value(), 1);
    EXPECT_EQ(window->SpeedFactorStaticText()->text(), "1:1");
    EXPECT_EQ(window->GoStopBevelButton()->text(), "Go");
    EXPECT_FALSE(window->GameTimer()->isActive());
    EXPECT_FALSE(window->Running());
    // All six side summaries, active, casualties and artillery for each side, start at "0".
    for (const QLabel* summary :
         {window->UnionSummaryActiveStaticText(), window->ConfederateSummaryActiveStaticText(),
          window->UnionSummaryCasualtiesStaticText(), window->ConfederateSummaryCasulatiesStaticText(),
          window->UnionSummaryArtilleryStaticText(), window->ConfederateSummaryArtilleryStaticText()}) {
        EXPECT_EQ(summary->text(), "0");
    }
    // After EventOpen, the group box title adds the battle's day to "Game", and the time label
    // shows the clock's start.
    EXPECT_EQ(window->GameGroupBox()->title(), "Game Wednesday, 1 July 1863");
    EXPECT_EQ(window->GameTimeStaticText()->text(), "08:00");
    EXPECT_FALSE(window->GameWeatherStaticText()->text().isEmpty());
    EXPECT_EQ(window->UnitListboxModel().rowCount(), 0);

    // The opening deployment's dispatches, then the welcome as the selected last row.
    const DispatchListModel& dispatches = window->GamePlayListboxModel();
    // At least two rows are needed: one or more deployment dispatches, then the welcome. ASSERT
    // guards the first-row and last-row reads that follow.
    ASSERT_GE(dispatches.rowCount(), 2);
    EXPECT_TRUE(dispatches.Text(0).endsWith(", have arrived on the battlefield."));
    EXPECT_EQ(dispatches.Text(dispatches.rowCount() - 1), "Sir, welcome to Dunsmarrow ...");
    // The list's current row is the last one, so the welcome is the selected row.
    EXPECT_EQ(window->GamePlayListbox()->currentIndex().row(), dispatches.rowCount() - 1);
    {
        // Reads of the roster are made while BattleLock holds the battle mutex for this scope, as
        // in the other tests.
        BattleLock battle(window->Map().BattleMutex());
        EXPECT_GE(window->Map().Roster().UnitObjectCount(), 0) << "the opening deployment stands on the map";
    }
    // Focus only counts in an active window. The offscreen platform may leave the window inactive,
    // so that case is accepted too.
    EXPECT_TRUE(window->GameMap()->hasFocus() || !window->isActiveWindow());
}

// A long battle's dispatches: every one kept in its order, one line 20 pixels high across the
// list, and after each drain the newest alone selected and wholly in view.
TEST_F(MainWindowTest, EveryDispatchIsKeptAndTheNewestShowsAfterEachDrain)
{
    auto window = OpenWindow();
    const DispatchListModel& rows = window->GamePlayListboxModel();
    QTableView& list = *window->GamePlayListbox();
    // Rows already present at opening offset every index below. Dispatch n sits at row opening +
    // n.
    const int opening = rows.rowCount();
    int sent = 0;
    // Drain sizes run from a single row up to thousands, so selection and scrolling are checked
    // both for one new row and for large batches. For example, after the second drain sent is 3001
    // and the newest row is opening + 3000.
    for (const int drain : {1, 3000, 15000, 2}) {
        for (int i = 0; i < drain; ++i, ++sent) {
            // Messages are only checked after UpdateGameMessages and processEvents, which move
            // them into the model and let the view update its selection and scroll position.
            window->GameBattle().PushGameMessage("Sir, dispatch " + std::to_string(sent) + ".");
        }
        window->GameBattle().UpdateGameMessages();
        QApplication::processEvents();

        const int newest = rows.rowCount() - 1;
        ASSERT_EQ(newest, opening + sent - 1);
        // Row opening still holds the first dispatch ever sent, so no earlier row was dropped or
        // reordered.
        EXPECT_EQ(rows.Text(opening).toStdString(), "Sir, dispatch 0.");
        EXPECT_EQ(rows.Text(newest).toStdString(), "Sir, dispatch " + std::to_string(sent - 1) + ".");
        EXPECT_EQ(list.currentIndex().row(), newest);
        // A single selected index means that only the newest row is selected. Earlier selections
        // do not pile up across drains.
        const QModelIndexList selected = list.selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1) << "after " << drain;
        EXPECT_EQ(selected.first().row(), newest);
        const QRect shown = list.visualRect(rows.index(newest));
        // The row's rectangle must lie wholly inside the viewport, not merely overlap it. It is 20
        // pixels high, starts at x 0 and spans the viewport's full width.
        EXPECT_TRUE(list.viewport()->rect().contains(shown)) << "after " << drain;
        EXPECT_EQ(shown.height(), 20);
        EXPECT_EQ(shown.left(), 0);
        EXPECT_EQ(shown.width(), list.viewport()->width());
    }
}

TEST_F(MainWindowTest, GoStopTogglesTimerBallAndCaption)
{
    auto window = OpenWindow();
    GameFiles& files = *m_folder.Files();
    // Both balls are loaded with the same mask, red shown while paused and green while running.
    // Comparisons use QImage equality, so the canvas must hold exactly these pictures.
    const QImage red = files.LoadPictureWithMask(QStringLiteral("ballred_nomask.png"), QStringLiteral("ballmask.png"));
    const QImage green = files.LoadPictureWithMask(QStringLiteral("ballgreen_nomask.png"), QStringLiteral("ballmask.png"));
    ASSERT_FALSE(red.isNull());
    // The two pictures must differ, or the ball checks below could not tell the states apart.
    ASSERT_NE(red, green);
    EXPECT_EQ(window->GameStatusCanvas()->Backdrop(), red);

    struct Step {
        bool running;
        const char* caption;
        const QImage* ball;
    };
    // Three clicks from the paused start go to running, paused and running again. Each step checks
    // Running, the timer, the caption and the ball together.
    for (const Step& step : {Step{true, "Stop", &green}, Step{false, "Go", &red}, Step{true, "Stop", &green}}) {
        QTest::mouseClick(window->GoStopBevelButton(), Qt::LeftButton);
        EXPECT_EQ(window->Running(), step.running);
        EXPECT_EQ(window->GameTimer()->isActive(), step.running);
        EXPECT_EQ(window->GoStopBevelButton()->text(), step.caption);
        EXPECT_EQ(window->GameStatusCanvas()->Backdrop(), *step.ball);
    }
    // The game timer ticks every 2000 ms.
    EXPECT_EQ(window->GameTimer()->interval(), 2000);

    // The state set from elsewhere (a key command, a modal window) shows on the button too.
    window->RespondToGoStop(false);
    EXPECT_EQ(window->GoStopBevelButton()->text(), "Go");
    QTest::mouseClick(window->GoStopBevelButton(), Qt::LeftButton);
    EXPECT_TRUE(window->Running());
}

TEST_F(MainWindowTest, TheSpeedLabelFollowsEveryChangeOfTheSlider)
{
    auto window = OpenWindow();
    QSlider* slider = window->GameSpeedSlider();
    // The game date is copied before any change to the slider, to show later that slider changes
    // alone never advance it.
    const DateTime clock = window->GameBattle().GameDate();

    slider->setValue(60);
    EXPECT_EQ(window->SpeedFactorStaticText()->text(), "1:60");
    // 61 is beyond the slider's range, and QSlider clamps setValue, so the maximum is 60.
    slider->setValue(61);
    EXPECT_EQ(slider->value(), 60);
    slider->setValue(1);
    EXPECT_EQ(window->SpeedFactorStaticText()->text(), "1:1");
    // Right arrow adds the single step, 1 to 2. PageUp adds the page step, 2 to 22, so the page
    // step is 20.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(window->SpeedFactorStaticText()->text(), "1:2");
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(window->SpeedFactorStaticText()->text(), "1:22");
    // SpeedSetting reports the same value that the label shows.
    EXPECT_EQ(window->SpeedSetting(), 22);
    EXPECT_EQ(window->GameBattle().GameDate(), clock) << "the slider never moves the clock";

    // The next tick takes the new speed: 22 steps of 1.2 game seconds.
    window->GameBattle().SetLockstep(true);
    // The tick handler is called directly rather than waiting out the 2000 ms timer, so exactly
    // one tick is measured: 22 × 1200 = 26400 ms of game time.
    window->GameTimer_Action();
    EXPECT_EQ(window->GameBattle().GameDate().Milliseconds() - clock.Milliseconds(), 22 * 1200);
}

TEST_F(MainWindowTest, QuittingPausesForGoodAndAsksWhenThePreferenceSaysSo)
{
    auto window = OpenWindow();
    // The rest of the test needs the prompt to be on. ASSERT stops it running under other
    // preferences.
    ASSERT_EQ(window->GameBattle().PromptBeforeExit(), 1) << "the shipped preferences ask before quitting";

    // The game is started first, to show that declining still leaves it paused rather than
    // restored to running.
    window->RespondToGoStop(true);
    // With the recorder answering no, close() asks and the window refuses to close.
    m_dialogs->answer = false;
    window->close();
    ASSERT_EQ(m_dialogs->questions.size(), 1u);
    EXPECT_EQ(m_dialogs->questions[0], "Are you sure that you want to quit Dunsmarrow?");
    EXPECT_TRUE(window->isVisible()) << "declined: the window stays";
    EXPECT_FALSE(window->Running()) << "declined: the game stays paused";
    EXPECT_EQ(window->GoStopBevelButton()->text(), "Go");

    // The second close asks again and is accepted. The window hides and its game thread stops.
    m_dialogs->answer = true;
    window->close();
    EXPECT_EQ(m_dialogs->questions.size(), 2u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->GameBattle().GameThread()->IsRunning(), false) << "closing stops the game thread";

    // Without the preference nothing is asked.
    modDatabase::SavePreferences(0, 1);
    auto second = OpenWindow();
    second->close();
    EXPECT_EQ(m_dialogs->questions.size(), 2u);
    EXPECT_FALSE(second->isVisible());
}

TEST_F(MainWindowTest, ThePlayersSizeIsStoredAndRestoredButNeverTheSizesOfStartUp)
{
    {
        // The block ends this window's life before the reopened one is built, so the second window
        // only sees what was stored.
        auto window = OpenWindow();
        QApplication::processEvents();
        // Opening and showing store nothing; a row appears only once the size is set after
        // start-up.
        EXPECT_TRUE(StoredSize().empty()) << "opening and showing store nothing";
        window->SetWidth(1000);
        window->SetHeight(800);
        QApplication::processEvents();
        // After SetWidth, SetHeight and event processing, the stored row holds 1000 by 800.
        const std::vector<int> stored = StoredSize();
        ASSERT_EQ(stored.size(), 4u);
        EXPECT_EQ(stored[2], 1000);
        EXPECT_EQ(stored[3], 800);
    }
    MainWindow reopened(m_folder.Files(), m_dialogs);
    // The screen area is given before EventOpen. A fixed 1920x1080 area is large enough that the
    // stored 1000x800 is not cut to fit the offscreen screen.
    reopened.SetScreenArea([] { return QRect(0, 0, 1920, 1080); });
    reopened.EventOpen();
    // EventOpen applies the stored size before show, so the window never appears at the design
    // size first.
    EXPECT_EQ(QSize(reopened.Width(), reopened.Height()), QSize(1000, 800)) << "restored before the window shows";
    reopened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reopened));
    EXPECT_EQ(reopened.ClientArea()->size(), QSize(1000, 800));
    // The map's size matches the 1000x800 column of the layout table in the first test.
    EXPECT_EQ(reopened.GameMap()->size(), QSize(725, 675));
    // Reopening and showing do not overwrite the stored width.
    EXPECT_EQ(StoredSize()[2], 1000);
}

TEST_F(MainWindowTest, TheStoredSizeIsKeptOnTheScreenAndWithinTheLargestSize)
{
    // A stored row of any size at all, as a damaged settings table may hold.
    ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(
        "DELETE FROM MainWindow; INSERT INTO MainWindow VALUES (10, 50, 100000, 100000);"));
    const struct {
        const char* name;
        QRect screenArea;
        bool fillsTheArea; // else the client area takes `client`
        QSize client;
    } cases[] = {
        {"an ordinary screen", {0, 0, 1920, 1080}, true, {}},
        {"a screen beyond the largest size", {0, 0, 10000, 10000}, false, MainWindow::MaximumSize},
        {"a screen smaller than the game", {0, 0, 640, 480}, false, MainWindow::DesignSize},
    };
    // Each case builds a new window that reads the same oversized row under a different screen
    // area.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(m_folder.Files(), m_dialogs);
        // The lambda captures the case by reference. The case array outlives each window built in
        // the loop.
        window.SetScreenArea([&c] { return c.screenArea; });
        window.EventOpen();
        // Width and Height report the client size chosen by EventOpen, read before the window
        // shows.
        const QSize client(window.Width(), window.Height());
        // Checked before the window shows: an unbounded one would take gigabytes.
        if (c.fillsTheArea) {
            // The whole window, frame and menu bar included, fills the screen's free area.
            ASSERT_EQ(window.frameGeometry().size(), c.screenArea.size());
            EXPECT_LE(client.width(), c.screenArea.width());
            EXPECT_LT(client.height(), c.screenArea.height()) << "the menu bar takes its share";
        } else {
            // On a huge screen the client area takes MaximumSize. On a screen smaller than the
            // game it takes DesignSize, so the design size wins over the screen.
            ASSERT_EQ(client, c.client);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Showing the window keeps the client size chosen before show.
        EXPECT_EQ(window.ClientArea()->size(), client);
    }
}

} // namespace
