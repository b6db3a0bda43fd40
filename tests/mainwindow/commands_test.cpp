// The command vocabulary: each key or menu text carried out on a selection of the test's own,
// the key-only commands, and the window's key events (from whichever control has the focus, what
// a release leaves armed, auto-repeat, the rebuild and repaint after a change).
#include "CommandWindow.h"

#include "mainwindow/Commands.h"
#include "platform/GameFiles.h"
#include "units/UnitCodes.h"
#include "units/clsRetreatPlan.h"
#include "units/clsUnitObject.h"
#include "engine/clsSituation.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QSlider>

namespace {

// Adds what the command tests share to the bare window: emptying the roster, units that carry both
// a leg and a retreat plan, a check of the map's picture cursor, and key events sent straight to
// the map canvas.
class CommandsTest : public CommandWindow {
protected:
    // Empties the roster between cases, so that each case starts with no units.
    void ClearRoster()
    {
        // The battle lock comes first and the roster's own unit lock second, and both are held
        // while every unit is deleted.
        BattleLock battle(Map().BattleMutex());
        auto roster = Map().Roster().LockUnits();
        Map().Roster().DeleteAllUnits();
    }

    // A unit with a leg and a retreat plan, so that clearing both shows.
    std::shared_ptr<clsUnitObject> RoutedUnit(int32_t type, int x, bool selected)
    {
        // AddUnit and GiveLeg each take the battle mutex for themselves, so this method takes it
        // only after they have returned.
        auto unit = AddUnit(1, type, x, 100, selected);
        GiveLeg(*unit, x, 300);
        BattleLock battle(Map().BattleMutex());
        // The plan starts at the unit's own place, is of the forced kind and has no waypoints. It
        // is there only so that HasRetreatPlan turns true and a clearing order can be seen to
        // remove it.
        unit->SetRetreatPlan(std::make_shared<clsRetreatPlan>(unit->Latitude(), unit->Longitude(), 0,
                                                              clsRetreatPlan::kForced, std::vector<modGIS::Waypoint>{}));
        return unit;
    }

    // Routed needs both a leg and a plan, and Cleared needs neither. A unit that kept only one of
    // them fails both checks, so a half-cleared unit cannot pass.
    static bool Routed(const clsUnitObject& unit) { return unit.HasWaypoints() && unit.HasRetreatPlan(); }
    static bool Cleared(const clsUnitObject& unit) { return !unit.HasWaypoints() && !unit.HasRetreatPlan(); }

    // The map's cursor shows the picture of that resource, its hot spot in the middle.
    bool ShowsCursorPicture(const char* file)
    {
        const QCursor cursor = GameMap().cursor();
        // Both images are converted to ARGB32 before the comparison, so a difference in pixel
        // format alone cannot make equal pictures compare unequal.
        const QImage expected = GameMap().Files().LoadPicture(QString::fromLatin1(file)).convertToFormat(QImage::Format_ARGB32);
        return cursor.shape() == Qt::BitmapCursor && cursor.hotSpot() == QPoint(16, 16) &&
               cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == expected;
    }

