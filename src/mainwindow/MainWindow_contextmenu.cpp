// The map's context menu: a contextual click on the map offers what suits the selection. The
// display toggles always; the guns' orders for selected artillery; the line's orders for selected
// infantry, cavalry or headquarters (only "Disengage" while any of them is in a fight); the rules
// of engagement for either. The selection is first reduced to the player's own side. The chosen
// item's text goes through the command interpreter, as a typed key would.
#include "mainwindow/MainWindow.h"

#include "engine/Battlefield.h"
#include "mainwindow/Commands.h"
#include "mainwindow/MainMenuBar.h"
#include "mapview/MapCanvas.h"
#include "units/UnitCodes.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <mutex>

namespace {

using Commands::Command;

// A command item: its text is the command, kept beside the caption so that nothing the platform
// does to captions (access-key marks) changes the command.
QAction* AddCommand(QMenu& menu, Command command)
{
    const QString text = Commands::MenuText(command);
    QAction* item = menu.addAction(text);
    item->setData(text);
    return item;
}

void AddCommands(QMenu& menu, std::initializer_list<Command> commands)
{
    for (const Command command : commands) {
        AddCommand(menu, command);
    }
}

// A submenu of the root after a separator line.
QMenu* AddSubmenu(QMenu& root, const QString& title)
{
    root.addSeparator();
    return root.addMenu(title);
}

// What the selection holds, on the player's side, when the menu is built.
struct SelectionKinds {
    bool artillery = false;
    bool line = false; // infantry, cavalry or headquarters
    bool engaged = false;
};

} // namespace

bool MainWindow::DoContextualClick()
{
    QMenu root;
    QMenu* toggle = root.addMenu(QStringLiteral("Toggle"));
    const struct {
        Command command;
        bool on;
    } displays[] = {{Command::Waypoints, m_gameMap->DisplayWaypoints()},
                    {Command::Names, m_gameMap->DisplayUnitnames()},
                    {Command::Aimpoints, m_gameMap->DisplayAimpoints()},
                    {Command::Subordinates, m_gameMap->DisplaySubordinateUnits()}};
    for (const auto& display : displays) {
        AddCommand(*toggle, display.command)->setIcon(MainMenuBar::BallIcon(*m_files, display.on));
    }

    SelectionKinds kinds;
    {
        BattleLock battle(m_battlefield->BattleMutex());
        if (m_gameMap->FirstSelectedUnit()) {
            // Orders go to the player's own units only.
            m_gameMap->DeselectAllUnitsNot(m_battlefield->Roster().SideToPlay());
            kinds.artillery = m_gameMap->IsUnitTypeSelected(UnitType::Artillery);
            kinds.engaged = m_gameMap->AreUnitsEngaged();
            kinds.line = m_gameMap->IsUnitTypeSelected(UnitType::Headquarters) ||
                         m_gameMap->IsUnitTypeSelected(UnitType::Infantry) ||
                         m_gameMap->IsUnitTypeSelected(UnitType::Cavalry);
        }
    }
    if (kinds.artillery) {
        QMenu* guns = AddSubmenu(root, QStringLiteral("Artillery"));
        AddCommands(*guns, {Command::LimberMove, Command::UnlimberHold});
        guns->addSeparator();
        AddCommand(*guns, Command::Aim);
    }
    if (kinds.line) {
        QMenu* line = AddSubmenu(root, QStringLiteral("Infantry/Cavalry"));
        if (kinds.engaged) {
            AddCommand(*line, Command::Disengage);
        } else {
            AddCommands(*line, {Command::Move, Command::Attack, Command::AttackAllHazards});
            line->addSeparator();
            AddCommands(*line, {Command::Hold, Command::Defend, Command::DefendAllHazards});
            line->addSeparator();
            AddCommand(*line, Command::Heading);
        }
    }
    if (kinds.artillery || kinds.line) {
        QMenu* roe = AddSubmenu(root, QStringLiteral("ROE"));
        AddCommands(*roe, {Command::NoFire, Command::WeaponsTight, Command::WeaponsFree});
    }

    // The battle goes on while the menu is open; the command acts on the units as they are then.
    QAction* chosen = m_contextMenuChooser ? m_contextMenuChooser(root) : root.exec(QCursor::pos());
    const bool changed = chosen && ProcessCommand(chosen->data().toString());
    if (!changed) {
        // Dismissed, or a command that changed nothing: the selection is let go.
        BattleLock battle(m_battlefield->BattleMutex());
        m_gameMap->DeselectAllUnits();
    }
    m_gameMap->Refresh(false);
    m_battle->UpdateGameMessages();
    UpdateUnits();
    return changed;
}
