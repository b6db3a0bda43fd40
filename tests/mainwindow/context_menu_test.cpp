// The map's context menu: which entries a selection gets, the display items' status balls, and
// what a choice, a dismissal and "Disengage" leave behind. The menu is never popped up: the test
// reads it and chooses for the player.
#include "CommandWindow.h"

#include "engine/clsSituation.h"
#include "mainwindow/DispatchListModel.h"
#include "units/UnitCodes.h"

#include <QAction>
#include <QListView>
#include <QMenu>

namespace {

// The submenus the tests expect, written in Describe's notation.
const std::string Toggle = "Toggle[Waypoints|Names|Aimpoints|Subordinates]";
const std::string Guns = "Artillery[Limber/Move|Unlimber/Hold|-|Aim]";
const std::string Line = "Infantry/Cavalry[Move|Attack|Attack, All Hazards|-|Hold|Defend|Defend, All Hazards|-|Heading]";
const std::string LineInAFight = "Infantry/Cavalry[Disengage]";
const std::string Rules = "ROE[No Fire|Weapons Tight|Weapons Free]";

// The menu as text: entries in order, " " between the root's, "|" inside a submenu, "-" a line.
std::string Describe(const QMenu& menu, const char* separator = " ")
{
    std::string text;
    // Submenus recurse with "|" as the separator, so only the root's entries are divided by
    // spaces.
    for (const QAction* item : menu.actions()) {
        if (!text.empty()) {
            text += separator;
        }
        if (item->isSeparator()) {
            text += "-";
        } else if (item->menu()) {
            text += item->text().toStdString() + "[" + Describe(*item->menu(), "|") + "]";
        } else {
            text += item->text().toStdString();
        }
    }
    return text;
}

// The item at "Submenu>Item" of the menu, or nullptr.
QAction* Find(const QMenu& menu, const QString& path)
{
    const QStringList steps = path.split(QLatin1Char('>'));
    const QMenu* level = &menu;
    for (int i = 0; i < steps.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* item : level->actions()) {
            // Every entry is scanned. If several entries share the text, the last one wins.
            found = item->text() == steps[i] ? item : found;
        }
        // Returns at the last step of the path, or as soon as a step is not found.
        if (!found || i + 1 == steps.size()) {
            return found;
        }
        // An entry in the middle of the path that has no submenu ends the search with nullptr.
        level = found->menu();
        if (!level) {
            return nullptr;
        }
    }
    return nullptr;
}

// Green or red, by the middle of the item's icon.
std::string BallColour(const QAction* item)
{
    // The icon is rendered at 17 by 17. An item with no icon gives "none".
    const QImage icon = item->icon().pixmap(QSize(17, 17)).toImage();
    if (icon.isNull()) {
        return "none";
    }
    const QColor middle = icon.pixelColor(icon.width() / 2, icon.height() / 2);
    // The middle pixel counts as green only when its green is greater than its red; anything else,
    // even a tie, counts as red.
    return middle.green() > middle.red() ? "green" : "red";
}

class ContextMenuTest : public CommandWindow {
protected:
    // A contextual click on the map whose menu the player answers by choosing the item at path
    // (nothing for an empty path). Remembers the menu as it was offered.
    bool Click(const QString& path)
    {
        // The window calls the chooser in place of popping the menu up. The names ball is read
        // before the choice, so it shows the flag as it was when offered, and it stays empty when
        // the menu has no Names item.
        m_window->SetContextMenuChooser([this, path](QMenu& menu) -> QAction* {
            m_offered = Describe(menu);
            m_names = Find(menu, QStringLiteral("Toggle>Names"));
            m_nameBall = m_names ? BallColour(m_names) : "";
            return path.isEmpty() ? nullptr : Find(menu, path);
        });
        // The result of DoContextualClick tells whether the click reported a change.
        return m_window->DoContextualClick();
    }

    void Engage(const std::vector<std::shared_ptr<clsUnitObject>>& units)
    {
        BattleLock battle(Map().BattleMutex());
        // All the given units are put in one new situation, which replaces the fixture's earlier
        // one. An empty list still creates a situation with no units in it.
        m_situation = std::make_shared<clsSituation>(&Map());
        for (const auto& unit : units) {
            m_situation->PushUnit(unit);
            unit->SetSituation(m_situation);
        }
    }