    void Press(const QString& text, Qt::Key key = Qt::Key_unknown, bool autoRepeat = false)
    {
        // Key_unknown with a text makes the window go by the text alone. sendEvent delivers the
        // event to the map at once, whichever widget has the focus.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(&GameMap(), &event);
    }
    void Release(const QString& text, Qt::Key key = Qt::Key_unknown, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(&GameMap(), &event);
    }
};

// The orders that set a posture: who leaves the selection, what the rest become, what is armed.
TEST_F(CommandsTest, PostureOrdersDropTheOtherArmClearRoutesAndArm)
{
    // One posture order, given by key or by menu text, and what the test expects it to leave
    // behind.
    struct Case {
        const char* command;
        bool guns;       // the order is the artillery's: the rest of the selection drops out
        int32_t posture; // of the units that stay selected
        int32_t state;   // the gesture state afterwards, from 2
        Qt::CursorShape cursor;
    };
    // The table expects case-sensitive keys ("h" and "H" are different orders) and menu texts
    // matched without regard to case. Hold and defend orders stay at state 2 with the arrow
    // cursor, while move and attack orders arm state 300 with the pointing hand.
    const Case cases[] = {
        {"H", false, 1, 2, Qt::ArrowCursor},
        {"hold", false, 1, 2, Qt::ArrowCursor},
        {"u", true, 1, 2, Qt::ArrowCursor},
        {"UNLIMBER/HOLD", true, 1, 2, Qt::ArrowCursor},
        {"d", false, 6, 2, Qt::ArrowCursor},
        {"D", false, 7, 2, Qt::ArrowCursor},
        {"defend, all hazards", false, 7, 2, Qt::ArrowCursor},
        {"m", false, 2, 300, Qt::PointingHandCursor},
        {"Move", false, 2, 300, Qt::PointingHandCursor},
        {"l", true, 2, 300, Qt::PointingHandCursor},
        {"a", false, 5, 300, Qt::PointingHandCursor},
        {"A", false, 8, 300, Qt::PointingHandCursor},
        {"attack, all hazards", false, 8, 300, Qt::PointingHandCursor},
    };
    // Every case rebuilds the roster from nothing and resets the cursor and the gesture state, so
    // what one case leaves behind cannot satisfy the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ClearRoster();
        GameMap().setCursor(Qt::ArrowCursor);
        SetGestureState(2);
        // Four selected units, one of each type, stand 30 pixels apart on row 100. An unselected
        // infantry unit at x 220 checks that only the selection is touched.
        auto infantry = RoutedUnit(UnitType::Infantry, 100, true);
        auto cavalry = RoutedUnit(UnitType::Cavalry, 130, true);
        auto guns = RoutedUnit(UnitType::Artillery, 160, true);
        auto headquarters = RoutedUnit(UnitType::Headquarters, 190, true);
        auto idle = RoutedUnit(UnitType::Infantry, 220, false);
        // The idle unit's posture is read before the order, so the check below shows that the
        // order left it alone.
        const int32_t idlePosture = idle->Posture();

        // A true result means the window reports a change.
        EXPECT_TRUE(m_window->ProcessCommand(QString::fromLatin1(c.command)));

        // An artillery order acts on the guns and drops the three other units from the selection.
        // Any other order acts on those three and drops the guns.
        const std::vector<std::shared_ptr<clsUnitObject>> acted =
            c.guns ? std::vector{guns} : std::vector{infantry, cavalry, headquarters};
        const std::vector<std::shared_ptr<clsUnitObject>> dropped =
            c.guns ? std::vector{infantry, cavalry, headquarters} : std::vector{guns};
        for (const auto& unit : acted) {
            EXPECT_TRUE(IsSelected(*unit)) << unit->Name();
            EXPECT_EQ(unit->Posture(), c.posture) << unit->Name();
            EXPECT_TRUE(Cleared(*unit)) << unit->Name();
        }
        // Units that leave the selection keep both their leg and their retreat plan.
        for (const auto& unit : dropped) {
            EXPECT_FALSE(IsSelected(*unit)) << unit->Name();
            EXPECT_TRUE(Routed(*unit)) << unit->Name();
        }
        EXPECT_TRUE(Routed(*idle));
        EXPECT_EQ(idle->Posture(), idlePosture);
        EXPECT_EQ(GestureState(), c.state);
        EXPECT_EQ(GameMap().cursor().shape(), c.cursor);
    }
}

TEST_F(CommandsTest, TheBaseUnitPassesOnWhenItLeavesTheSelection)
{
    // As the first selected unit, the guns become the base unit, because AddUnit makes a unit the
    // base only when the map has none.
    auto guns = AddUnit(1, UnitType::Artillery, 100, 100, true); // the base unit
    auto infantry = AddUnit(1, UnitType::Infantry, 130, 100, true);
    auto cavalry = AddUnit(1, UnitType::Cavalry, 160, 100, true);
    ASSERT_EQ(GameMap().BaseUnit(), guns);
    EXPECT_TRUE(m_window->ProcessCommand(QStringLiteral("m")));
    // "m" drops the guns, so the base moves to the cavalry, the last unit added that is still
    // selected.
    EXPECT_EQ(GameMap().BaseUnit(), cavalry) << "the last unit still selected";

    // The guns' order with only the line selected leaves nothing selected, and still reports a
    // change.
    EXPECT_TRUE(m_window->ProcessCommand(QStringLiteral("u")));
    // "u" keeps only the artillery, and no artillery is selected now, so the selection ends empty
    // and there is no base unit.
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(GameMap().BaseUnit(), nullptr);
}

