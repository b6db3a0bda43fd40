// A unit walking its route over game time, the end of the route, marching fatigue and rest.
#include "UnitTestWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

// Infantry attacking covers 5 x 1.1 = 5.5 miles per 100 game minutes times the terrain factor.
constexpr double kAttackSpeed = 5.5;

// Steps of one game minute until the unit finishes its head leg (or gives up after `limit`).
int StepsToFinish(clsUnitObject& unit, int limit = 1000)
{
    for (int step = 1; step <= limit; ++step) {
        if (!unit.LinearMove(1)) {
            return step;
        }
    }
    return -1;
}

TEST(MovementTest, ALegFinishesOnTimeAtItsDestination)
{
    World world; // open ground: every leg is rated 0.9
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    const modGIS::PolarCoordinate destination = At(90, kAttackSpeed * 0.9 * 10 / 100);
    const modGIS::Waypoint leg = Leg(world.map, kCentre, destination);
    ASSERT_DOUBLE_EQ(leg.TerrainFactor, 0.9);
    unit->PushWaypoint(leg);
    unit->SetPosture(PostureCode::Attacking);
    unit->SetHeading(0);
    const int32_t legHeading = modGIS::CalculateHeading(kCentre.Latitude, kCentre.Longitude,
                                                        destination.Latitude, destination.Longitude);
    const double perMinute = kAttackSpeed * 0.9 / 100;
    for (int minute = 1; minute <= 9; ++minute) {
        ASSERT_TRUE(unit->LinearMove(1)) << minute;
        EXPECT_NEAR(Miles(kCentre, PositionOf(*unit)), perMinute * minute, 1e-6) << minute;
        EXPECT_EQ(unit->Heading(), legHeading);
        EXPECT_DOUBLE_EQ(unit->WaypointTotalTime(), minute);
    }
    unit->SetHeading(45);
    EXPECT_FALSE(unit->LinearMove(1));
    EXPECT_NEAR(unit->Latitude(), destination.Latitude, 1e-9);
    EXPECT_NEAR(unit->Longitude(), destination.Longitude, 1e-9);
    EXPECT_EQ(unit->Heading(), 45); // the finishing step leaves the heading alone
    EXPECT_FALSE(unit->HasWaypoints());
    EXPECT_EQ(unit->WaypointTotalTime(), 0);
}

TEST(MovementTest, TheTerrainFactorScalesTheSpeed)
{
    struct Case {
        int green;
        double factor;
    };
    const Case cases[] = {{0, 0.9}, {50, 0.5}, {255, 0.2}};
    for (const Case& c : cases) {
        World world(c.green);
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
        // Twelve minutes' march at this ground's speed.
        const modGIS::Waypoint leg = Leg(world.map, kCentre, At(0, kAttackSpeed * c.factor * 12 / 100));
        EXPECT_DOUBLE_EQ(leg.TerrainFactor, c.factor) << c.green;
        unit->PushWaypoint(leg);
        unit->SetPosture(PostureCode::Attacking);
        EXPECT_EQ(StepsToFinish(*unit), 12) << c.green;
    }
}

TEST(MovementTest, AHaltedUnitHoldsItsGroundAndResumesFromThere)
{
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    // 0.5 mile at 0.0495 mile a minute: 10.1 minutes, so the eleventh step finishes.
    const modGIS::PolarCoordinate destination = At(180, 0.5);
    unit->PushWaypoint(Leg(world.map, kCentre, destination));
    unit->SetPosture(PostureCode::Attacking);
    for (int minute = 0; minute < 3; ++minute) {
        ASSERT_TRUE(unit->LinearMove(1));
    }
    const modGIS::PolarCoordinate halted = PositionOf(*unit);

    unit->SetPosture(PostureCode::Defending); // speed percentage 0
    for (int minute = 0; minute < 5; ++minute) {
        EXPECT_FALSE(unit->LinearMove(1));
        unit->WaypointCompleted(); // the route is still there: nothing happens
    }
    EXPECT_EQ(unit->Latitude(), halted.Latitude);
    EXPECT_EQ(unit->Longitude(), halted.Longitude);
    EXPECT_EQ(unit->Waypoint(0).Origin.Latitude, halted.Latitude);
    EXPECT_EQ(unit->WaypointTotalTime(), 0);
    EXPECT_EQ(unit->Posture(), PostureCode::Defending);

    unit->SetPosture(PostureCode::Attacking);
    EXPECT_EQ(StepsToFinish(*unit), 8); // the remaining 0.3515 mile, from where it stood
    EXPECT_NEAR(unit->Latitude(), destination.Latitude, 1e-9);
}

TEST(MovementTest, StepsThatDoNotMove)
{
    World world;
    // A leg of length 0 finishes at once, at its destination.
    auto still = world.Add(SideCode::Union, Inf, kCentre, "Still");
    still->PushWaypoint(Leg(world.map, kCentre, kCentre));
    still->SetPosture(PostureCode::Attacking);
    EXPECT_FALSE(still->LinearMove(1));
    EXPECT_FALSE(still->HasWaypoints());

    // A dead unit does not move.
    auto dead = world.Add(SideCode::Union, Inf, kCentre, "Dead");
    dead->PushWaypoint(Leg(world.map, kCentre, At(0, 1)));
    dead->SetPosture(PostureCode::Attacking);
    dead->SetDead(1000);
    EXPECT_FALSE(dead->LinearMove(1));
    EXPECT_EQ(dead->Latitude(), kCentre.Latitude);
    EXPECT_EQ(dead->WaypointCount(), 0);

    // A route emptied in the meantime: nothing to walk.
    auto cleared = world.Add(SideCode::Union, Inf, kCentre, "Cleared");
    cleared->PushWaypoint(Leg(world.map, kCentre, At(0, 1)));
    cleared->SetPosture(PostureCode::Attacking);
    cleared->ClearAllWaypoints();
    EXPECT_FALSE(cleared->LinearMove(1));
    EXPECT_EQ(cleared->Latitude(), kCentre.Latitude);
}