    // The offered menu, its Names item and its ball, as recorded by the last Click.
    std::string m_offered;
    QAction* m_names = nullptr;
    std::string m_nameBall;
    std::shared_ptr<clsSituation> m_situation;
};

TEST_F(ContextMenuTest, TheMenuOffersWhatSuitsThePlayersSelection)
{
    struct Unit {
        int32_t side;
        int32_t type;
        bool selected;
        bool engaged;
        bool visible;
    };
    struct Case {
        const char* what;
        std::vector<Unit> units;
        std::string menu;
    };
    using namespace UnitType;
    // The table expects the line's submenu to shrink to Disengage alone once any selected unit is
    // engaged, even unseen guns or an unseen unit. The player's orders appear only when the
    // selection holds the player's own units that are on the map.
    const std::vector<Case> cases = {
        {"nothing selected", {{1, Infantry, false, false, true}}, Toggle},
        {"the player's guns", {{1, Artillery, true, false, true}}, Toggle + " - " + Guns + " - " + Rules},
        {"the player's guns in a fight", {{1, Artillery, true, true, true}}, Toggle + " - " + Guns + " - " + Rules},
        {"infantry and cavalry", {{1, Infantry, true, false, true}, {1, Cavalry, true, false, true}},
         Toggle + " - " + Line + " - " + Rules},
        {"a headquarters alone", {{1, Headquarters, true, false, true}}, Toggle + " - " + Line + " - " + Rules},
        {"infantry with guns in a fight",
         {{1, Infantry, true, false, true}, {1, Artillery, true, true, true}},
         Toggle + " - " + Guns + " - " + LineInAFight + " - " + Rules},
        {"an unseen infantry unit in a fight beside seen cavalry",
         {{1, Infantry, true, true, false}, {1, Cavalry, true, false, true}}, Toggle + " - " + LineInAFight + " - " + Rules},
        {"only the enemy", {{2, Infantry, true, false, true}, {2, Artillery, true, false, true}}, Toggle},
        {"only units not on the map", {{1, Infantry, true, false, false}}, Toggle},
        {"both sides: the enemy's guns leave", {{1, Infantry, true, false, true}, {2, Artillery, true, false, true}},
         Toggle + " - " + Line + " - " + Rules},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Every case starts from an empty roster.
            BattleLock battle(Map().BattleMutex());
            auto roster = Map().Roster().LockUnits();
            Map().Roster().DeleteAllUnits();
        }
        int x = 100;
        std::vector<std::shared_ptr<clsUnitObject>> engaged;
        for (const Unit& u : c.units) {
            // x grows before each use, so the first unit stands at 140 and the rest follow 40
            // pixels apart.
            auto unit = AddUnit(u.side, u.type, x += 40, 100, u.selected);
            // AddUnit makes every unit visible, so visibility is set afterwards, from the case.
            unit->SetVisible(u.visible);
            if (u.engaged) {
                engaged.push_back(unit);
            }
        }
        Engage(engaged);
        // A dismissal reports no change.
        EXPECT_FALSE(Click(QString()));
        EXPECT_EQ(m_offered, c.menu);
        EXPECT_TRUE(SelectedIDs().empty()) << "a dismissed menu lets the selection go";
    }
}

TEST_F(ContextMenuTest, TheOtherSidesUnitsLeaveTheSelectionWhateverIsChosen)
{
    auto own = AddUnit(1, UnitType::Infantry, 100, 100, true);
    auto enemy = AddUnit(2, UnitType::Infantry, 140, 100, true);
    // The enemy is made the base unit so that it must hand the base on when it leaves.
    GameMap().UnitSelection().Base(enemy);
    EXPECT_TRUE(Click(QStringLiteral("Infantry/Cavalry>Hold")));
    EXPECT_EQ(SelectedIDs(), std::vector{own->ID()});
    EXPECT_EQ(GameMap().BaseUnit(), own);
    EXPECT_EQ(own->Posture(), 1);
    EXPECT_NE(enemy->Posture(), 1);

    // Playing the Confederacy, the same click keeps the other unit.
    AddUnit(2, UnitType::Cavalry, 180, 100, true);
    Map().Roster().SideToPlay(2);
    EXPECT_TRUE(Click(QStringLiteral("Toggle>Names")));
    // While side 2 is played, the Union infantry now leaves the selection and only ID 3 stays.
    EXPECT_EQ(SelectedIDs(), std::vector{3});
}

