// Scripted orders: reading an order row, its move points, and how a unit of the scripted side
// carries an order out to the end of its route.
#include "UnitTestWorld.h"

#include "engine/clsSituation.h"
#include "support/TempDatabase.h"
#include "units/clsOrders.h"
#include "units/clsRetreatPlan.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace unittest;

// Marks a move point as unused; a latitude of -1 alone is enough, as the last-point cases show.
const modGIS::PolarCoordinate kUnused{-1, -1};

// Builds an order with a fixed date, commander and ID. Heading -1, range 0, and engage and retreat
// 0 are the defaults a test overrides; the commander's name reappears in the guns' log lines.
std::shared_ptr<clsOrders> Order(const std::string& echelon,
                                 std::vector<modGIS::PolarCoordinate> moves, int32_t heading = -1,
                                 double range = 0, int32_t engage = 0, int32_t retreat = 0)
{
    clsOrders::Values values;
    values.Date = "1863-07-01 10:00:00";
    values.Echelon = echelon;
    values.CommanderName = "Col. Marsh";
    values.ID = 7;
    values.Moves = std::move(moves);
    values.Heading = heading;
    values.Range = range;
    values.Engage = engage;
    values.Retreat = retreat;
    return std::make_shared<clsOrders>(values);
}

// Walks the unit's route to its end as the movement step does.
void WalkToTheEnd(clsUnitObject& unit)
{
    // The 2000-step cap ends the loop even if the route never finishes. A step that reports no
    // further movement completes the head leg.
    for (int step = 0; step < 2000 && unit.HasWaypoints(); ++step) {
        if (!unit.LinearMove(1)) {
            unit.WaypointCompleted();
        }
    }
}

// Columns are found by name, so a table with its columns reversed still yields every field, while
// a table lacking one fails as the order is built.
TEST(OrdersTest, AnOrderIsReadFromItsRowByColumnName)
{
    // The columns in another order than the reader's, and a second table that lacks the
    // columns from the second move point's longitude onwards.
    const std::string sql =
        "CREATE TABLE Orders (Retreat INTEGER, Engage INTEGER, \"Range\" REAL, Heading INTEGER, "
        "Move4Longitude REAL, Move4Latitude REAL, Move3Longitude REAL, Move3Latitude REAL, "
        "Move2Longitude REAL, Move2Latitude REAL, Move1Longitude REAL, Move1Latitude REAL, "
        "ID INTEGER, CommanderName TEXT, Echelon TEXT, Date TEXT);"
        "INSERT INTO Orders VALUES (1, 1, 0.75, 225, -1, -1, -1, -1, -77.21, 39.83, -77.22, 39.81, "
        "3120, 'Gen. Ashby', 'D', '1863-07-02 14:30:00');"
        "CREATE TABLE ShortOrders (Date TEXT, Echelon TEXT, CommanderName TEXT, ID INTEGER, "
        "Move1Latitude REAL, Move1Longitude REAL, Move2Latitude REAL);"
        "INSERT INTO ShortOrders VALUES ('1863-07-03 09:00:00', 'B', 'Col. Reyes', 44, 39.8, "
        "-77.2, 39.9);";
    // A temporary database in the current saved-games layout, holding the two tables made and
    // filled by the SQL above.
    testsupport::TempDatabase database(testsupport::TempDatabase::SavedGamesLayout::Current, sql);
    ASSERT_TRUE(database.Valid()) << database.Failure();
    std::unique_ptr<Database> connection = database.Open();
    ASSERT_NE(connection, nullptr);

    std::unique_ptr<RecordSet> rows = connection->SQLSelect("SELECT * FROM Orders");
    ASSERT_NE(rows, nullptr);
    const clsOrders order(*rows);
    EXPECT_EQ(order.Date(), "1863-07-02 14:30:00");
    EXPECT_EQ(order.Echelon(), "D");
    EXPECT_EQ(order.CommanderName(), "Gen. Ashby");
    EXPECT_EQ(order.ID(), 3120);
    EXPECT_EQ(order.Move(0).Latitude, 39.81);
    EXPECT_EQ(order.Move(0).Longitude, -77.22);
    EXPECT_EQ(order.Move(1).Latitude, 39.83);
    EXPECT_EQ(order.Move(1).Longitude, -77.21);
    // The index of the last point in use, not a count: two points in use give 1.
    EXPECT_EQ(order.NumberOfMoves(), 1);
    EXPECT_EQ(order.Heading(), 225);
    EXPECT_EQ(order.Range(), 0.75);
    // Engage 1 makes an attack order, Retreat 1 a retreat order, and echelon D a division order.
    EXPECT_TRUE(order.IsAttackOrder());
    EXPECT_TRUE(order.IsRetreatOrder());
    EXPECT_TRUE(order.IsDivisionOrder());

    // A row without every column is no order: read in part it would march without its
    // heading, range or rules of engagement.
    rows = connection->SQLSelect("SELECT * FROM ShortOrders");
    ASSERT_NE(rows, nullptr);
    // try and catch rather than EXPECT_THROW, so the column the error names can be checked;
    // Move2Longitude is named although later columns are missing as well.
    try {
        const clsOrders partial(*rows);
        ADD_FAILURE() << "an order read from a row without Move2Longitude";
    } catch (const MissingColumnError& missing) {
        EXPECT_EQ(missing.Column(), "Move2Longitude");
    }
}