// Unlike the posture orders, heading and aim keep the whole selection, guns and line alike. Each
// arms its own state (100 or 500) and shows a picture cursor.
TEST_F(CommandsTest, HeadingAndAimArmWithTheirCursorsAndKeepTheSelection)
{
    const struct {
        const char* command;
        int32_t state;
        const char* cursor;
    } cases[] = {{"h", 100, "compass_aim.png"}, {"Heading", 100, "compass_aim.png"},
                 {"p", 500, "artillery_aim.png"}, {"aim", 500, "artillery_aim.png"}};
    auto infantry = AddUnit(1, UnitType::Infantry, 100, 100, true);
    auto guns = AddUnit(1, UnitType::Artillery, 130, 100, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The state and the cursor are reset for each case, so each expected value must come from
        // the command itself.
        SetGestureState(0);
        GameMap().setCursor(Qt::ArrowCursor);
        EXPECT_TRUE(m_window->ProcessCommand(QString::fromLatin1(c.command)));
        EXPECT_EQ(GestureState(), c.state);
        EXPECT_TRUE(ShowsCursorPicture(c.cursor));
        EXPECT_EQ(SelectedIDs(), (std::vector{infantry->ID(), guns->ID()}));
    }
    // With nothing selected the order is armed all the same.
    ClearRoster();
    SetGestureState(0);
    EXPECT_TRUE(m_window->ProcessCommand(QStringLiteral("h")));
    EXPECT_EQ(GestureState(), 100);
}

TEST_F(CommandsTest, DisplayTogglesFlipTheirFlagAndTouchNothingElse)
{
    const struct {
        const char* key;
        const char* text;
        // A pointer to the MapCanvas getter of the flag this toggle flips.
        bool (MapCanvas::*flag)() const;
    } cases[] = {{"1", "waypoints", &MapCanvas::DisplayWaypoints},
                 {"2", "NAMES", &MapCanvas::DisplayUnitnames},
                 {"3", "Aimpoints", &MapCanvas::DisplayAimpoints},
                 {"4", "subordinates", &MapCanvas::DisplaySubordinateUnits}};
    auto unit = AddUnit(1, UnitType::Infantry, 100, 100, true);
    // Setting state 300 beforehand lets the end of the test show that the toggles leave the
    // gesture state alone.
    SetGestureState(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The key flips the flag and the menu text flips it back, so each case ends where it
        // started and the next case starts from a known value.
        const bool before = (GameMap().*c.flag)();
        EXPECT_TRUE(m_window->ProcessCommand(QString::fromLatin1(c.key)));
        EXPECT_EQ((GameMap().*c.flag)(), !before);
        EXPECT_TRUE(m_window->ProcessCommand(QString::fromLatin1(c.text)));
        EXPECT_EQ((GameMap().*c.flag)(), before);
    }
    EXPECT_EQ(GestureState(), 300);
    EXPECT_EQ(SelectedIDs(), std::vector{unit->ID()});
}

TEST_F(CommandsTest, RulesOfEngagementReachEverySelectedUnitAndMovingGunsUnlimber)
{
    auto infantry = AddUnit(1, UnitType::Infantry, 100, 100, true);
    auto guns = AddUnit(1, UnitType::Artillery, 130, 100, true);
    auto idle = AddUnit(1, UnitType::Infantry, 160, 100, false);
    // The key and menu-text forms of the two rules, each checked on both selected units.
    for (const auto& [command, roe] : {std::pair{"n", 0}, {"t", 1}, {"No Fire", 0}, {"weapons tight", 1}}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(m_window->ProcessCommand(QString::fromLatin1(command)));
        EXPECT_EQ(infantry->ROE(), roe);
        EXPECT_EQ(guns->ROE(), roe);
    }
    // The idle unit's rules are read here, before "f" is given.
    const int32_t idleROE = idle->ROE();
    {
        BattleLock battle(Map().BattleMutex());
        // With posture 2 and a leg, the guns are moving, so "f" must unlimber them.
        guns->SetPosture(2);
    }
    GiveLeg(*guns, 300, 300);
    EXPECT_TRUE(m_window->ProcessCommand(QStringLiteral("f")));
    EXPECT_EQ(infantry->ROE(), 2);
    EXPECT_EQ(guns->ROE(), 2);
    EXPECT_EQ(guns->Posture(), 1);
    EXPECT_FALSE(guns->HasWaypoints());
    EXPECT_EQ(idle->ROE(), idleROE);
    // Draining returns the queued game messages. The expected result holds exactly one message:
    // only the guns report unlimbering.
    EXPECT_EQ(Map().State().DrainGameMessages(), std::vector<std::string>{"Sir, we are unlimbering " + guns->Name() + "'s artillery."});
}

