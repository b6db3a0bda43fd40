// The player's orders given to the battle as values, without a map on screen: which of the named
// units each order reaches, the batteries that unlimber when told to fire at will, the reach of an
// aim, and new legs at the end of the units' routes.
#include "UnitTestWorld.h"

#include "units/PlayerOrder.h"
#include "units/clsRetreatPlan.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

class PlayerOrdersTest : public testing::Test {
protected:
    // A leg a mile long, so that a unit has a route to lose.
    void GiveRoute(clsUnitObject& unit) { unit.PushWaypoint(Leg(world.map, PositionOf(unit), At(90, 1))); }

    // Give applies the order to this test's own map and returns its outcome.
    PlayerOrders::Outcome Give(const PlayerOrder& order) { return PlayerOrders::Apply(world.map, order); }

    World world;
};

TEST_F(PlayerOrdersTest, FiringAtWillUnlimbersMovingBatteriesOnly)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t posture;
        int32_t roe;
        bool unlimbers;
    };
    // Only a moving battery told to fire at will unlimbers. Holding, keeping weapons tight, or
    // being infantry in any posture leaves posture and route alone.
    const Case cases[] = {
        {"moving battery, weapons free", Art, PostureCode::Moving, ROECode::WeaponsFree, true},
        {"halted battery, weapons free", Art, PostureCode::Hold, ROECode::WeaponsFree, false},
        {"moving battery, weapons tight", Art, PostureCode::Moving, ROECode::WeaponsTight, false},
        {"attacking infantry, weapons free", Inf, PostureCode::Attacking, ROECode::WeaponsFree, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own World, so IDs 7 and 8 are fresh and the dispatch list starts from
        // this case alone.
        World fresh;
        auto unit = fresh.Add(SideCode::Union, c.type, kCentre, "First Battery", 100, 7);
        // The second battery gets the same posture and route but is not named, so it shows whether
        // the order spreads to other units.
        auto unnamed = fresh.Add(SideCode::Union, Art, At(90, 0.1), "Second Battery", 100, 8);
        for (const auto& u : {unit, unnamed}) {
            u->SetPosture(c.posture);
            u->PushWaypoint(Leg(fresh.map, PositionOf(*u), At(90, 1)));
        }
        // The posture is read back after SetPosture, so the check compares with what the unit
        // actually holds.
        const int32_t postureBefore = unit->Posture();
        // Draining dispatches here leaves only those caused by the order for the later check.
        fresh.TakeDispatches();
        // The order names ID 7 alone. Given() is true in every case, even when no battery
        // unlimbers.
        EXPECT_TRUE(PlayerOrders::Apply(fresh.map, PlayerOrders::RulesOfEngagement{{7}, c.roe}).Given());

        const std::vector<std::string> dispatches = fresh.TakeDispatches();
        EXPECT_EQ(unit->ROE(), c.roe);
        if (c.unlimbers) {
            EXPECT_EQ(dispatches, std::vector<std::string>{"Sir, we are unlimbering First Battery's artillery."});
            EXPECT_EQ(unit->Posture(), PostureCode::Hold);
            EXPECT_FALSE(unit->HasWaypoints());
        } else {
            EXPECT_TRUE(dispatches.empty());
            EXPECT_EQ(unit->Posture(), postureBefore);
            EXPECT_TRUE(unit->HasWaypoints());
        }
        EXPECT_TRUE(unnamed->HasWaypoints()) << "a battery the order does not name is not told";
    }
}

TEST_F(PlayerOrdersTest, SeveralBatteriesUnlimberInTheOrderTheyAreNamed)
{
    // The batteries stand 1.05, 1.1 and 1.15 miles east, named by their IDs.
    for (int32_t id : {21, 22, 23}) {
        auto battery = world.Add(SideCode::Union, Art, At(90, 0.05 * id), "Battery " + std::to_string(id), 100, id);
        battery->SetPosture(PostureCode::Moving);
    }
    world.TakeDispatches();
    // The dispatches follow the order's list, 23 then 21 then 22, not ID order, and 99 yields
    // nothing.
    Give(PlayerOrders::RulesOfEngagement{{23, 99, 21, 22}, ROECode::WeaponsFree});
    EXPECT_EQ(world.TakeDispatches(), (std::vector<std::string>{"Sir, we are unlimbering Battery 23's artillery.",
                                                              "Sir, we are unlimbering Battery 21's artillery.",
                                                              "Sir, we are unlimbering Battery 22's artillery."}))
        << "an ID with no unit is passed over";
}

