#pragma once
// The player's command vocabulary: the orders, display toggles and game commands given with one
// key or chosen from the map's context menu. A typed key and a menu item's text both name a row
// of the same table, so the context menu offers exactly these texts.

#include "mapview/Gesture.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace Commands {

// The rows that have a menu text as well as a key, in the order they are tried.
enum class Command {
    Hold,
    UnlimberHold,
    Defend,
    DefendAllHazards,
    Move,
    LimberMove,
    Attack,
    AttackAllHazards,
    Disengage,
    Heading,
    Aim,
    Waypoints,
    Names,
    Aimpoints,
    Subordinates,
    NoFire,
    WeaponsTight,
    WeaponsFree,
};

// What a row does once its unit types have left the selection and its posture is set.
enum class Then {
    Nothing,
    ClearRoutes, // the selected units drop their waypoints, then their retreat plans
    Disengage,   // the engaged selected units drop their waypoints and fall back
    ToggleWaypoints,
    ToggleNames,
    ToggleAimpoints,
    ToggleSubordinates,
    NoFire,
    WeaponsTight,
    WeaponsFree,
};

// The map's mouse cursor a row leaves behind.
enum class MapCursor { Unchanged, Arrow, PointingFinger, Compass, ArtilleryAim };

struct Row {
    Command command;
    const char* text;             // matched without regard to case
    char key;                     // matched exactly: "d" and "D" differ
    std::array<int32_t, 3> drop;  // unit types that leave the selection first, in order; 0 ends
    int32_t posture;              // 0: the posture stays
    Then then;
    std::optional<Gesture> gesture; // the gesture armed; none leaves the map's as it is
    MapCursor cursor;
};

const std::array<Row, 18>& Table();
const Row& RowOf(Command command);
// The row's menu text, as the context menu shows it.
QString MenuText(Command command);
// The row a command names, by its menu text in any case or by its key exactly; nullptr when
// none does.
const Row* Match(const QString& command);

// Commands with a key only.
constexpr char16_t Go = u'g';
constexpr char16_t Stop = u's';
constexpr char16_t LayWaypoint = u'x';
constexpr char16_t Escape = 27;
constexpr char16_t LeftArrow = 28;
constexpr char16_t RightArrow = 29;
constexpr char16_t UpArrow = 30;
constexpr char16_t DownArrow = 31;

// The key of a key event as the one-character text the commands take: the typed character, or
// for Escape and the four arrows the characters 27 to 31. Empty for a key that types nothing
// (Shift, Control, a function key) and for keys held with Control, Alt or Meta, which belong
// to the menu bar's shortcuts.
QString KeyText(const QKeyEvent& event);

// Whether the key names a command: a row's key, "g", "s", "x", Escape or the left and right
// arrows. These keys belong to the window whichever of its controls has the focus.
bool IsCommandKey(const QString& key);

// Whether the key arms an order that waits for the pointer (move, attack, heading, aim): the
// platform's repeats of such a key, held through the drag that completes the order, must not
// arm it afresh.
bool ArmsGesture(const QString& key);

// Whether releasing the key leaves an armed gesture armed: "d", "m", "h" and "a", in either
// case. The release of any other key returns the map to idle.
bool KeepsGestureOnRelease(const QString& key);

} // namespace Commands
