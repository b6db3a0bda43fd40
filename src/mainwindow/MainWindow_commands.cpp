// The keyboard commands and their one interpreter, which the map's context menu shares. Orders
// that need a point on the map (move, attack, heading, aim) are only armed here: the command sets
// the posture, clears what the new order replaces, puts the map into the armed gesture and
// changes its cursor; the player's next press and release on the map complete the order.
#include "mainwindow/MainWindow.h"

#include "dialogs/UnhandledException.h"
#include "engine/Battlefield.h"
#include "mainwindow/Commands.h"
#include "mapview/MapCanvas.h"
#include "platform/GameFiles.h"
#include "units/PlayerOrder.h"
#include "units/UnitCodes.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QSlider>
#include <QTextEdit>

#include <mutex>

namespace {

using Commands::MapCursor;
using Commands::Row;
using Commands::Then;

// The custom cursors' hot spot is their centre pixel; without the picture a cross stands in.
QCursor CustomCursor(GameFiles& files, const QString& file, Qt::CursorShape standIn)
{
    const QImage picture = files.LoadPicture(file);
    if (picture.isNull()) {
        return QCursor(standIn);
    }
    return QCursor(QPixmap::fromImage(picture), picture.width() / 2, picture.height() / 2);
}

void SetMapCursor(MapCanvas& map, MapCursor cursor)
{
    switch (cursor) {
    case MapCursor::Unchanged:
        return;
    case MapCursor::Arrow:
        map.setCursor(Qt::ArrowCursor);
        return;
    case MapCursor::PointingFinger:
        map.setCursor(Qt::PointingHandCursor);
        return;
    case MapCursor::Compass:
        map.setCursor(CustomCursor(map.Files(), QStringLiteral("compass_aim.png"), Qt::CrossCursor));
        return;
    case MapCursor::ArtilleryAim:
        map.setCursor(CustomCursor(map.Files(), QStringLiteral("artillery_aim.png"), Qt::CrossCursor));
        return;
    }
}

// Carries out a row of the vocabulary: the map's selection and display, and the row's orders to
// the selected units, given to the battle.
void CarryOut(MapCanvas& map, const Row& row) REQUIRES(BattleData)
{
    for (const int32_t type : row.drop) {
        if (type != 0) {
            map.DeselectAllUnitsType(type);
        }
    }
    using Walk = MapCanvas::Walk;
    Battlefield& battle = map.Map();
    const auto selected = [&map](Walk walk) REQUIRES(BattleData) { return map.SelectedUnitIDs(walk); };
    if (row.posture != 0) {
        PlayerOrders::Apply(battle, PlayerOrders::Posture{selected(Walk::FromTop), row.posture});
    }
    switch (row.then) {
    case Then::Nothing:
        break;
    case Then::ClearRoutes:
        PlayerOrders::Apply(battle, PlayerOrders::ClearRoutes{selected(Walk::FromBottom)});
        break;
    case Then::Disengage:
        PlayerOrders::Apply(battle, PlayerOrders::Disengage{selected(Walk::FromTop)});
        break;
    case Then::ToggleWaypoints:
        map.SetDisplayWaypoints(!map.DisplayWaypoints());
        break;
    case Then::ToggleNames:
        map.SetDisplayUnitnames(!map.DisplayUnitnames());
        break;
    case Then::ToggleAimpoints:
        map.SetDisplayAimpoints(!map.DisplayAimpoints());
        break;
    case Then::ToggleSubordinates:
        map.SetDisplaySubordinateUnits(!map.DisplaySubordinateUnits());
        break;
    case Then::NoFire:
        PlayerOrders::Apply(battle, PlayerOrders::RulesOfEngagement{selected(Walk::FromTop), ROECode::NoFire});
        break;
    case Then::WeaponsTight:
        PlayerOrders::Apply(battle, PlayerOrders::RulesOfEngagement{selected(Walk::FromTop), ROECode::WeaponsTight});
        break;
    case Then::WeaponsFree:
        // Moving batteries unlimber first, each with a dispatch.
        PlayerOrders::Apply(battle, PlayerOrders::RulesOfEngagement{selected(Walk::FromTop), ROECode::WeaponsFree});
        break;
    }
    if (row.gesture) {
        map.GameMapState(*row.gesture);
    }
}

// A control where the player types text keeps every key, and so does a popup of a control (the
// filter's list of rows, which Escape closes).
bool KeepsItsKeys(const QObject* control, const QWidget* window)
{
    if (const auto* widget = qobject_cast<const QWidget*>(control); !widget || widget->window() != window) {
        return true;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control);
}

} // namespace

