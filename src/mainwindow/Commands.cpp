/*
 * Holds the one table of commands and the key tests built on it. RowOf indexes the table by the
 * Command value. Match searches it by menu text or by key, first match in table order. KeyText
 * turns a key event into the one-character text that Match and the classifiers IsCommandKey,
 * ArmsGesture and KeepsGestureOnRelease take.
 */
#include "mainwindow/Commands.h"

#include "units/UnitCodes.h"

#include <QKeyEvent>

namespace Commands {

namespace {

using namespace UnitType;
using namespace PostureCode;

// Orders to the line keep the guns out of it, and the guns' own orders keep everyone else out.
constexpr std::array<int32_t, 3> DropGuns{Artillery, 0, 0};
// For Unlimber/Hold and Limber/Move: everyone but the guns leaves, so the order reaches the
// artillery alone.
constexpr std::array<int32_t, 3> DropAllButGuns{Cavalry, Infantry, Headquarters};
// A 0 ends the list, so all zeros drops nobody.
constexpr std::array<int32_t, 3> DropNone{0, 0, 0};

// The gestures the rows arm.
constexpr std::optional<Gesture> Unchanged;
// Each row with a gesture arms it; Unchanged (no value) leaves the map's gesture as it is.
constexpr std::optional<Gesture> HeadingArmed = Gesture::HeadingArmed;
constexpr std::optional<Gesture> MoveArmed = Gesture::MoveArmed;
constexpr std::optional<Gesture> AimArmed = Gesture::AimArmed;

// RowOf indexes this array by the Command value, so the rows must stay in the enum's order, one
// row per enumerator.
constexpr std::array<Row, 18> TheTable{{
    {Command::Hold, "Hold", 'H', DropGuns, Hold, Then::ClearRoutes, Unchanged, MapCursor::Unchanged},
    {Command::UnlimberHold, "Unlimber/Hold", 'u', DropAllButGuns, Hold, Then::ClearRoutes, Unchanged,
     MapCursor::Unchanged},
    {Command::Defend, "Defend", 'd', DropGuns, Defending, Then::ClearRoutes, Unchanged, MapCursor::Unchanged},
    {Command::DefendAllHazards, "Defend, All Hazards", 'D', DropGuns, DefendingAllHazards, Then::ClearRoutes,
     Unchanged, MapCursor::Unchanged},
    {Command::Move, "Move", 'm', DropGuns, Moving, Then::ClearRoutes, MoveArmed, MapCursor::PointingFinger},
    {Command::LimberMove, "Limber/Move", 'l', DropAllButGuns, Moving, Then::ClearRoutes, MoveArmed,
     MapCursor::PointingFinger},
    {Command::Attack, "Attack", 'a', DropGuns, Attacking, Then::ClearRoutes, MoveArmed, MapCursor::PointingFinger},
    {Command::AttackAllHazards, "Attack, All Hazards", 'A', DropGuns, AttackingAllHazards, Then::ClearRoutes,
     MoveArmed, MapCursor::PointingFinger},
    {Command::Disengage, "Disengage", '-', DropNone, 0, Then::Disengage, Unchanged, MapCursor::Unchanged},
    {Command::Heading, "Heading", 'h', DropNone, 0, Then::Nothing, HeadingArmed, MapCursor::Compass},
    {Command::Aim, "Aim", 'p', DropNone, 0, Then::Nothing, AimArmed, MapCursor::ArtilleryAim},
    {Command::Waypoints, "Waypoints", '1', DropNone, 0, Then::ToggleWaypoints, Unchanged, MapCursor::Unchanged},
    {Command::Names, "Names", '2', DropNone, 0, Then::ToggleNames, Unchanged, MapCursor::Unchanged},
    {Command::Aimpoints, "Aimpoints", '3', DropNone, 0, Then::ToggleAimpoints, Unchanged, MapCursor::Unchanged},
    {Command::Subordinates, "Subordinates", '4', DropNone, 0, Then::ToggleSubordinates, Unchanged,
     MapCursor::Unchanged},
    {Command::NoFire, "No Fire", 'n', DropNone, 0, Then::NoFire, Unchanged, MapCursor::Unchanged},
    {Command::WeaponsTight, "Weapons Tight", 't', DropNone, 0, Then::WeaponsTight, Unchanged, MapCursor::Unchanged},
    {Command::WeaponsFree, "Weapons Free", 'f', DropNone, 0, Then::WeaponsFree, Unchanged, MapCursor::Unchanged},
}};

} // namespace

const std::array<Row, 18>& Table()
{
    return TheTable;
}

const Row& RowOf(Command command)
{
    // No bounds check: it relies on command being one of the 18 enumerators.
    return TheTable[static_cast<size_t>(command)];
}

QString MenuText(Command command)
{
    return QString::fromLatin1(RowOf(command).text);
}

const Row* Match(const QString& command)
{
    for (const Row& row : TheTable) {
        // The text is compared without case ("hold" finds Hold), but a single character must equal
        // the key exactly: "d" finds Defend, "D" Defend, All Hazards, "h" Heading, "H" Hold.
        if (command.compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0 ||
            (command.size() == 1 && command.at(0) == QLatin1Char(row.key))) {
            return &row;
        }
    }
    return nullptr;
}

QString KeyText(const QKeyEvent& event)
{
    // Keys held with Control, Alt or Meta are left to the menu bar's shortcuts. Shift is not
    // tested, so a typed "D" or "A" still comes through.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return {};
    }
    switch (event.key()) {
    case Qt::Key_Escape:
        return QString(QChar(Escape));
    case Qt::Key_Left:
        return QString(QChar(LeftArrow));
    case Qt::Key_Right:
        return QString(QChar(RightArrow));
    case Qt::Key_Up:
        return QString(QChar(UpArrow));
    case Qt::Key_Down:
        return QString(QChar(DownArrow));
    default:
        break;
    }
    // A key that types nothing, or more than one character, gives empty text and names no command.
    const QString text = event.text();
    return text.size() == 1 ? text : QString();
}

bool IsCommandKey(const QString& key)
{
    if (key.size() != 1) {
        return false;
    }
    // g, s, x, Escape and the left and right arrows count without a row. Up and Down fall through
    // to Match, and no row's key is 30 or 31, so they are not command keys.
    switch (key.at(0).unicode()) {
    case Go:
    case Stop:
    case LayWaypoint:
    case Escape:
    case LeftArrow:
    case RightArrow:
        return true;
    default:
        return Match(key) != nullptr;
    }
}

bool ArmsGesture(const QString& key)
{
    // Only a single character can arm: m, l, a, A, h and p, the keys of the rows whose gesture is
    // set.
    const Row* row = key.size() == 1 ? Match(key) : nullptr;
    return row && row->gesture != Unchanged;
}

bool KeepsGestureOnRelease(const QString& key)
{
    // Compared without case, so "D", "M", "H" and "A" keep the gesture too.
    for (const char kept : {'d', 'm', 'h', 'a'}) {
        if (key.compare(QString(QLatin1Char(kept)), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace Commands