TEST_F(PlayerOrdersTest, EachOrderReachesTheNamedUnitsOfItsKindOnly)
{
    auto foot = world.Add(SideCode::Union, Inf, kCentre, "Foot", 1000, 1);
    auto gun = world.Add(SideCode::Union, Art, At(90, 0.1), "Gun", 100, 2);
    auto idle = world.Add(SideCode::Union, Inf, At(180, 0.1), "Idle", 1000, 3);
    // Every unit, named or not, starts with heading 45, a route and a retreat plan, so each
    // order's effect and its absence both show.
    for (const auto& u : {foot, gun, idle}) {
        u->SetHeading(45);
        GiveRoute(*u);
        u->SetRetreatPlan(std::make_shared<clsRetreatPlan>(39.8, -77.2, PostureCode::Attacking, 2,
                                                           std::vector<modGIS::Waypoint>{}));
    }
    // The named list is {2, 1}, and unit 3 stays out of every order.
    const std::vector<int32_t> named{2, 1};

    Give(PlayerOrders::Heading{named, 90});
    EXPECT_EQ(foot->Heading(), 90);
    EXPECT_EQ(gun->Heading(), 45) << "guns keep their facing";

    // The gun is asked to defend and ends on Hold, matching the artillery rows in posture_test,
    // where posture 6 becomes 1.
    Give(PlayerOrders::Posture{named, PostureCode::Defending});
    EXPECT_EQ(foot->Posture(), PostureCode::Defending);
    EXPECT_EQ(gun->Posture(), PostureCode::Hold) << "a gun defends by holding";

    // ClearRoutes removes both the waypoints and the retreat plan.
    Give(PlayerOrders::ClearRoutes{named});
    for (const auto& u : {foot, gun}) {
        EXPECT_FALSE(u->HasWaypoints());
        EXPECT_FALSE(u->HasRetreatPlan());
    }
    EXPECT_EQ(idle->Heading(), 45);
    EXPECT_TRUE(idle->HasWaypoints());
    EXPECT_TRUE(idle->HasRetreatPlan());
}

TEST_F(PlayerOrdersTest, DisengagingTakesOnlyTheNamedUnitsInCombatOutOfTheirFight)
{
    auto engaged = world.Add(SideCode::Union, Inf, kCentre, "Engaged", 1000, 1);
    auto calm = world.Add(SideCode::Union, Inf, At(0, 0.3), "Calm", 1000, 2);
    auto enemy = world.Add(SideCode::Confederate, Inf, At(90, 0.1), "Enemy", 1000, 3);
    // Engage returns the situation holding both units, so leaving it can be checked.
    auto situation = world.Engage({engaged, enemy});
    GiveRoute(*calm);

    // Both units are named, but only the one in combat changes.
    Give(PlayerOrders::Disengage{{1, 2}});
    EXPECT_FALSE(engaged->IsEngaged());
    EXPECT_FALSE(situation->HasUnit(engaged.get()));
    EXPECT_EQ(engaged->Posture(), PostureCode::Disengaging);
    // WaypointCount reads as the index of the last leg, as the AddLegs test's Waypoint(0) and
    // Waypoint(1) show, so 0 here means a single leg.
    EXPECT_EQ(engaged->WaypointCount(), 0) << "one leg back";
    EXPECT_EQ(calm->WaypointCount(), 0) << "a unit out of combat keeps its route";
    EXPECT_NE(calm->Posture(), PostureCode::Disengaging);
    EXPECT_TRUE(enemy->IsEngaged()) << "the enemy is not named";
}