TEST(MovementTest, TheEndOfTheRouteSettlesThePosture)
{
    struct Case {
        int32_t side;
        int32_t type;
        int32_t posture;
        int32_t postureAfter;
        int32_t roeAfter;
        int32_t headingAfter;
    };
    // The player commands the Union: its units keep their rules at the end of a route, the
    // other side's go Weapons Free. Every unit starts Weapons Tight and facing east.
    const Case cases[] = {
        {SideCode::Union, Inf, PostureCode::Moving, PostureCode::Hold, 1, 90},
        {SideCode::Union, Inf, PostureCode::Disengaging, PostureCode::Hold, 1, 270},
        {SideCode::Union, Inf, PostureCode::Attacking, PostureCode::Defending, 1, 90},
        {SideCode::Union, Inf, PostureCode::AttackingAllHazards, PostureCode::DefendingAllHazards, 1, 90},
        {SideCode::Union, Inf, PostureCode::Defending, PostureCode::Defending, 1, 90},
        {SideCode::Union, Art, PostureCode::Moving, PostureCode::Hold, 1, 90},
        {SideCode::Confederate, Inf, PostureCode::Moving, PostureCode::Hold, 2, 90},
        {SideCode::Confederate, Inf, PostureCode::Disengaging, PostureCode::Hold, 2, 270},
        {SideCode::Confederate, Inf, PostureCode::Attacking, PostureCode::Defending, 2, 90},
        {SideCode::Confederate, Cav, PostureCode::AttackingAllHazards, PostureCode::DefendingAllHazards, 2, 90},
        {SideCode::Confederate, Inf, PostureCode::Defending, PostureCode::Defending, 1, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " posture " + std::to_string(c.posture));
        World world;
        auto unit = world.Add(c.side, c.type, kCentre, "Unit");
        unit->SetPosture(c.posture);
        unit->SetROE(ROECode::WeaponsTight);
        unit->SetHeading(90);
        unit->WaypointCompleted();
        EXPECT_EQ(unit->Posture(), c.postureAfter);
        EXPECT_EQ(unit->ROE(), c.roeAfter);
        EXPECT_EQ(unit->Heading(), c.headingAfter);
    }
}

TEST(MovementTest, AttackingToTheLastManStaysOnTheAttackWithAnEnemyInContact)
{
    World world;
    auto unit = world.Add(SideCode::Confederate, Inf, kCentre, "Unit");
    world.Add(SideCode::Union, Inf, At(0, 0.1), "Enemy"); // inside half of 0.4 mile
    unit->SetPosture(PostureCode::AttackingAllHazards);
    unit->WaypointCompleted();
    EXPECT_EQ(unit->Posture(), PostureCode::AttackingAllHazards);
}

TEST(MovementTest, MarchingFatigueByOrdersAndType)
{
    struct Case {
        int32_t type;
        int32_t posture;
        double perMinute;
    };
    const Case cases[] = {
        {Inf, PostureCode::Attacking, 0.0035},  {Inf, PostureCode::AttackingAllHazards, 0.003},
        {Inf, PostureCode::Moving, 0.001},      {Inf, PostureCode::Defending, 0.001},
        {Cav, PostureCode::Attacking, 0.001},   {Cav, PostureCode::AttackingAllHazards, 0.0015},
        {Cav, PostureCode::Disengaging, 0.0005}, {Art, PostureCode::Moving, 0.0005},
    };
    World world;
    for (const Case& c : cases) {
        auto unit = world.Add(SideCode::Union, c.type, kCentre, "Unit");
        unit->SetPosture(c.posture);
        unit->ApplyFatigueMovement(10);
        EXPECT_NEAR(unit->Fatigue(), 0.1 + c.perMinute * 10, 1e-12)
            << c.type << " " << c.posture;
    }
}

TEST(MovementTest, RestAndResupply)
{
    struct Case {
        int32_t type;
        int32_t posture;
        int32_t roe;
        bool enemyBehind; // an enemy on the way home, within its weapon range
        double fatigueAfter;
        int32_t roundsAfter;
    };
    // Every unit starts at fatigue 0.5 with 10 small-arms rounds and rests ten minutes.
    const Case cases[] = {
        {Art, PostureCode::Hold, ROECode::NoFire, false, 0.4, 10},
        {Art, PostureCode::Hold, ROECode::WeaponsFree, false, 0.5, 10},
        {Inf, PostureCode::Defending, ROECode::WeaponsFree, false, 0.5 - 0.1 * 0.25, 40},
        {Inf, PostureCode::Defending, ROECode::WeaponsFree, true, 0.5 - 0.1 * 0.25, 10},
        {Inf, PostureCode::Attacking, ROECode::WeaponsFree, false, 0.5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.posture));
        World world;
        auto unit = world.Add(SideCode::Union, c.type, kCentre, "Unit");
        if (c.enemyBehind) {
            world.Add(SideCode::Confederate, Inf, At(90, 0.3), "Enemy");
        }
        unit->SetPosture(c.posture);
        unit->SetROE(c.roe);
        unit->SetFatigue(0.4);
        unit->SetInfantryCavalryRounds(10);
        unit->ApplyRest(10);
        EXPECT_NEAR(unit->Fatigue(), c.fatigueAfter, 1e-12);
        EXPECT_EQ(unit->InfantryCavalryRounds(), c.roundsAfter);
    }
}

} // namespace