TEST_F(CommandsTest, DisengageTakesTheEngagedOutOfTheirFightAndReportsNoChange)
{
    auto engaged = AddUnit(1, UnitType::Infantry, 100, 100, true);
    auto calm = AddUnit(1, UnitType::Infantry, 130, 100, true);
    auto enemy = AddUnit(2, UnitType::Infantry, 100, 120, false);
    GiveLeg(*engaged, 100, 300);
    GiveLeg(*calm, 130, 300);
    // The engaged unit and the enemy share one situation, which is what IsEngaged reads. The calm
    // unit stays outside it.
    auto situation = std::make_shared<clsSituation>(&Map());
    {
        BattleLock battle(Map().BattleMutex());
        for (const auto& unit : {engaged, enemy}) {
            situation->PushUnit(unit);
            unit->SetSituation(situation);
        }
        calm->SetPosture(6);
    }
    // Disengage reports no change even though it changes units.
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("-")));
    EXPECT_FALSE(engaged->IsEngaged());
    EXPECT_EQ(engaged->Posture(), 4) << "falling back";
    // WaypointCount reads here as the index of the last leg, so a single leg back gives 0.
    EXPECT_EQ(engaged->WaypointCount(), 0) << "its old route gone, one leg back";
    EXPECT_TRUE(calm->HasWaypoints());
    EXPECT_EQ(calm->Posture(), 6);
    // The enemy stays in the situation: only the selected units leave the fight.
    EXPECT_TRUE(enemy->IsEngaged());
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("Disengage")));
}

TEST_F(CommandsTest, KeyOnlyCommands)
{
    auto unit = AddUnit(1, UnitType::Infantry, 100, 100, true);
    QSlider* slider = m_window->GameSpeedSlider();

    // "g" starts the clock yet returns false.
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("g")));
    EXPECT_TRUE(m_window->Running());
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("g"))) << "sets, does not toggle";
    EXPECT_TRUE(m_window->Running());
    // Keys match exactly: "S" and "G" are not the stop and go keys.
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("S"))) << "keys match exactly";
    EXPECT_TRUE(m_window->Running());
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("s")));
    EXPECT_FALSE(m_window->Running());
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("G")));
    EXPECT_FALSE(m_window->Running());

    // Control characters 28 to 31 stand for the arrow keys in the command text.
    const QString left(QChar(28)), right(QChar(29)), up(QChar(30)), down(QChar(31));
    EXPECT_TRUE(m_window->ProcessCommand(right));
    EXPECT_TRUE(m_window->ProcessCommand(right));
    // Two steps right land at 3, so the slider starts at 1. The speed label follows the slider as
    // "1:<value>".
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(m_window->SpeedFactorStaticText()->text(), "1:3");
    EXPECT_TRUE(m_window->ProcessCommand(left));
    EXPECT_EQ(slider->value(), 2);
    slider->setValue(60);
    // Right still reports a change, but the slider stays at 60: the step cannot move it past the
    // end of its range.
    EXPECT_TRUE(m_window->ProcessCommand(right));
    EXPECT_EQ(slider->value(), 60) << "the slider keeps its range";
    // Up and down do nothing and return false, and so do an unknown key and an empty text.
    EXPECT_FALSE(m_window->ProcessCommand(up));
    EXPECT_FALSE(m_window->ProcessCommand(down));
    EXPECT_EQ(slider->value(), 60);
    EXPECT_FALSE(m_window->ProcessCommand(QStringLiteral("z")));
    EXPECT_FALSE(m_window->ProcessCommand(QString()));

    SetGestureState(300);
    GameMap().setCursor(Qt::PointingHandCursor);
    // Character 27 is Escape. It returns true and clears the selection, the base unit, the gesture
    // state and the cursor.
    EXPECT_TRUE(m_window->ProcessCommand(QString(QChar(27))));
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_EQ(GameMap().BaseUnit(), nullptr);
    EXPECT_EQ(GestureState(), 0);
    EXPECT_EQ(GameMap().cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(IsSelected(*unit));
}