// NumberOfMoves is -1 when no point is in use, and unused points before the last one do not lower
// it; the order holds four points even when given fewer.
TEST(OrdersTest, TheLastMovePointInUse)
{
    const modGIS::PolarCoordinate p = At(0, 1);
    struct Case {
        std::vector<modGIS::PolarCoordinate> moves;
        int32_t last;
    };
    // {p, kUnused, p, kUnused} gives 2: the gap at index 1 is skipped, not taken as the end.
    const Case cases[] = {
        {{}, -1},
        {{kUnused, kUnused, kUnused, kUnused}, -1},
        {{p}, 0},
        {{p, p, kUnused, kUnused}, 1},
        {{kUnused, kUnused, kUnused, p}, 3},
        {{p, kUnused, p, kUnused}, 2},
        // the latitude alone marks a point unused
        {{p, modGIS::PolarCoordinate{-1, p.Longitude}, kUnused, kUnused}, 0},
    };
    for (const Case& c : cases) {
        const auto order = Order("B", c.moves);
        EXPECT_EQ(order->NumberOfMoves(), c.last);
        EXPECT_EQ(order->HasPolarCoordinates(), c.last >= 0);
        EXPECT_EQ(order->PolarCoordinates().size(), 4u);
    }
    const auto order = Order("B", {p});
    EXPECT_THROW(order->Move(4), std::out_of_range);
    EXPECT_THROW(order->Move(-1), std::out_of_range);
    // Echelon letters match exactly: only upper-case B, D and C name brigade, division and corps,
    // so "b" and the empty string name none.
    const std::pair<const char*, int> echelons[] = {{"B", 0}, {"D", 1}, {"C", 2}, {"b", 3}, {"", 3}};
    for (const auto& [echelon, which] : echelons) {
        const auto o = Order(echelon, {});
        EXPECT_EQ(o->IsBrigadeOrder(), which == 0) << echelon;
        EXPECT_EQ(o->IsDivisionOrder(), which == 1) << echelon;
        EXPECT_EQ(o->IsCorpOrder(), which == 2) << echelon;
    }
}

// A Union unit given an order changes nothing: no route, no order held, the plan kept, the default
// posture and no dispatch.
TEST(OrdersTest, ThePlayersSideIgnoresOrders)
{
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    // The plan is set first, so keeping it shows the order was never taken up.
    unit->SetRetreatPlan(std::make_shared<clsRetreatPlan>(0, 0, 6, 2, std::vector<modGIS::Waypoint>{}));
    world.TakeDispatches();
    unit->IssueOrders(Order("B", {At(0, 1), At(0, 2)}, 90, 0, 1));
    EXPECT_FALSE(unit->HasWaypoints());
    EXPECT_FALSE(unit->HasOrders());
    EXPECT_TRUE(unit->HasRetreatPlan());
    EXPECT_EQ(unit->Posture(), PostureCode::Defending);
    EXPECT_TRUE(world.TakeDispatches().empty());
}

