// The map's mouse gestures inside the game window: a press on the map picks through the window's
// selection filter, the clock stands still while a move is dragged, a refused order is told
// through the window's dialogs, and a contextual click hands over to the window's context menu.
#include "CommandWindow.h"

#include "battleflow/Battle.h"
#include "units/UnitCodes.h"

#include <QMenu>

namespace {

// Press and Release send mouse events to the game map at map coordinates with no modifiers, using
// the left button unless another is given.
class MapGesturesInWindow : public CommandWindow {
protected:
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(&GameMap(), button, Qt::NoModifier, at);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(&GameMap(), button, Qt::NoModifier, at);
    }
};

TEST_F(MapGesturesInWindow, APickOnTheMapFollowsTheWindowsSelectionFilter)
{
    // The headquarters stands under the press point at 100,100, and the brigade is far away at
    // 300,300. The brigade is tied to the headquarters under the battle lock.
    auto headquarters = AddUnit(SideCode::Union, UnitType::Headquarters, 100, 100, false);
    auto brigade = AddUnit(SideCode::Union, UnitType::Infantry, 300, 300, false);
    {
        BattleLock battle(Map().BattleMutex());
        brigade->SetParentUnitID(headquarters->ID());
    }
    // Filter 1 picks only the unit under the press, so one ID is selected. Filter 2 also brings in
    // the brigade it commands, so two are selected. Either way the gesture ends in state 2.
    for (const int32_t filter : {1, 2}) {
        SCOPED_TRACE(filter);
        m_window->ProcessDisplayOption(filter);
        Press({100, 100});
        Release({100, 100});
        EXPECT_EQ(SelectedIDs().size(), filter == 2 ? 2u : 1u) << "the echelon filter brings the whole command";
        EXPECT_EQ(GestureState(), 2);
    }
}

TEST_F(MapGesturesInWindow, TheClockStandsStillWhileAMoveIsDragged)
{
    auto unit = AddUnit(SideCode::Union, UnitType::Infantry, 100, 100, false);
    const Battle& game = m_window->GameBattle();
    Press({100, 100});
    // The gesture state is set directly after the pick. As the next check shows, this arms a move
    // but does not yet draw one.
    SetGestureState(300);
    EXPECT_FALSE(game.MoveBeingDrawn()) << "armed, not yet drawn";
    // Only the press followed by motion starts drawing. The release ends it, leaves nothing
    // selected and adds no waypoint.
    Press({200, 200});
    QTest::mouseMove(&GameMap(), QPoint(250, 250));
    EXPECT_TRUE(game.MoveBeingDrawn());
    Release({250, 250});
    EXPECT_FALSE(game.MoveBeingDrawn());
    EXPECT_TRUE(SelectedIDs().empty());
    BattleLock battle(Map().BattleMutex());
    EXPECT_EQ(unit->WaypointCount(), 0);
}

TEST_F(MapGesturesInWindow, ARefusedAimIsToldThroughTheWindowsDialogs)
{
    auto battery = AddUnit(SideCode::Union, UnitType::Artillery, 50, 300, true);
    // The aim is armed directly, and the press falls far from the battery placed at 50,300.
    SetGestureState(static_cast<int32_t>(MapCanvas::Gesture::AimArmed));
    Press({450, 300}); // miles beyond the guns' reach
    QTest::mouseMove(&GameMap(), QPoint(450, 301));
    Release({450, 301});
    // The refusal reaches the window's dialog recorder as exactly one message, and the battery
    // gets no aim point.
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_TRUE(m_dialogs->messages[0].startsWith(QStringLiteral("Sir, the target is out of range at ")))
        << m_dialogs->messages[0].toStdString();
    BattleLock battle(Map().BattleMutex());
    EXPECT_FALSE(battery->AimPointSet());
}

TEST_F(MapGesturesInWindow, AContextualClickOpensTheWindowsMenuAndNoGestureWhenItIsDismissed)
{
    AddUnit(SideCode::Union, UnitType::Infantry, 100, 100, false);
    Press({100, 100});
    int menus = 0;
    // The chooser returns no action, as a dismissed menu would, and counts how often a menu is
    // offered.
    m_window->SetContextMenuChooser([&](QMenu&) -> QAction* {
        ++menus;
        return nullptr;
    });
    Press({300, 300}, Qt::RightButton);
    Release({300, 300}, Qt::RightButton);
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(SelectedIDs().empty()) << "a dismissed menu lets go of the selection";
    EXPECT_EQ(GestureState(), 2) << "no rubber band started";
}

} // namespace