// "g" while the clock runs changes nothing: the tick timer keeps its phase, so a held key never
// puts the next tick off.
TEST_F(CommandsTest, GoWhileTheClockRunsKeepsTheTicksPhase)
{
    // The first "g" starts the tick timer.
    Press(QStringLiteral("g"));
    const QTimer* timer = m_window->GameTimer();
    ASSERT_TRUE(timer->isActive());
    // The period runs down a tenth, so that a fresh start would show: a coarse timer may fire up
    // to a twentieth of its period early.
    while (timer->remainingTime() > MainWindow::GameTimerPeriod * 9 / 10) {
        // Polls in 5 ms steps until a tenth of the period has run out. A restarted timer would
        // then show more time remaining than "before".
        QThread::msleep(5);
    }
    const int before = timer->remainingTime();
    // One real press and three auto-repeats all fall while the clock is already running.
    Press(QStringLiteral("g"));
    for (int i = 0; i < 3; ++i) {
        Press(QStringLiteral("g"), Qt::Key_unknown, true);
    }
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(m_window->Running());
    EXPECT_LE(timer->remainingTime(), before) << "the next tick came no later";
    // Stops the clock again, so that the timer is not left ticking after the test.
    m_window->RespondToGoStop(false);
}

TEST_F(CommandsTest, TheWaypointKeyLaysALegToThePointerForEverySelectedUnit)
{
    auto base = AddUnit(1, UnitType::Infantry, 100, 100, true);
    auto follower = AddUnit(1, UnitType::Infantry, 120, 100, true);
    auto idle = AddUnit(1, UnitType::Infantry, 140, 100, false);
    // Puts the real pointer over map pixel 300,200. The assertion checks that the window reads it
    // back as that pixel.
    QCursor::setPos(GameMap().mapToGlobal(QPoint(300, 200)));
    ASSERT_EQ(m_window->MapMousePosition(), QPoint(300, 200));

    EXPECT_TRUE(m_window->ProcessCommand(QStringLiteral("x")));
    // Converts the destination of the unit's last leg back to map pixels.
    // Waypoint(WaypointCount()) is the last leg.
    const auto end = [this](const clsUnitObject& unit) {
        BattleLock battle(Map().BattleMutex());
        const modGIS::Waypoint leg = unit.Waypoint(unit.WaypointCount());
        return QPointF(Map().Ground().LongitudeAsX(leg.Destination.Longitude), Map().Ground().LatitudeAsY(leg.Destination.Latitude));
    };
    ASSERT_EQ(base->WaypointCount(), 0);
    ASSERT_EQ(follower->WaypointCount(), 0);
    EXPECT_NEAR(end(*base).x(), 300, 1);
    EXPECT_NEAR(end(*base).y(), 200, 1);
    // The follower was placed 20 pixels right of the base unit, so its leg ends at 320,200.
    EXPECT_NEAR(end(*follower).x(), 320, 1) << "the follower keeps its offset";
    EXPECT_NEAR(end(*follower).y(), 200, 1);
    EXPECT_FALSE(idle->HasWaypoints());
    // The stake marks where the chain of legs continues, and state 302 keeps the chain going.
    EXPECT_EQ(QPoint(GameMap().StakeX(), GameMap().StakeY()), QPoint(300, 200));
    EXPECT_EQ(GestureState(), 302);

    // Nothing selected: no leg, but the stake and the chain state all the same.
    QCursor::setPos(GameMap().mapToGlobal(QPoint(50, 60)));
    // Escape empties the selection first; its result is not checked.
    m_window->ProcessCommand(QString(QChar(27)));
    EXPECT_TRUE(m_window->ProcessCommand(QStringLiteral("x")));
    EXPECT_EQ(base->WaypointCount(), 0);
    EXPECT_EQ(QPoint(GameMap().StakeX(), GameMap().StakeY()), QPoint(50, 60));
    EXPECT_EQ(GestureState(), 302);
}

