// When a unit breaks, how it falls back and keeps its plan, how it recovers onto its remembered
// route, disengagement, the end of a situation and the closest enemy.
#include "UnitTestWorld.h"

#include "engine/clsSituation.h"
#include "units/clsOrders.h"
#include "units/clsRetreatPlan.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

// Puts a unit's fatigue at an exact value by reading its stored fields, changing only Fatigue and
// restoring them, so a case can sit exactly on a threshold.
void SetExactFatigue(clsUnitObject& unit, double fatigue)
{
    clsUnitObject::StoredFields fields = unit.Stored();
    fields.Fatigue = fatigue;
    unit.Restore(fields);
}

// The table pins the break points of ShouldRetreat. Infantry breaks with no small-arms rounds.
// Guns break only with no artillery rounds, and cavalry needs small-arms rounds. Fatigue breaks at
// 0.5 with the unit's own aggression, or at 0.3 under a living commander of aggression 0.6; a dead
// commander's threshold no longer applies. 950 casualties break the unit, while 949 do not.
TEST(RetreatTest, WhenAUnitShouldRetreat)
{
    enum class Commander { None, Alive, Dead };
    struct Case {
        const char* what;
        int32_t type;
        int32_t artilleryRounds;
        int32_t smallArmsRounds;
        double fatigue;
        int32_t casualties;
        Commander commander; // of aggression 0.6; the unit's own is 1.0
        bool retreat;
    };
    const Case cases[] = {
        {"fresh", Inf, 0, 40, 0.1, 0, Commander::None, false},
        {"no small-arms rounds", Inf, 0, 0, 0.1, 0, Commander::None, true},
        {"guns without rounds", Art, 0, 40, 0.1, 0, Commander::None, true},
        {"guns with rounds, no small arms", Art, 80, 0, 0.1, 0, Commander::None, false},
        {"cavalry without small arms", Cav, 80, 0, 0.1, 0, Commander::None, true},
        {"fatigue at its own threshold", Inf, 0, 40, 0.5, 0, Commander::None, true},
        {"fatigue below it", Inf, 0, 40, 0.49, 0, Commander::None, false},
        {"at the living commander's threshold", Inf, 0, 40, 0.3, 0, Commander::Alive, true},
        {"below it", Inf, 0, 40, 0.29, 0, Commander::Alive, false},
        {"dead commander: its own threshold", Inf, 0, 40, 0.3, 0, Commander::Dead, false},
        {"decimated", Inf, 0, 40, 0.1, 950, Commander::None, true},
        {"not quite decimated", Inf, 0, 40, 0.1, 949, Commander::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        if (c.commander != Commander::None) {
            // The last argument is the unit ID (FindUnit in the roster tests shows this), so the
            // SetParentUnitID(50) below makes this unit the commander.
            auto commander = world.Add(SideCode::Union, HQ, At(270, 1), "Commander", 100, 50);
            commander->SetAggression(0.6);
            if (c.commander == Commander::Dead) {
                // 100 casualties are what these cases count as a dead commander, which makes the
                // unit fall back on its own 0.5 threshold.
                commander->SetDead(100);
            }
        }
        auto unit = world.Add(SideCode::Union, c.type, kCentre, "Unit");
        unit->SetParentUnitID(50);
        unit->SetArtilleryRounds(c.artilleryRounds);
        unit->SetInfantryCavalryRounds(c.smallArmsRounds);
        unit->SetDead(c.casualties);
        SetExactFatigue(*unit, c.fatigue);
        EXPECT_EQ(unit->ShouldRetreat(), c.retreat);
    }
}

// Only the two all-hazards postures forbid a retreat. Each one logs why, and a unit with 1000
// casualties adds a second line saying it held to the last man.
TEST(RetreatTest, AllHazardsOrdersForbidARetreat)
{
    struct Case {
        int32_t posture;
        bool dead;
        bool can;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {PostureCode::Attacking, false, true, {}},
        {PostureCode::Defending, false, true, {}},
        {PostureCode::Hold, false, true, {}},
        {PostureCode::DefendingAllHazards, false, false, {"Unit ordered to defend to last man."}},
        {PostureCode::DefendingAllHazards, true, false,
         {"Unit ordered to defend to last man.", "Unit has defended to the last man!"}},
        {PostureCode::AttackingAllHazards, false, false, {"Unit ordered to attack to last man."}},
        {PostureCode::AttackingAllHazards, true, false,
         {"Unit ordered to attack to last man.", "Unit has attacked to the last man!"}},
    };
    // One world serves every case, so units pile up. Each check looks only at its own unit and at
    // the log captured after that unit was set up.
    World world;
    for (const Case& c : cases) {
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
        unit->SetPosture(c.posture);
        if (c.dead) {
            unit->SetDead(1000);
        }
        // The capture starts here, so only the lines written by CanRetreat are compared.
        LogCapture log;
        EXPECT_EQ(unit->CanRetreat(), c.can) << c.posture;
        EXPECT_EQ(log.Messages(), c.log) << c.posture;
    }
}

// The enemy is 0.15 miles due north, so the fall-back leg must point due south.
TEST(RetreatTest, TheFirstRetreatCheersAndMakesAPlanThatKeepsTheRoute)
{
    World world;
    world.Add(SideCode::Confederate, Inf, At(0, 0.15), "Enemy"); // due north
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    const modGIS::Waypoint first = Leg(world.map, kCentre, At(0, 1));
    const modGIS::Waypoint second = Leg(world.map, At(0, 1), At(45, 2));
    unit->PushWaypoint(first);
    unit->PushWaypoint(second);
    unit->SetPosture(PostureCode::Attacking);
    // Clears the sounds queued by setup, so only what Retreat plays is compared.
    world.TakeSounds();

    unit->Retreat();
    EXPECT_EQ(world.TakeSounds(), std::vector<int32_t>{SoundKind::Cheers});
    // The plan remembers three things: the point the unit stood on, its posture before the break,
    // and its full route.
    const std::shared_ptr<clsRetreatPlan> plan = unit->RetreatPlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->RetreatPoint().Latitude, kCentre.Latitude);
    EXPECT_EQ(plan->RetreatPoint().Longitude, kCentre.Longitude);
    EXPECT_EQ(plan->Movement(), PostureCode::Attacking);
    EXPECT_EQ(plan->RetreatReason(), clsRetreatPlan::kForced);
    // WaypointCount gives the last index, so 1 means the plan kept both pushed legs, and 0 below
    // means the unit now has a single leg.
    ASSERT_EQ(plan->WaypointCount(), 1);
    EXPECT_EQ(plan->Waypoint(1).Destination.Latitude, second.Destination.Latitude);
    // One leg of the weapon range straight away from the enemy.
    ASSERT_EQ(unit->WaypointCount(), 0);
    const modGIS::Waypoint back = unit->Waypoint(0);
    EXPECT_EQ(back.Origin.Latitude, kCentre.Latitude);
    EXPECT_NEAR(Miles(back.Origin, back.Destination), 0.4, 1e-6);
    EXPECT_LT(back.Destination.Latitude, kCentre.Latitude); // due south
    EXPECT_NEAR(back.Destination.Longitude, kCentre.Longitude, 1e-9);
    // The fall-back leg carries a terrain factor of 0.9.
    EXPECT_DOUBLE_EQ(back.TerrainFactor, 0.9);
    EXPECT_EQ(unit->Posture(), PostureCode::Disengaging);
    EXPECT_EQ(unit->ROE(), ROECode::WeaponsTight);
    EXPECT_EQ(unit->RetreatCount(), 1);

    // A second retreat before any new posture: no cheer, the same plan, a new leg from here.
    for (int minute = 0; minute < 3; ++minute) {
        // Three minutes of movement take the unit off its starting point, so the second leg can be
        // seen to start from the new position.
        unit->LinearMove(1);
    }
    const modGIS::PolarCoordinate here = PositionOf(*unit);
    // The retreat count still stands at 1, so this retreat reuses the plan and replaces only the
    // unit's leg.
    unit->Retreat();
    EXPECT_TRUE(world.TakeSounds().empty());
    EXPECT_EQ(unit->RetreatPlan(), plan);
    EXPECT_EQ(plan->RetreatPoint().Latitude, kCentre.Latitude);
    EXPECT_EQ(plan->WaypointCount(), 1);
    EXPECT_EQ(unit->RetreatCount(), 2);
    EXPECT_EQ(unit->Waypoint(0).Origin.Latitude, here.Latitude);

    // A new posture resets the count: the next retreat cheers again.
    unit->SetPosture(PostureCode::Defending);
    // SetPosture has reset the retreat count, so this counts as a first retreat again.
    unit->Retreat();
    EXPECT_EQ(world.TakeSounds(), std::vector<int32_t>{SoundKind::Cheers});
}

