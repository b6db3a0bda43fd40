#pragma once
// The player's orders as values. Whoever gives an order (the map's gestures, the command keys and
// the context menu, a test, a headless run) names the units it is for by their IDs, in the order
// it visits them, and, for an order given at a point of the map, where each unit is to go or aim
// in latitude and longitude; Apply gives it to the battle at once. The game's rules about orders
// stay here: which units an order reaches, the batteries that must unlimber before they can fire,
// the reach of an aim.
//
// A unit is named by its ID: the top-most unit of the roster with that ID (Roster::FindUnit).
// An ID that names no unit on the roster is passed over.
//
// Threads: Apply runs under the battle mutex, which the caller holds (REQUIRES).

#include "foundation/BattleMutex.h"
#include "foundation/modGIS.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Surroundings;

namespace PlayerOrders {

// The farthest an aim may reach from its leading unit, in miles.
inline constexpr double AimRange = 1.0;

// Every unit but artillery faces the heading (degrees clockwise from north); guns keep theirs.
struct Heading {
    std::vector<int32_t> units;
    int32_t heading = 0;
};

// The units take the posture, by the unit's own rules (a gun told to defend holds).
struct Posture {
    std::vector<int32_t> units;
    int32_t posture = 0;
};

// The units take the rules of engagement. Guns on the move cannot fire: a moving battery told to
// fire at will first unlimbers, halting where it stands and dropping its route, and a dispatch
// says so.
struct RulesOfEngagement {
    std::vector<int32_t> units;
    int32_t roe = 0;
};

// The units drop their routes, then their retreat plans.
struct ClearRoutes {
    std::vector<int32_t> units;
};

// The units that are in a fight drop their routes and fall back out of it.
struct Disengage {
    std::vector<int32_t> units;
};

// Fire at a target. The leading unit marks the target, whatever its type; the batteries among the
// other units aim at their own points (the target with the group's formation kept). Then every
// battery among the units loads shell and faces the target as the leading unit sees it. A target
// farther than AimRange from the leading unit is refused and nothing changes.
struct Aim {
    struct Point {
        int32_t unit = 0;
        modGIS::PolarCoordinate point;
    };
    int32_t base = 0;
    modGIS::PolarCoordinate target;
    std::vector<Point> units;
};

// One new leg at the end of a unit's route, rated for the battlefield's terrain: from the point
// given, or from where the unit stands when none is.
struct Leg {
    int32_t unit = 0;
    std::optional<modGIS::PolarCoordinate> from;
    modGIS::PolarCoordinate to;
};
struct AddLegs {
    std::vector<Leg> legs;
};

} // namespace PlayerOrders

using PlayerOrder = std::variant<PlayerOrders::Heading, PlayerOrders::Posture, PlayerOrders::RulesOfEngagement,
                                 PlayerOrders::ClearRoutes, PlayerOrders::Disengage, PlayerOrders::Aim,
                                 PlayerOrders::AddLegs>;

namespace PlayerOrders {

// What became of an order: given, or refused with what the player is told.
struct Outcome {
    std::string refusal;
    bool Given() const { return refusal.empty(); }
};

// Gives the order to its units at once, in the order they are named. Errors of a unit's own
// operations pass out unchanged; the units before keep the order.
Outcome Apply(Surroundings& map, const PlayerOrder& order) REQUIRES(BattleData);

} // namespace PlayerOrders