// Each point of the order becomes a leg. At the route's end the unit faces the order heading, or
// its last leg when the heading is -1, turned round for a retreat order.
TEST(OrdersTest, AMoveOrderIsWalkedToItsEnd)
{
    const modGIS::PolarCoordinate first = At(0, 0.3);
    const modGIS::PolarCoordinate second = At(60, 0.6);
    const int32_t lastLeg = modGIS::CalculateHeading(first.Latitude, first.Longitude,
                                                     second.Latitude, second.Longitude);
    struct Case {
        int32_t heading;
        int32_t retreat;
        int32_t facing;
    };
    // The reversed bearing stays within 0 to 359: a last leg of 30 gives 210 and one of 200 gives
    // 20. An explicit heading wins over the retreat, as the last row shows.
    const Case cases[] = {
        {45, 0, 45},
        {-1, 0, lastLeg},
        {-1, 1, lastLeg - 180 < 0 ? lastLeg + 180 : lastLeg - 180},
        {300, 1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heading) + " " + std::to_string(c.retreat));
        World world;
        // Starts Weapons Tight, so the order's switch to Weapons Free shows.
        auto unit = world.Add(SideCode::Confederate, Inf, kCentre, "Unit");
        unit->SetROE(ROECode::WeaponsTight);
        world.TakeDispatches();
        const auto order = Order("B", {first, second, kUnused, kUnused}, c.heading, 0, 0, c.retreat);
        unit->IssueOrders(order);
        // WaypointCount gives the index of the last leg, so 1 means the two legs checked below.
        ASSERT_EQ(unit->WaypointCount(), 1);
        EXPECT_EQ(unit->Waypoint(0).Origin.Latitude, kCentre.Latitude);
        EXPECT_EQ(unit->Waypoint(0).Destination.Latitude, first.Latitude);
        EXPECT_EQ(unit->Waypoint(1).Origin.Latitude, first.Latitude);
        EXPECT_EQ(unit->Waypoint(1).Destination.Longitude, second.Longitude);
        EXPECT_DOUBLE_EQ(unit->Waypoint(1).TerrainFactor, 0.9);
        EXPECT_EQ(unit->Posture(), PostureCode::Attacking);
        EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
        EXPECT_EQ(unit->HeldOrders(), order);
        EXPECT_EQ(world.TakeDispatches(), std::vector<std::string>{"Sir, Unit received orders."});

        // Set back to Weapons Tight before walking, so the Weapons Free at the end comes from
        // finishing the route.
        unit->SetROE(ROECode::WeaponsTight);
        WalkToTheEnd(*unit);
        EXPECT_NEAR(unit->Latitude(), second.Latitude, 1e-9);
        EXPECT_EQ(unit->Heading(), c.facing);
        EXPECT_EQ(unit->Posture(), PostureCode::Defending);
        EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
        EXPECT_FALSE(unit->HasOrders());
    }
}