TEST_F(PlayerOrdersTest, AnAimReachesAMileFromTheLeaderAndIsGivenInFormation)
{
    struct Case {
        double miles;
        bool aims;
    };
    // A target at 1.0 or 0.5 miles is aimed at. At 1.004 the order is refused, and the refusal
    // prints the distance to two places as 1.00.
    for (const Case& c : {Case{1.0, true}, Case{0.5, true}, Case{1.004, false}}) {
        SCOPED_TRACE(c.miles);
        World fresh;
        // An infantry leader, a battery south of it and one it does not name; a second foot unit
        // among the named ones takes no aim.
        auto leader = fresh.Add(SideCode::Union, Inf, kCentre, "Leader", 1000, 1);
        auto battery = fresh.Add(SideCode::Union, Art, At(180, 0.1), "Battery", 100, 2);
        auto foot = fresh.Add(SideCode::Union, Inf, At(0, 0.1), "Foot", 1000, 3);
        auto other = fresh.Add(SideCode::Union, Art, At(270, 0.1), "Other", 100, 4);
        for (const auto& u : {battery, other}) {
            u->SetShellType(ShellKind::Canister);
            u->SetHeading(0);
        }
        // Just within (or beyond) the distance asked, due east.
        modGIS::PolarCoordinate target = At(90, c.miles);
        // Longitude is nudged west 1e-9 at a time until the distance is at or just under the asked
        // miles. This places a target meant at exactly one mile inside the limit despite rounding
        // in At, while 1.004 stays beyond it.
        while (Miles(kCentre, target) > c.miles) {
            target.Longitude -= 1e-9;
        }
        const modGIS::PolarCoordinate batteryTarget = At(135, c.miles);
        PlayerOrders::Aim aim;
        aim.base = 1;
        aim.target = target;
        // The foot unit, the battery and the leader each get their own point. The range check is
        // taken from base 1, the leader, at kCentre.
        aim.units = {{3, At(45, 0.5)}, {2, batteryTarget}, {1, target}};

        const PlayerOrders::Outcome outcome = PlayerOrders::Apply(fresh.map, aim);
        EXPECT_EQ(outcome.Given(), c.aims);
        EXPECT_EQ(leader->AimPointSet(), c.aims) << "the leader marks the target whatever its type";
        EXPECT_EQ(battery->AimPointSet(), c.aims);
        EXPECT_FALSE(foot->AimPointSet()) << "only batteries aim in formation";
        EXPECT_FALSE(other->AimPointSet());
        if (c.aims) {
            EXPECT_EQ(leader->AimPoint().Longitude, target.Longitude);
            EXPECT_EQ(battery->AimPoint().Latitude, batteryTarget.Latitude);
            EXPECT_EQ(battery->ShellType(), ShellKind::Shell);
            // The expected heading runs from the leader's position to the leader's target, not
            // from the battery to its own point.
            const int32_t heading = modGIS::CalculateHeading(kCentre.Latitude, kCentre.Longitude, target.Latitude,
                                                             target.Longitude);
            EXPECT_EQ(battery->Heading(), heading) << "the battery faces the target as the leader sees it";
            EXPECT_EQ(foot->Heading(), 0);
        } else {
            // On refusal nothing is applied. The battery keeps canister and heading 0, and no unit
            // has an aim point.
            EXPECT_EQ(outcome.refusal, "Sir, the target is out of range at 1.00 miles!");
            EXPECT_EQ(battery->ShellType(), ShellKind::Canister);
            EXPECT_EQ(battery->Heading(), 0);
        }
        // The unnamed battery keeps canister whether or not the order is given.
        EXPECT_EQ(other->ShellType(), ShellKind::Canister);
    }

    // A leader that is not on the roster gives nothing and is not refused.
    PlayerOrders::Aim lost;
    lost.base = 99;
    lost.target = At(90, 5);
    // An unknown base counts as given, with no refusal, although no unit is changed.
    EXPECT_TRUE(Give(lost).Given());
}

TEST_F(PlayerOrdersTest, NewLegsGoOnTheEndOfTheRouteRatedForTheTerrain)
{
    // The terrain value 160 is passed to World, and each leg in it is rated 0.2.
    World rough(160); // green 160: every leg rated 0.2
    auto standing = rough.Add(SideCode::Union, Inf, kCentre, "Standing", 1000, 1);
    auto marching = rough.Add(SideCode::Union, Cav, At(0, 0.2), "Marching", 500, 2);
    marching->PushWaypoint(Leg(rough.map, PositionOf(*marching), At(0, 0.5)));
    const modGIS::PolarCoordinate from = At(0, 0.6);

    // Unit 1 has no origin, so its leg starts where it stands. Unit 2's leg starts at the given
    // point. ID 99 matches no unit and is passed over.
    PlayerOrders::Apply(rough.map, PlayerOrders::AddLegs{{{1, std::nullopt, At(90, 0.5)},
                                                          {2, from, At(45, 0.8)},
                                                          {99, std::nullopt, At(90, 0.5)}}});
    // Standing had no route, so the new leg is its only one, at index 0.
    ASSERT_EQ(standing->WaypointCount(), 0);
    EXPECT_EQ(standing->Waypoint(0).Origin.Latitude, kCentre.Latitude) << "from where the unit stands";
    EXPECT_EQ(standing->Waypoint(0).Destination.Longitude, At(90, 0.5).Longitude);
    ASSERT_EQ(marching->WaypointCount(), 1) << "the leg follows the route it had";
    EXPECT_EQ(marching->Waypoint(1).Origin.Latitude, from.Latitude);
    for (const auto& u : {standing, marching}) {
        // WaypointCount gives the last index, so this reads the newly added leg of each unit.
        EXPECT_DOUBLE_EQ(u->Waypoint(u->WaypointCount()).TerrainFactor, 0.2);
    }
    // Standing's posture is the one it had before, Defending, and adding legs does not change it.
    EXPECT_EQ(standing->Posture(), PostureCode::Defending) << "legs alone change no posture";
}

} // namespace