TEST_F(ContextMenuTest, DisplayItemsShowTheirFlagAndAChoiceFlipsIt)
{
    ASSERT_FALSE(GameMap().DisplayUnitnames());
    EXPECT_TRUE(Click(QStringLiteral("Toggle>Names")));
    // The ball shows the flag as it was when the menu was offered: names were off.
    EXPECT_EQ(m_nameBall, "red");
    EXPECT_TRUE(GameMap().DisplayUnitnames());
    EXPECT_TRUE(SelectedIDs().empty());

    EXPECT_FALSE(Click(QString()));
    EXPECT_EQ(m_nameBall, "green");
    EXPECT_TRUE(GameMap().DisplayUnitnames()) << "a dismissed menu changes no flag";
}

TEST_F(ContextMenuTest, AnOrderKeepsItsUnitsSelectedAndArmsTheMap)
{
    auto infantry = AddUnit(1, UnitType::Infantry, 100, 100, true);
    auto guns = AddUnit(1, UnitType::Artillery, 140, 100, true);
    const int32_t paints = GameMap().NumTimesDrawn;
    // Move keeps the infantry, drops the guns, and arms the pointer state 300.
    EXPECT_TRUE(Click(QStringLiteral("Infantry/Cavalry>Move")));
    EXPECT_EQ(SelectedIDs(), std::vector{infantry->ID()});
    EXPECT_EQ(infantry->Posture(), 2);
    EXPECT_EQ(GestureState(), 300);
    EXPECT_EQ(GameMap().cursor().shape(), Qt::PointingHandCursor);
    // The repaint is posted, so it only shows after the events are handled.
    QApplication::processEvents();
    EXPECT_GT(GameMap().NumTimesDrawn, paints) << "the map is repainted";
    EXPECT_FALSE(IsSelected(*guns));
}

TEST_F(ContextMenuTest, DispatchesQueuedByTheCommandShowAtOnce)
{
    auto guns = AddUnit(1, UnitType::Artillery, 100, 100, true);
    {
        BattleLock battle(Map().BattleMutex());
        // Moving guns, so that Weapons Free must unlimber them.
        guns->SetPosture(2);
    }
    EXPECT_TRUE(Click(QStringLiteral("ROE>Weapons Free")));
    const DispatchListModel& dispatches = m_window->GamePlayListboxModel();
    // The message reaches the dispatch list without any tick, as its last row.
    ASSERT_GE(dispatches.rowCount(), 1);
    EXPECT_EQ(dispatches.Text(dispatches.rowCount() - 1).toStdString(),
              "Sir, we are unlimbering " + guns->Name() + "'s artillery.");
    EXPECT_EQ(SelectedIDs(), std::vector{guns->ID()});
}

TEST_F(ContextMenuTest, DisengageLetsTheWholeSelectionGo)
{
    auto infantry = AddUnit(1, UnitType::Infantry, 100, 100, true);
    auto guns = AddUnit(1, UnitType::Artillery, 140, 100, true);
    auto enemy = AddUnit(2, UnitType::Infantry, 140, 130, false);
    // The guns and the enemy share a situation; the infantry stays out of it.
    Engage({guns, enemy});
    // Disengage reports no change and empties the whole selection. Only the engaged guns fall back
    // to posture 4.
    EXPECT_FALSE(Click(QStringLiteral("Infantry/Cavalry>Disengage")));
    EXPECT_EQ(m_offered, Toggle + " - " + Guns + " - " + LineInAFight + " - " + Rules);
    EXPECT_FALSE(guns->IsEngaged());
    EXPECT_EQ(guns->Posture(), 4);
    EXPECT_TRUE(SelectedIDs().empty());
    EXPECT_NE(infantry->Posture(), 4);
}

} // namespace