// Key presses and releases as the window receives them from the map, which has the focus.
TEST_F(CommandsTest, AReleaseEndsTheGestureUnlessItsKeyArmsAnOrderThatWaitsForThePointer)
{
    AddUnit(1, UnitType::Infantry, 100, 100, true);
    struct Case {
        // Each character is pressed and released before the next one. For example, "m1" arms a
        // move and then flips a display flag.
        const char* keys; // pressed and released in turn
        int32_t state;
        Qt::CursorShape cursor;
    };
    // The cases list the state and the cursor left after the last release. Only the move and
    // attack keys and "h" keep their armed state. "l" and "p" fall to 0 but keep the cursor they
    // set, and "m1" shows that a following key ends an armed move.
    const Case cases[] = {
        {"m", 300, Qt::PointingHandCursor}, {"a", 300, Qt::PointingHandCursor},
        {"A", 300, Qt::PointingHandCursor}, {"h", 100, Qt::BitmapCursor},
        {"l", 0, Qt::PointingHandCursor},   {"p", 0, Qt::BitmapCursor},
        {"m1", 0, Qt::PointingHandCursor},  {"H", 2, Qt::ArrowCursor},
        {"d", 2, Qt::ArrowCursor},          {"D", 2, Qt::ArrowCursor},
        {"z", 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetGestureState(2);
        GameMap().setCursor(Qt::ArrowCursor);
        // Sends every character of the case in turn, each as its own press and release.
        for (const char* key = c.keys; *key; ++key) {
            const QString text = QString(QLatin1Char(*key));
            Press(text);
            Release(text);
        }
        EXPECT_EQ(GestureState(), c.state);
        EXPECT_EQ(GameMap().cursor().shape(), c.cursor);
    }

    // The releases a held key interleaves with its repeats are not the player's: the chain of
    // waypoints lasts until the key is let go.
    Press(QStringLiteral("x"));
    // While a key is held, Qt interleaves each auto-repeat press with an auto-repeat release. Only
    // the final release without the repeat flag ends the chain.
    Release(QStringLiteral("x"), Qt::Key_unknown, true);
    Press(QStringLiteral("x"), Qt::Key_unknown, true);
    EXPECT_EQ(GestureState(), 302);
    Release(QStringLiteral("x"));
    EXPECT_EQ(GestureState(), 0);

    // Escape and the arrows come as their keys, whatever text they carry.
    m_window->GameSpeedSlider()->setValue(5);
    // An arrow key with an empty text still steps the slider, here from 5 to 6.
    Press(QString(), Qt::Key_Right);
    Release(QString(), Qt::Key_Right);
    EXPECT_EQ(m_window->GameSpeedSlider()->value(), 6);
    SetGestureState(300);
    Press(QStringLiteral("\x1b"), Qt::Key_Escape);
    EXPECT_EQ(GestureState(), 0);
    EXPECT_TRUE(SelectedIDs().empty());
}

// The command keys are the player's whichever control has the focus; the control keeps its own
// keys (Tab, the up and down arrows).
TEST_F(CommandsTest, CommandKeysReachTheWindowWhicheverControlHasTheFocus)
{
    // A real key click goes to the focused widget, so the window must be active for the focus to
    // mean anything.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTableView* dispatches = m_window->GamePlayListbox();
    m_window->ShowDispatch("first");
    m_window->ShowDispatch("second");
    // The clock is started first, so that "s" has something to stop.
    m_window->RespondToGoStop(true);
    QTest::mouseClick(dispatches->viewport(), Qt::LeftButton, Qt::NoModifier,
                      dispatches->visualRect(dispatches->model()->index(0, 0)).center());
    ASSERT_EQ(QApplication::focusWidget(), dispatches);
    ASSERT_EQ(dispatches->currentIndex().row(), 0);

    QTest::keyClick(QApplication::focusWidget(), 's');
    EXPECT_FALSE(m_window->Running()) << "the clock stops";
    EXPECT_EQ(dispatches->currentIndex().row(), 0) << "the list does not search its rows for the key";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Right steps the slider from 1 to 2 while the list has the focus.
    EXPECT_EQ(m_window->GameSpeedSlider()->value(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(dispatches->currentIndex().row(), 1) << "the list keeps its own keys";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab is the list's own key: it moves the focus to the speed slider. The command keys are then
    // tried from there.
    ASSERT_EQ(QApplication::focusWidget(), m_window->GameSpeedSlider());
    QTest::keyClick(QApplication::focusWidget(), 'g');
    EXPECT_TRUE(m_window->Running()) << "the clock goes";
    AddUnit(1, UnitType::Infantry, 100, 100, true);
    QTest::keyClick(QApplication::focusWidget(), 'm');
    EXPECT_EQ(GestureState(), 300);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(GestureState(), 0);
    EXPECT_TRUE(SelectedIDs().empty());
    // Stops the clock before the test ends.
    m_window->RespondToGoStop(false);
}

// Holding a key repeats it. An order that waits for the pointer is armed once, so that the key
// can be held through the drag that completes it; the arrows and "x" repeat, as that is their use.
TEST_F(CommandsTest, AHeldKeyArmsItsOrderOnceAndRepeatsOnlyWhereRepeatingIsItsUse)
{
    auto gun = AddUnit(1, UnitType::Artillery, 100, 100, true);
    // One auto-repeat as Qt delivers it: a release and then a press, both with the repeat flag
    // set.
    const auto hold = [this](const char* key) {
        Release(QString::fromLatin1(key), Qt::Key_unknown, true);
        Press(QString::fromLatin1(key), Qt::Key_unknown, true);
    };
    Press(QStringLiteral("p"));
    // The aim is completed by dragging from 110 to 130 while "p" is held. The repeats in between
    // must not arm the aim again or restart the drag.
    QTest::mousePress(&GameMap(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 100));
    QTest::mouseMove(&GameMap(), QPoint(120, 100));
    hold("p");
    QTest::mouseMove(&GameMap(), QPoint(130, 100));
    hold("p");
    QTest::mouseRelease(&GameMap(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 100));
    Release(QStringLiteral("p"));
    {
        BattleLock battle(Map().BattleMutex());
        ASSERT_TRUE(gun->AimPointSet()) << "the guns aim";
        // The aim point lies at the x of the mouse release.
        EXPECT_NEAR(Map().Ground().LongitudeAsX(gun->AimPoint().Longitude), 130, 1);
    }
    EXPECT_EQ(GestureState(), 0);

    m_window->GameSpeedSlider()->setValue(5);
    Press(QString(), Qt::Key_Right);
    Press(QString(), Qt::Key_Right, true);
    Press(QString(), Qt::Key_Right, true);
    Release(QString(), Qt::Key_Right);
    // The press and two repeats step the slider three times: 5 gives 8.
    EXPECT_EQ(m_window->GameSpeedSlider()->value(), 8);

    auto unit = AddUnit(1, UnitType::Infantry, 300, 300, true);
    QCursor::setPos(GameMap().mapToGlobal(QPoint(300, 200)));
    Press(QStringLiteral("x"));
    QCursor::setPos(GameMap().mapToGlobal(QPoint(350, 200)));
    // The pointer moved to 350,200 before the repeat, so the repeat lays a second leg there.
    hold("x");
    EXPECT_EQ(GestureState(), 302);
    Release(QStringLiteral("x"));
    // The lock is held to the end of the test, while the waypoints are read.
    BattleLock battle(Map().BattleMutex());
    // WaypointCount 1 means two legs, the one from the press and the one from the repeat.
    EXPECT_EQ(unit->WaypointCount(), 1) << "a leg at each repeat";
}

TEST_F(CommandsTest, KeyDownRebuildsAndRepaintsOnlyAfterAChangeAndNeverConsumesTheKey)
{
    AddUnit(1, UnitType::Infantry, 100, 100, true);
    // Handles the paints still pending from setting up, so that they are not counted against the
    // first key.
    QApplication::processEvents();
    const auto paintsAfter = [this](const char* key) {
        // Counts the map's paints across one key and the events it posts. Event_KeyDown must
        // return false for every key, since the key is never consumed.
        const int32_t before = GameMap().NumTimesDrawn;
        EXPECT_FALSE(m_window->Event_KeyDown(QString::fromLatin1(key))) << key;
        QApplication::processEvents();
        return GameMap().NumTimesDrawn - before;
    };
    // A display toggle and a change of rules repaint the map. Disengage with nothing engaged,
    // stop, and an unknown key cause no paint.
    EXPECT_GT(paintsAfter("1"), 0);
    EXPECT_GT(paintsAfter("t"), 0);
    EXPECT_EQ(paintsAfter("-"), 0);
    EXPECT_EQ(paintsAfter("s"), 0);
    EXPECT_EQ(paintsAfter("q"), 0);
}

} // namespace