bool MainWindow::ProcessCommand(const QString& command)
{
    if (const Row* row = Commands::Match(command)) {
        {
            BattleLock battle(m_battlefield->BattleMutex());
            CarryOut(*m_gameMap, *row);
        }
        SetMapCursor(*m_gameMap, row->cursor);
        // Disengaging shows at the next rebuild and repaint: it reports no change.
        if (row->command != Commands::Command::Disengage) {
            return true;
        }
        return false;
    }

    if (command.size() == 1 && command.at(0) == QChar(Commands::Go)) {
        RespondToGoStop(true);
        return false;
    }
    if (command.size() == 1 && command.at(0) == QChar(Commands::Stop)) {
        RespondToGoStop(false);
        return false;
    }
    if (command.size() == 1 && command.at(0) == QChar(Commands::LayWaypoint)) {
        // A leg to the pointer for every selected unit; the chain goes on from there while the
        // key is held (the clock stands still meanwhile).
        const QPoint to = MapMousePosition();
        {
            BattleLock battle(m_battlefield->BattleMutex());
            PlayerOrders::Apply(*m_battlefield, m_gameMap->LegsTo(to.x(), to.y()));
        }
        const QPoint stake = MapMousePosition();
        m_gameMap->SetStake(stake.x(), stake.y());
        BattleLock battle(m_battlefield->BattleMutex());
        m_gameMap->GameMapState(Gesture::ChainOfWaypoints);
        return true;
    }
    if (command.isEmpty()) {
        return false;
    }
    switch (command.at(0).unicode()) {
    case Commands::Escape: {
        {
            BattleLock battle(m_battlefield->BattleMutex());
            m_gameMap->DeselectAllUnits();
            m_gameMap->GameMapState(Gesture::Idle);
        }
        SetMapCursor(*m_gameMap, MapCursor::Arrow);
        return true;
    }
    case Commands::LeftArrow:
        // The slider keeps its value within its range.
        m_gameSpeedSlider->setValue(m_gameSpeedSlider->value() - 1);
        return true;
    case Commands::RightArrow:
        m_gameSpeedSlider->setValue(m_gameSpeedSlider->value() + 1);
        return true;
    default:
        return false;
    }
}

bool MainWindow::Event_KeyDown(const QString& key)
{
    if (ProcessCommand(key)) {
        UpdateUnits();
        m_gameMap->RepaintMap();
    }
    // No key is reported as consumed.
    return false;
}

void MainWindow::Event_KeyUp(const QString& key)
{
    // Releasing the key of a move, attack, heading or defend order leaves its gesture armed;
    // releasing any other key ends whatever the map was doing.
    if (!Commands::KeepsGestureOnRelease(key)) {
        BattleLock battle(m_battlefield->BattleMutex());
        m_gameMap->GameMapState(Gesture::Idle);
    }
}

QPoint MainWindow::MapMousePosition() const
{
    return m_gameMap->mapFromGlobal(QCursor::pos());
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (!TakeKeyPress(*event)) {
        QMainWindow::keyPressEvent(event);
    }
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (!TakeKeyRelease(*event)) {
        QMainWindow::keyReleaseEvent(event);
    }
}

bool MainWindow::TakeKeyPress(const QKeyEvent& event)
{
    const QString key = Commands::KeyText(event);
    if (key.isEmpty()) {
        return false;
    }
    // A key held down repeats its command as the platform repeats the key: the arrows go on
    // changing the speed and "x" goes on laying legs to the pointer. An order that waits for the
    // pointer is armed once: held through the drag that completes it, its repeats would arm it
    // afresh and the release would give nothing.
    if (!(event.isAutoRepeat() && Commands::ArmsGesture(key))) {
        CatchAndTell(*m_dialogs, this, [&] { Event_KeyDown(key); });
    }
    return true;
}

bool MainWindow::TakeKeyRelease(const QKeyEvent& event)
{
    const QString key = Commands::KeyText(event);
    if (key.isEmpty()) {
        return false;
    }
    // A key held down is released once, when the player lets go of it: the releases that the
    // platform interleaves with the repeats are not the player's.
    if (!event.isAutoRepeat()) {
        CatchAndTell(*m_dialogs, this, [&] { Event_KeyUp(key); });
    }
    return true;
}

void MainWindow::RouteCommandKeys()
{
    for (QWidget* control : m_clientArea->findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The dispatches list would take a letter to search its rows and the slider an arrow: the
    // command keys are the player's orders wherever the focus is. Other keys (Tab, the up and
    // down arrows, Enter) stay with the control.
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && !KeepsItsKeys(watched, this)) {
        const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
        if (Commands::IsCommandKey(Commands::KeyText(keyEvent))) {
            return type == QEvent::KeyPress ? TakeKeyPress(keyEvent) : TakeKeyRelease(keyEvent);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
