// Orders to the selected units as the map gives them: the selected units named in the order of a
// walk of the roster, and aim points and new legs given in formation around the leading unit.
#include "MapUnitsFixture.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessScreen.h"
#include "foundation/clsMapRectangle.h"
#include "platform/ToInt32.h"
#include "support/TempDatabase.h"

#include <map>

namespace {

using MapOrders = MapUnitsFixture;

TEST_F(MapOrders, AnOrderNamesTheSelectedUnitsInTheOrderOfItsWalk)
{
    auto first = AddUnit(1, UnitType::Infantry, 100, 100);
    AddUnit(2, UnitType::Artillery, 150, 100);
    auto third = AddUnit(3, UnitType::Infantry, 200, 100);
    auto fourth = AddUnit(4, UnitType::Cavalry, 250, 100);
    BattleLock battle(m_map.BattleMutex());
    EXPECT_TRUE(m_canvas.SelectedUnitIDs(MapCanvas::Walk::FromTop).empty());
    for (const auto& u : {third, first, fourth}) {
        Select(u);
    }
    EXPECT_EQ(m_canvas.SelectedUnitIDs(MapCanvas::Walk::FromTop), (std::vector<int32_t>{4, 3, 1}));
    EXPECT_EQ(m_canvas.SelectedUnitIDs(MapCanvas::Walk::FromBottom), (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(MapOrders, AimPointsAreGivenInFormationAroundTheLeadingUnit)
{
    auto base = AddUnit(1, UnitType::Infantry, 100, 100);
    auto right = AddUnit(2, UnitType::Artillery, 120, 100);
    auto below = AddUnit(3, UnitType::Artillery, 100, 130);
    auto other = AddUnit(4, UnitType::Artillery, 300, 300);
    BattleLock battle(m_map.BattleMutex());
    for (const auto& u : {base, right, below}) {
        Select(u);
    }
    EXPECT_FALSE(m_canvas.AimAt(160, 130)) << "no leader, no aim";

    SetBase(base);
    const std::optional<PlayerOrders::Aim> aim = m_canvas.AimAt(160, 130);
    ASSERT_TRUE(aim);
    EXPECT_EQ(aim->base, 1);
    ExpectSamePoint(aim->target, At(160, 130));
    ASSERT_TRUE(PlayerOrders::Apply(m_map, *aim).Given());
    EXPECT_TRUE(base->AimPointSet()) << "the leader marks the target whatever its type";
    ExpectSamePoint(base->AimPoint(), At(160, 130));
    EXPECT_TRUE(right->AimPointSet());
    ExpectSamePoint(right->AimPoint(), At(180, 130));
    ExpectSamePoint(below->AimPoint(), At(160, 160));
    EXPECT_FALSE(other->AimPointSet());
}

TEST_F(MapOrders, NewLegsKeepTheFormationAndGoOnFromWhereTheLastOnesEnded)
{
    auto base = AddUnit(1, UnitType::Infantry, 100, 100);
    auto follower = AddUnit(2, UnitType::Infantry, 120, 100);
    auto straggler = AddUnit(3, UnitType::Cavalry, 100, 140);
    BattleLock battle(m_map.BattleMutex());
    const auto march = [this](int x, int y) { PlayerOrders::Apply(m_map, m_canvas.LegsTo(x, y)); };
    for (const auto& u : {base, follower}) {
        Select(u);
    }
    EXPECT_TRUE(m_canvas.LegsTo(300, 200).legs.empty()) << "no leader, no legs";

    SetBase(base);
    march(300, 200);
    ASSERT_EQ(base->WaypointCount(), 0);
    ASSERT_EQ(follower->WaypointCount(), 0);
    ExpectSamePoint(base->Waypoint(0).Origin, base->PolarCoordinate());
    ExpectSamePoint(base->Waypoint(0).Destination, At(300, 200));
    ExpectSamePoint(follower->Waypoint(0).Origin, follower->PolarCoordinate());
    ExpectSamePoint(follower->Waypoint(0).Destination, At(320, 200));
    for (const auto& u : {base, follower}) {
        EXPECT_GE(u->Waypoint(0).TerrainFactor, 0.2) << "rated for terrain";
        EXPECT_LE(u->Waypoint(0).TerrainFactor, 0.9);
    }

    // The second legs start at the first legs' end, to the whole pixel.
    march(350, 250);
    ASSERT_EQ(base->WaypointCount(), 1);
    ASSERT_EQ(follower->WaypointCount(), 1);
    const QPoint end = Pixel(base->Waypoint(0).Destination);
    EXPECT_LE(std::abs(end.x() - 300) + std::abs(end.y() - 200), 2);
    ExpectSamePoint(base->Waypoint(1).Origin, At(end.x(), end.y()));
    ExpectSamePoint(follower->Waypoint(1).Origin, At(end.x() + 20, end.y()));
    ExpectSamePoint(follower->Waypoint(1).Destination, At(370, 250));

    // A follower with a route behind a leader without one goes on from the end of its own.
    straggler->PushWaypoint(m_map.Ground().CreateWaypoint(100, 140, 400, 400));
    m_canvas.DeselectAllUnits();
    Select(straggler);
    Select(follower);
    base->ClearAllWaypoints();
    Select(base);
    SetBase(base);
    march(200, 300);
    ASSERT_EQ(straggler->WaypointCount(), 1);
    const QPoint own = Pixel(straggler->Waypoint(0).Destination);
    ExpectSamePoint(straggler->Waypoint(1).Origin, At(own.x(), own.y()));
    ExpectSamePoint(straggler->Waypoint(1).Destination, At(200, 340));
}

TEST_F(MapOrders, OnALargerOrSmallerMapOrdersLandOnTheSameGround)
{
    // A leader and a follower 20 design pixels east of it, told to march and aim at the design
    // pixel (160, 130), wherever the map shows it: the same legs and aim points at every size.
    for (const int size : {kSize, 2 * kSize, 3 * kSize, 460}) {
        SCOPED_TRACE(size);
        ClearRoster();
        m_canvas.resize(kSize, kSize);
        auto base = AddUnit(1, UnitType::Artillery, 100, 100);
        auto follower = AddUnit(2, UnitType::Artillery, 120, 100);
        m_canvas.resize(size, size);
        const double zoom = m_canvas.View().ZoomXFactor();
        const auto onScreen = [zoom](int x, int y) { return QPoint(ToInt32(x * zoom), ToInt32(y * zoom)); };
        BattleLock battle(m_map.BattleMutex());
        // The units are picked where the map shows them, in squares of their pictures' size.
        const QPoint leader = onScreen(100, 100);
        EXPECT_EQ(m_canvas.UnitObjectAt(leader.x() - 10, leader.y() + 10), base);
        EXPECT_EQ(m_canvas.UnitObjectAt(leader.x() - 11, leader.y()), nullptr);
        ASSERT_EQ(m_canvas.SelectAllUnits(clsMapRectangle(leader.x() - 5, leader.y() - 5,
                                                          onScreen(120, 100).x() + 5, leader.y() + 5)),
                  2);
        SetBase(base);

        const QPoint target = onScreen(160, 130);
        PlayerOrders::Apply(m_map, m_canvas.LegsTo(target.x(), target.y()));
        ASSERT_TRUE(PlayerOrders::Apply(m_map, *m_canvas.AimAt(target.x(), target.y())).Given());
        const modGIS::PolarCoordinate ground = m_canvas.View().PointAt(target.x(), target.y());
        ExpectSamePoint(base->Waypoint(0).Destination, ground);
        ExpectSamePoint(base->AimPoint(), ground);
        if (size % kSize == 0) {
            // Whole zooms: exactly the points of the design size.
            ExpectSamePoint(base->Waypoint(0).Destination, At(160, 130));
            ExpectSamePoint(follower->Waypoint(0).Destination, At(180, 130));
            ExpectSamePoint(follower->AimPoint(), At(180, 130));
        } else {
            // Otherwise within a pixel of the view.
            const double pixel = 575.0 / size;
            EXPECT_LE(std::abs(m_map.Ground().LongitudeAsX(follower->AimPoint().Longitude) - 180), 2 * pixel);
            EXPECT_LE(std::abs(m_map.Ground().LatitudeAsY(follower->Waypoint(0).Destination.Latitude) - 130), 2 * pixel);
        }
        EXPECT_EQ(m_map.Ground().Width(), kSize) << "the battle keeps its frame";
    }
}

// A grabbed mouse is released anywhere on the screen, and a group's followers go their leader's
// offset farther: legs laid to the far corners of a 4K screen, by a leader and a follower on
// opposite corners of the map, are saved and open again as they were, at any size of the map.
TEST_F(MapOrders, LegsFarBeyondTheMapAreSavedAndOpenAgain)
{
    testsupport::TempDatabase temp(testsupport::TempDatabase::SavedGamesLayout::Shipped);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    ASSERT_TRUE(temp.OpenAsGameDatabase());
    HeadlessScreen screen;
    Battle battle(m_map, screen);
    // The pointer's farthest pixels from the map's corner: the map in one corner of the screen,
    // the pointer in the opposite one.
    const QPoint corners[] = {{3839, 2159}, {-3839, -2159}, {3839, -2159}, {-3839, 2159}};
    for (const int size : {kSize, 2 * kSize}) {
        SCOPED_TRACE(size);
        ClearRoster();
        m_canvas.resize(kSize, kSize);
        auto base = AddUnit(1, UnitType::Infantry, 0, 0);
        auto follower = AddUnit(2, UnitType::Infantry, kSize - 1, kSize - 1);
        m_canvas.resize(size, size);
        std::map<int32_t, std::vector<modGIS::Waypoint>> routes;
        {
            BattleLock lock(m_map.BattleMutex());
            Select(base);
            Select(follower);
            SetBase(base);
            for (const QPoint& corner : corners) {
                PlayerOrders::Apply(m_map, m_canvas.LegsTo(corner.x(), corner.y()));
            }
            ASSERT_EQ(base->WaypointCount(), 3);
            ASSERT_EQ(follower->WaypointCount(), 3);
            routes = {{1, base->Waypoints()}, {2, follower->Waypoints()}};
        }
        const int32_t saveID = battle.SaveGame();
        ASSERT_GT(saveID, 0);
        ASSERT_TRUE(battle.RestoreGame(saveID));
        BattleLock lock(m_map.BattleMutex());
        ASSERT_EQ(m_map.Roster().UnitObjectCount(), 1);
        for (const auto& [id, route] : routes) {
            const std::vector<modGIS::Waypoint> restored = m_map.Roster().FindUnit(id)->Waypoints();
            ASSERT_EQ(restored.size(), route.size());
            for (size_t i = 0; i < route.size(); ++i) {
                EXPECT_EQ(restored[i].Origin.Latitude, route[i].Origin.Latitude);
                EXPECT_EQ(restored[i].Origin.Longitude, route[i].Origin.Longitude);
                EXPECT_EQ(restored[i].Destination.Latitude, route[i].Destination.Latitude);
                EXPECT_EQ(restored[i].Destination.Longitude, route[i].Destination.Longitude);
                EXPECT_EQ(restored[i].TerrainFactor, route[i].TerrainFactor);
            }
        }
        m_canvas.DeselectAllUnits();
    }
}

TEST_F(MapOrders, TheClockStandsStillOnlyWhileAMoveIsBeingDrawn)
{
    for (const int32_t state : {0, 1, 2, 100, 101, 300, 301, 302, 500, 501}) {
        m_canvas.GameMapState(static_cast<Gesture>(state));
        EXPECT_EQ(m_canvas.UnitBeingOrderedToMove(), state == 301 || state == 302) << state;
    }
}

} // namespace