TEST(RetreatTest, TheFallBackDistanceFollowsTheType)
{
    // With a weapon range of 0.3, infantry and cavalry fall back 0.3 miles, while artillery and
    // headquarters fall back 0.2.
    const std::pair<int32_t, double> cases[] = {{Inf, 0.3}, {Cav, 0.3}, {Art, 0.2}, {HQ, 0.2}};
    for (const auto& [type, miles] : cases) {
        World world;
        world.Add(SideCode::Confederate, Inf, At(90, 2), "Enemy");
        auto unit = world.Add(SideCode::Union, type, kCentre, "Unit");
        unit->SetWeaponRange(0.3);
        unit->Retreat();
        const modGIS::Waypoint back = unit->Waypoint(0);
        EXPECT_NEAR(Miles(back.Origin, back.Destination), miles, 1e-6) << type;
    }
}

// An ordered unit's retreat point is its order's first move point. If the order has no points, or
// its first point is {-1, -1}, the unit uses the point where it stands.
TEST(RetreatTest, TheRetreatPointOfAnOrderedUnit)
{
    const modGIS::PolarCoordinate ordered = At(300, 1);
    struct Case {
        const char* what;
        std::vector<modGIS::PolarCoordinate> moves;
        modGIS::PolarCoordinate point;
    };
    const Case cases[] = {
        {"the order's first move point", {ordered}, ordered},
        {"an order without points", {}, kCentre},
        {"first point unused", {{-1, -1}, ordered}, kCentre},
    };
    for (const Case& c : cases) {
        World world;
        auto unit = world.Add(SideCode::Confederate, Inf, kCentre, "Unit");
        clsOrders::Values values;
        values.Echelon = "B";
        values.Moves = c.moves;
        unit->IssueOrders(std::make_shared<clsOrders>(values));
        unit->Retreat();
        EXPECT_EQ(unit->RetreatPlan()->RetreatPoint().Latitude, c.point.Latitude) << c.what;
        EXPECT_EQ(unit->RetreatPlan()->RetreatPoint().Longitude, c.point.Longitude) << c.what;
    }
}

