#pragma once
// What the mouse on the map is doing: the map view's gesture states. A command arms a heading,
// move or aim; the next press takes it up (the dragged state) and the release gives the order.
// The waypoint key starts a chain of waypoints. The numbers are the ones the game has always used.

#include <cstdint>

enum class Gesture : int32_t {
    Idle = 0,
    RubberBand = 1,
    UnitsSelected = 2,
    HeadingArmed = 100,
    HeadingDragged = 101,
    MoveArmed = 300,
    MoveDragged = 301,
    ChainOfWaypoints = 302,
    AimArmed = 500,
    AimDragged = 501,
};