// A gun given an attack order with one point moves there in the Moving posture. It then aims at
// the order's range along the order heading, faces the aim point, holds and goes Weapons Free.
TEST(OrdersTest, GunsOrderedToAttackAimAtTheEndOfTheirRoute)
{
    const modGIS::PolarCoordinate position = At(90, 0.5);
    const int32_t legHeading = modGIS::CalculateHeading(kCentre.Latitude, kCentre.Longitude,
                                                        position.Latitude, position.Longitude);
    // An order heading of -1 aims along the gun's own heading.
    for (int32_t heading : {200, -1}) {
        World world;
        auto gun = world.Add(SideCode::Confederate, Art, kCentre, "Battery");
        gun->IssueOrders(Order("B", {position}, heading, 0.6, 1));
        EXPECT_EQ(gun->Posture(), PostureCode::Moving);
        WalkToTheEnd(*gun);
        // With heading -1 the gun's heading at the end is its leg's heading, since the finishing
        // step leaves the heading alone.
        const int32_t along = heading == -1 ? legHeading : heading;
        const modGIS::PolarCoordinate aim =
            modGIS::CalculateEndpoint(PositionOf(*gun), along, 0.6);
        EXPECT_EQ(gun->AimPoint().Latitude, aim.Latitude) << heading;
        EXPECT_EQ(gun->AimPoint().Longitude, aim.Longitude) << heading;
        EXPECT_NEAR(Miles(PositionOf(*gun), gun->AimPoint()), 0.6, 1e-6);
        EXPECT_TRUE(gun->AimPointSet());
        // Within one degree of the aim bearing, since the gun turns to face the point it aims at.
        EXPECT_NEAR(gun->Heading(), along, 1) << heading; // faces its aim point
        EXPECT_EQ(gun->Posture(), PostureCode::Hold);
        EXPECT_EQ(gun->ROE(), ROECode::WeaponsFree);
        EXPECT_FALSE(gun->HasOrders());
    }
}

// A gun already holding an order fires or ceases fire where it stands when given a brigade order
// without points. Engage 1 aims at the order's range and goes Weapons Free; engage 0 only turns
// it. The held order, the route and the dispatches stay unchanged.
TEST(OrdersTest, GunsFireInSupportOrCeaseFireWhereTheyStand)
{
    struct Case {
        int32_t heading;
        int32_t engage;
        int32_t facing;
        bool aimed;
        int32_t roe;
    };
    const Case cases[] = {
        {120, 1, 120, true, ROECode::WeaponsFree},
        {-1, 1, 200, true, ROECode::WeaponsFree}, // keeps its heading and aims along it
        {120, 0, 120, false, ROECode::WeaponsTight},
    };
    for (const Case& c : cases) {
        World world;
        auto gun = world.Add(SideCode::Confederate, Art, kCentre, "Battery");
        // Held first, so the brigade order below meets a gun that already has orders.
        const auto held = Order("D", {});
        gun->IssueOrders(held);
        gun->SetHeading(200);
        gun->SetROE(ROECode::WeaponsTight);
        world.TakeDispatches();
        // Created after the first order, so only the second order's messages are checked.
        LogCapture log;
        gun->IssueOrders(Order("B", {}, c.heading, 0.8, c.engage));
        EXPECT_EQ(gun->Heading(), c.facing);
        EXPECT_EQ(gun->AimPointSet(), c.aimed);
        EXPECT_EQ(gun->ROE(), c.roe);
        if (c.aimed) {
            const modGIS::PolarCoordinate aim = modGIS::CalculateEndpoint(kCentre, c.facing, 0.8);
            EXPECT_EQ(gun->AimPoint().Latitude, aim.Latitude);
            // The message names the order's commander, as set by the Order helper.
            EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                          "Battery ordered to fire in support of Col. Marsh."});
        } else {
            EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                          "Battery ordered to cease fire in support of Col. Marsh."});
        }
        EXPECT_EQ(gun->HeldOrders(), held);
        EXPECT_FALSE(gun->HasWaypoints());
        EXPECT_TRUE(world.TakeDispatches().empty());
    }
    // A division order without points is a move order for a gun as for anyone.
    World world;
    auto gun = world.Add(SideCode::Confederate, Art, kCentre, "Battery");
    // Given to a gun with no order held, it is taken up as the held order and sends the
    // received-orders dispatch instead of aiming.
    const auto division = Order("D", {}, 120, 0.8, 1);
    gun->IssueOrders(division);
    EXPECT_EQ(gun->HeldOrders(), division);
    EXPECT_FALSE(gun->AimPointSet());
    EXPECT_EQ(world.TakeDispatches().size(), 1u);
}