// A computer-side unit that breaks while under a scripted order walks its fall-back leg to the
// end and still holds that order there: the order is not carried out (no turn to its heading) and
// not let go, so the unit takes it up again once it recovers.
TEST(RetreatTest, AComputerUnitFallingBackUnderAnOrderStillHoldsItAtTheEndOfItsRoute)
{
    // Two order kinds: a plain move order, and one whose own retreat flag is set. Both must end
    // the same way.
    struct Case {
        const char* what;
        int32_t type;
        int32_t retreat; // the order's own retreat flag
    };
    const Case cases[] = {
        {"infantry under a move order", Inf, 0},
        {"cavalry under a retreat order", Cav, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world; // the player commands the Union
        world.Add(SideCode::Union, Inf, At(0, 0.15), "Enemy"); // due north
        // The Confederate side is not the player's, so this unit is computer-controlled.
        auto unit = world.Add(SideCode::Confederate, c.type, kCentre, "Unit");
        clsOrders::Values values;
        values.Echelon = "B";
        values.Moves = {At(0, 1)};
        values.Heading = 45;
        values.Retreat = c.retreat;
        const auto order = std::make_shared<clsOrders>(values);
        unit->IssueOrders(order);
        // The order has laid a route toward its move point. The retreat is expected to replace
        // that route with the fall-back leg.
        ASSERT_TRUE(unit->HasWaypoints());

        unit->Retreat();
        ASSERT_EQ(unit->Posture(), PostureCode::Disengaging);
        // The walk of the movement step: a minute at a time until the leg is done.
        int minutes = 0;
        // LinearMove returns false once a leg cannot go further, and WaypointCompleted then drops
        // that leg. The cap of 1000 minutes only stops a leg that never ends, so the assert below
        // reports it.
        while (unit->HasWaypoints() && minutes < 1000) {
            if (!unit->LinearMove(1)) {
                unit->WaypointCompleted();
            }
            ++minutes;
        }
        ASSERT_FALSE(unit->HasWaypoints());
        // The same order object is still held, so recovery can take it up again.
        EXPECT_EQ(unit->HeldOrders(), order);
        EXPECT_EQ(unit->Posture(), PostureCode::Hold);
        EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
        EXPECT_EQ(unit->Heading(), 0) << "it fell back south and turned about to face the enemy";
        ASSERT_NE(unit->RetreatPlan(), nullptr);
        // The retreat point came from the order's move point, not from where the unit broke.
        EXPECT_EQ(unit->RetreatPlan()->RetreatPoint().Latitude, values.Moves[0].Latitude);
    }
}

// Recovery rules by reason. A forced plan recovers only in Hold, with fatigue at or below 0.2 and
// without the 950 casualties that decimate the unit. A deliberate plan recovers whatever its
// state. Reason 3 never recovers.
TEST(RetreatTest, WhenAPlanLetsTheUnitRecover)
{
    struct Case {
        const char* what;
        int32_t reason;
        double fatigue;
        int32_t posture;
        int32_t casualties;
        bool recovers;
    };
    const Case cases[] = {
        {"rested", clsRetreatPlan::kForced, 0.2, PostureCode::Hold, 0, true},
        {"not quite rested", clsRetreatPlan::kForced, 0.2000001, PostureCode::Hold, 0, false},
        {"still falling back", clsRetreatPlan::kForced, 0.0, PostureCode::Disengaging, 0, false},
        {"decimated", clsRetreatPlan::kForced, 0.0, PostureCode::Hold, 950, false},
        {"deliberate, even decimated", clsRetreatPlan::kDeliberate, 0.9, PostureCode::Disengaging, 950, true},
        {"unknown reason", 3, 0.0, PostureCode::Hold, 0, false},
    };
    World world;
    for (const Case& c : cases) {
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
        unit->SetPosture(c.posture);
        unit->SetDead(c.casualties);
        SetExactFatigue(*unit, c.fatigue);
        // The plan sits on the unit's own point with an empty route, so only the recovery test
        // decides the outcome.
        unit->SetRetreatPlan(std::make_shared<clsRetreatPlan>(kCentre.Latitude, kCentre.Longitude,
                                                              5, c.reason,
                                                              std::vector<modGIS::Waypoint>{}));
        EXPECT_EQ(unit->RetreatPlan()->CanRecover(*unit), c.recovers) << c.what;
        // RetreatPlanEvaluate drops the plan exactly when CanRecover holds, which the next check
        // confirms case by case.
        unit->RetreatPlanEvaluate(world.map.Ground());
        EXPECT_EQ(unit->HasRetreatPlan(), !c.recovers) << c.what;
    }
}

// A whole break: the unit retreats, walks its leg back, rests, and once its fatigue is down to
// 0.2 marches back to where it stood and on along the route it had.
TEST(RetreatTest, ARestedUnitGoesBackOntoItsRememberedRoute)
{
    World world;
    // The enemy stands 3 miles away, far enough that it does not disturb the walk.
    world.Add(SideCode::Confederate, Inf, At(0, 3), "Enemy"); // far to the north
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    const modGIS::Waypoint first = Leg(world.map, kCentre, At(0, 1));
    const modGIS::Waypoint second = Leg(world.map, At(0, 1), At(0, 2));
    unit->SetWaypoints({first, second});
    unit->SetPosture(PostureCode::Attacking);
    // Two minutes of movement leave the unit partway along its first leg, so brokeAt differs from
    // both the start and the end of that leg.
    unit->LinearMove(2);
    const modGIS::PolarCoordinate brokeAt = PositionOf(*unit);
    // A fatigue of 0.5 is infantry's own retreat threshold (see the first test), and it is the
    // value the rest must bring down.
    SetExactFatigue(*unit, 0.5);

    unit->Retreat();
    int steps = 0;
    // The same minute-by-minute walk as the movement step, capped at 100 steps.
    while (unit->HasWaypoints() && steps++ < 100) {
        if (!unit->LinearMove(1)) {
            unit->WaypointCompleted();
        }
    }
    EXPECT_EQ(unit->Posture(), PostureCode::Hold); // the end of the retreat leg: turned about
    int rests = 0;
    while (unit->HasRetreatPlan() && rests++ < 100) {
        // One minute of rest per pass. The plan must survive every pass until fatigue reaches 0.2
        // and vanish on the first pass where it has.
        unit->ApplyRest(1);
        const bool rested = unit->Fatigue() <= 0.2;
        unit->RetreatPlanEvaluate(world.map.Ground());
        EXPECT_EQ(unit->HasRetreatPlan(), !rested);
    }
    EXPECT_LE(unit->Fatigue(), 0.2);
    EXPECT_GT(unit->Fatigue(), 0.185); // about thirty minutes of rest
    // The recovered route is three legs: back to brokeAt, then from brokeAt to the first leg's
    // end, then the untouched second leg.
    ASSERT_EQ(unit->WaypointCount(), 2);
    EXPECT_NEAR(unit->Waypoint(0).Destination.Latitude, brokeAt.Latitude, 1e-12);
    EXPECT_EQ(unit->Waypoint(1).Origin.Latitude, brokeAt.Latitude);
    EXPECT_EQ(unit->Waypoint(1).Destination.Latitude, first.Destination.Latitude);
    EXPECT_EQ(unit->Waypoint(2).Destination.Latitude, second.Destination.Latitude);
    // The posture remembered in the plan comes back, along with free fire.
    EXPECT_EQ(unit->Posture(), PostureCode::Attacking);
    EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
}

// Recover appends its leg to the retreat point behind a leg the unit still has ahead, instead of
// replacing that leg.
TEST(RetreatTest, RecoveryPutsTheLegBackAfterALegStillAhead)
{
    for (int32_t type : {Inf, Art}) {
        World world;
        auto unit = world.Add(SideCode::Union, type, kCentre, "Unit");
        const modGIS::Waypoint ahead = Leg(world.map, kCentre, At(180, 0.2));
        unit->PushWaypoint(ahead);
        // The retreat point lies 1 mile north, and the route is empty, so the only route added is
        // the return leg.
        clsRetreatPlan plan(At(0, 1).Latitude, At(0, 1).Longitude, 5, clsRetreatPlan::kForced, {});
        plan.Recover(*unit, world.map.Ground());
        ASSERT_EQ(unit->WaypointCount(), 1);
        EXPECT_EQ(unit->Waypoint(0).Destination.Latitude, ahead.Destination.Latitude);
        EXPECT_EQ(unit->Waypoint(1).Destination.Latitude, At(0, 1).Latitude);
        EXPECT_NEAR(unit->Waypoint(1).Origin.Latitude, kCentre.Latitude, 2e-4); // to the pixel
        EXPECT_DOUBLE_EQ(unit->Waypoint(1).TerrainFactor, 0.9);
        // The same plan brings infantry back Attacking but artillery back Moving.
        EXPECT_EQ(unit->Posture(), type == Art ? PostureCode::Moving : PostureCode::Attacking);
        EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
    }
}

// Disengaging leaves the situation and falls back one leg away from the enemy, but it makes no
// plan, plays no cheer and leaves the retreat count at 0.
TEST(RetreatTest, DisengagingLeavesTheSituationWithoutAPlan)
{
    World world;
    auto enemy = world.Add(SideCode::Confederate, Inf, At(0, 0.15), "Enemy");
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    // The unit and the enemy are put into one situation, which disengaging must remove the unit
    // from.
    auto situation = world.Engage({unit, enemy});
    unit->PushWaypoint(Leg(world.map, kCentre, At(0, 1)));
    unit->SetPosture(PostureCode::Engaged);
    world.TakeSounds();

    unit->Disengage();
    EXPECT_FALSE(unit->IsEngaged());
    EXPECT_FALSE(situation->HasUnit(unit.get()));
    EXPECT_EQ(situation->NumberOfUnits(), 0);
    EXPECT_FALSE(unit->HasRetreatPlan());
    EXPECT_TRUE(world.TakeSounds().empty());
    EXPECT_EQ(unit->RetreatCount(), 0);
    EXPECT_EQ(unit->Posture(), PostureCode::Disengaging);
    EXPECT_EQ(unit->ROE(), ROECode::WeaponsTight);
    ASSERT_EQ(unit->WaypointCount(), 0);
    EXPECT_LT(unit->Waypoint(0).Destination.Latitude, kCentre.Latitude); // away to the south

    // A unit whose situation has gone in the meantime falls back all the same.
    unit->SetPosture(PostureCode::Engaged);
    // The unit is no longer in any situation, and Disengage still replaces its route with a single
    // fall-back leg.
    unit->Disengage();
    EXPECT_EQ(unit->Posture(), PostureCode::Disengaging);
    EXPECT_EQ(unit->WaypointCount(), 0);
}

// Retiring restores the posture the unit had before it was engaged, adjusted by its route. With a
// route, a defending posture becomes the matching attacking one. Without one, an attacking posture
// becomes the matching defending one. The artillery's Moving and Hold come back unchanged.
TEST(RetreatTest, RetiringFromASituation)
{
    struct Case {
        int32_t type;
        int32_t posture; // before the unit became engaged
        bool route;
        int32_t after;
    };
    const Case cases[] = {
        {Inf, PostureCode::Attacking, true, PostureCode::Attacking},
        {Inf, PostureCode::Attacking, false, PostureCode::Defending},
        {Inf, PostureCode::Defending, true, PostureCode::Attacking},
        {Inf, PostureCode::AttackingAllHazards, true, PostureCode::AttackingAllHazards},
        {Inf, PostureCode::AttackingAllHazards, false, PostureCode::DefendingAllHazards},
        {Inf, PostureCode::DefendingAllHazards, true, PostureCode::AttackingAllHazards},
        {Inf, PostureCode::DefendingAllHazards, false, PostureCode::DefendingAllHazards},
        {Art, PostureCode::Moving, true, PostureCode::Moving},
        {Art, PostureCode::Hold, false, PostureCode::Hold},
    };
    for (const Case& c : cases) {
        World world;
        auto unit = world.Add(SideCode::Union, c.type, kCentre, "Unit");
        // The situation is bare and only gives the unit something to retire from.
        auto situation = std::make_shared<clsSituation>(&world.map);
        unit->SetPosture(c.posture);
        unit->SetPosture(PostureCode::Engaged); // keeps the orders code
        unit->SetSituation(situation);
        // Fire is put on hold so the check can see retiring set it free again.
        unit->SetROE(ROECode::WeaponsTight);
        if (c.route) {
            unit->PushWaypoint(Leg(world.map, kCentre, At(0, 1)));
        }
        unit->RetireFromSituation();
        EXPECT_EQ(unit->Posture(), c.after) << c.type << " " << c.posture << " " << c.route;
        EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
        EXPECT_FALSE(unit->IsEngaged());
    }
}

// FindClosestOpfor skips friends and dead enemies and returns nullptr when nothing is left. Among
// enemies at equal range it returns the one added later.
TEST(RetreatTest, TheClosestEnemy)
{
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    world.Add(SideCode::Union, Inf, At(0, 0.01), "Friend");
    auto deadEnemy = world.Add(SideCode::Confederate, Inf, At(0, 0.02), "Dead");
    deadEnemy->SetDead(1000);
    // The only enemy present is dead, so none counts.
    EXPECT_EQ(unit->FindClosestOpfor(), nullptr);

    world.Add(SideCode::Confederate, Inf, At(90, 2), "Far");
    auto near = world.Add(SideCode::Confederate, Inf, At(90, 1), "Near");
    world.Add(SideCode::Confederate, Inf, At(90, 3), "Farther");
    // "Near" sits 1 mile east, closer than "Far" at 2 and "Farther" at 3.
    EXPECT_EQ(unit->FindClosestOpfor(), near);
    auto twin = world.Add(SideCode::Confederate, Inf, At(90, 1), "Twin of near");
    EXPECT_EQ(unit->FindClosestOpfor(), twin); // same range: the later one

    // An enemy standing on the unit counts as none found yet when it comes first.
    World other;
    auto asker = other.Add(SideCode::Union, Inf, kCentre, "Unit");
    other.Add(SideCode::Confederate, Inf, kCentre, "On top");
    auto next = other.Add(SideCode::Confederate, Inf, At(0, 1), "Next");
    EXPECT_EQ(asker->FindClosestOpfor(), next);
}

} // namespace