// A unit of the scripted side fighting an enemy, with the plan of an earlier retreat.
std::shared_ptr<clsUnitObject> EngagedWithAPlan(World& world)
{
    auto enemy = world.Add(SideCode::Union, Inf, At(0, 0.1), "Enemy");
    auto unit = world.Add(SideCode::Confederate, Inf, kCentre, "Unit");
    world.Engage({unit, enemy});
    unit->SetPosture(PostureCode::Engaged);
    unit->SetRetreatPlan(std::make_shared<clsRetreatPlan>(0, 0, 6, 2, std::vector<modGIS::Waypoint>{}));
    world.TakeDispatches();
    return unit;
}

// Even without points, an order takes an engaged unit out of its situation, drops its plan and
// becomes the held order.
TEST(OrdersTest, AnOrderWithoutPointsStillDisengagesDropsThePlanAndReplacesTheOrder)
{
    World world;
    auto unit = EngagedWithAPlan(world);
    // Kept before the order is issued, since the unit leaves this situation.
    const auto situation = unit->Situation();

    const auto bare = Order("C", {});
    unit->IssueOrders(bare);
    EXPECT_FALSE(unit->IsEngaged());
    EXPECT_FALSE(situation->HasUnit(unit.get()));
    EXPECT_FALSE(unit->HasRetreatPlan());
    EXPECT_EQ(unit->HeldOrders(), bare);
    EXPECT_EQ(world.TakeDispatches(), std::vector<std::string>{"Sir, Unit received orders."});
    // What is left is the disengagement itself: one leg back, weapons tight.
    ASSERT_EQ(unit->WaypointCount(), 0);
    const modGIS::Waypoint back = unit->Waypoint(0);
    EXPECT_EQ(unit->Posture(), PostureCode::Disengaging);
    EXPECT_EQ(unit->ROE(), ROECode::WeaponsTight);

    // Out of the fight, a second such order changes nothing but the order held.
    const auto next = Order("D", {});
    // Out of the fight, a second bare order replaces only the held order; the leg, posture and
    // rules stay.
    unit->IssueOrders(next);
    EXPECT_EQ(unit->HeldOrders(), next);
    EXPECT_EQ(world.TakeDispatches(), std::vector<std::string>{"Sir, Unit received orders."});
    ASSERT_EQ(unit->WaypointCount(), 0);
    EXPECT_EQ(unit->Waypoint(0).Destination.Latitude, back.Destination.Latitude);
    EXPECT_EQ(unit->Posture(), PostureCode::Disengaging);
    EXPECT_EQ(unit->ROE(), ROECode::WeaponsTight);
}

// An order with a point ends the engagement and drops the plan as before, but its route replaces
// the disengagement leg and the unit attacks Weapons Free.
TEST(OrdersTest, AnEngagedUnitDisengagesAndTakesTheOrdersRoute)
{
    World world;
    auto unit = EngagedWithAPlan(world);
    const auto situation = unit->Situation();
    LogCapture log;

    // One mile due west.
    const modGIS::PolarCoordinate target = At(270, 1);
    unit->IssueOrders(Order("B", {target}));
    EXPECT_FALSE(unit->IsEngaged());
    EXPECT_FALSE(situation->HasUnit(unit.get()));
    EXPECT_FALSE(unit->HasRetreatPlan());
    ASSERT_EQ(unit->WaypointCount(), 0); // the disengagement leg was replaced
    EXPECT_EQ(unit->Waypoint(0).Destination.Longitude, target.Longitude);
    EXPECT_EQ(unit->Posture(), PostureCode::Attacking);
    EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree);
    // The three lines must come in this order: the plan aborted, then disengaging, then
    // acknowledged.
    EXPECT_EQ(log.Matching({" received orders, aborting retreat plan.", " received orders, disengaging.",
                            " received orders, acknowledged."}),
              (std::vector<std::string>{"Unit received orders, aborting retreat plan.",
                                        "Unit received orders, disengaging.",
                                        "Unit received orders, acknowledged."}));
}

} // namespace
