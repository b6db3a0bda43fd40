// Orders to the selected units: which units each order reaches, the batteries that unlimber when
// told to fire at will, aim points and new legs given in formation around the leading unit.
#include "MapUnitsFixture.h"

#include "engine/clsSituation.h"
#include "foundation/clsMapRectangle.h"
#include "platform/ToInt32.h"
#include "units/clsRetreatPlan.h"

namespace {

class MapOrders : public MapUnitsFixture {
protected:
    void Select(const std::shared_ptr<clsUnitObject>& unit) { unit->SetSelected(true); }
};

TEST_F(MapOrders, FiringAtWillUnlimbersMovingBatteriesOnly)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t posture;
        int32_t roe;
        bool unlimbers;
    };
    const std::vector<Case> cases = {
        {"moving battery, weapons free", UnitType::Artillery, PostureCode::Moving, ROECode::WeaponsFree, true},
        {"halted battery, weapons free", UnitType::Artillery, PostureCode::Hold, ROECode::WeaponsFree, false},
        {"moving battery, weapons tight", UnitType::Artillery, PostureCode::Moving, ROECode::WeaponsTight, false},
        {"attacking infantry, weapons free", UnitType::Infantry, PostureCode::Attacking, ROECode::WeaponsFree, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRoster();
        auto unit = AddUnit(7, c.type, 100, 100);
        auto bystander = AddUnit(8, UnitType::Artillery, 200, 100);
        BattleLock battle(m_map.BattleMutex());
        for (const auto& u : {unit, bystander}) {
            u->SetPosture(c.posture);
            u->PushWaypoint(m_map.CreateWaypoint(100, 100, 300, 300));
        }
        Select(unit);
        m_map.State().DrainGameMessages();
        m_canvas.SetROE(c.roe);

        const std::vector<std::string> dispatches = m_map.State().DrainGameMessages();
        EXPECT_EQ(unit->ROE(), c.roe);
        if (c.unlimbers) {
            EXPECT_EQ(dispatches, std::vector<std::string>{"Sir, we are unlimbering Unit 7's artillery."});
            EXPECT_EQ(unit->Posture(), PostureCode::Hold);
            EXPECT_FALSE(unit->HasWaypoints());
        } else {
            EXPECT_TRUE(dispatches.empty());
            EXPECT_EQ(unit->Posture(), c.posture);
            EXPECT_TRUE(unit->HasWaypoints());
        }
        EXPECT_EQ(bystander->Posture(), c.posture == PostureCode::Attacking ? PostureCode::Moving : c.posture)
            << "an unselected battery is not told";
        EXPECT_TRUE(bystander->HasWaypoints());
    }
}

TEST_F(MapOrders, EachOrderReachesTheSelectedUnitsOfItsKindOnly)
{
    auto foot = AddUnit(1, UnitType::Infantry, 100, 100);
    auto gun = AddUnit(2, UnitType::Artillery, 150, 100);
    auto idle = AddUnit(3, UnitType::Infantry, 200, 100);
    BattleLock battle(m_map.BattleMutex());
    for (const auto& u : {foot, gun, idle}) {
        u->SetHeading(45);
        u->SetShellType(ShellKind::Canister);
        u->PushWaypoint(m_map.CreateWaypoint(100, 100, 300, 300));
        u->SetRetreatPlan(std::make_shared<clsRetreatPlan>(39.8, -77.2, PostureCode::Attacking, 2,
                                                           std::vector<modGIS::Waypoint>{}));
    }
    Select(foot);
    Select(gun);

    m_canvas.SetHeadingAllSelectedUnits(90);
    EXPECT_EQ(foot->Heading(), 90);
    EXPECT_EQ(gun->Heading(), 45) << "guns keep their facing";
    m_canvas.SetHeadingAllSelectedArtilleryUnits(180);
    EXPECT_EQ(gun->Heading(), 180);
    EXPECT_EQ(foot->Heading(), 90);

    m_canvas.SetShellType(ShellKind::Shell);
    EXPECT_EQ(gun->ShellType(), ShellKind::Shell);
    EXPECT_EQ(foot->ShellType(), ShellKind::Canister);

    m_canvas.SetPosture(PostureCode::Defending);
    EXPECT_EQ(foot->Posture(), PostureCode::Defending);
    EXPECT_EQ(gun->Posture(), PostureCode::Hold) << "a gun defends by holding";
    m_canvas.SetPosture(PostureCode::Attacking);
    m_canvas.FortifyAllSelectedUnits();
    EXPECT_EQ(foot->Posture(), PostureCode::Hold);

    m_canvas.ClearSelectedUnitsWaypoints();
    m_canvas.ClearSelectedUnitsRetreatPlan();
    for (const auto& u : {foot, gun}) {
        EXPECT_FALSE(u->HasWaypoints());
        EXPECT_FALSE(u->HasRetreatPlan());
    }
    EXPECT_EQ(idle->Heading(), 45);
    EXPECT_EQ(idle->ShellType(), ShellKind::Canister);
    EXPECT_TRUE(idle->HasWaypoints());
    EXPECT_TRUE(idle->HasRetreatPlan());
}

TEST_F(MapOrders, DisengagingTakesOnlyTheSelectedUnitsInCombatOutOfTheirFight)
{
    auto engaged = AddUnit(1, UnitType::Infantry, 100, 100);
    auto calm = AddUnit(2, UnitType::Infantry, 150, 100);
    auto enemy = AddUnit(3, UnitType::Infantry, 130, 120, SideCode::Confederate);
    BattleLock battle(m_map.BattleMutex());
    engaged->SetWeaponRange(0.1);
    auto situation = std::make_shared<clsSituation>(&m_map);
    for (const auto& u : {engaged, enemy}) {
        situation->PushUnit(u);
        u->SetSituation(situation);
    }
    calm->PushWaypoint(m_map.CreateWaypoint(150, 100, 300, 300));
    Select(engaged);
    Select(calm);
    Select(enemy);
    enemy->SetSituation(nullptr); // selected but no longer fighting

    EXPECT_TRUE(m_canvas.AreUnitsEngaged());
    m_canvas.SetDisengageEndpoint();
    EXPECT_FALSE(engaged->IsEngaged());
    EXPECT_FALSE(situation->HasUnit(engaged.get()));
    EXPECT_EQ(engaged->Posture(), PostureCode::Disengaging);
    EXPECT_EQ(engaged->WaypointCount(), 0) << "one leg back";
    EXPECT_EQ(calm->WaypointCount(), 0) << "a unit out of combat keeps its route";
    EXPECT_NE(calm->Posture(), PostureCode::Disengaging);
    EXPECT_FALSE(m_canvas.AreUnitsEngaged());
}

TEST_F(MapOrders, AimPointsAreGivenInFormationAroundTheLeadingUnit)
{
    auto base = AddUnit(1, UnitType::Infantry, 100, 100);
    auto right = AddUnit(2, UnitType::Artillery, 120, 100);
    auto below = AddUnit(3, UnitType::Artillery, 100, 130);
    auto other = AddUnit(4, UnitType::Artillery, 300, 300);
    BattleLock battle(m_map.BattleMutex());
    m_canvas.SetAimPoint(300, 200);
    EXPECT_FALSE(base->AimPointSet()) << "no leader, no aim";

    for (const auto& u : {base, right, below}) {
        Select(u);
    }
    m_map.SetBaseUnit(base);
    m_canvas.SetAimPoint(300, 200);
    EXPECT_TRUE(base->AimPointSet()) << "the leader marks the target whatever its type";
    ExpectSamePoint(base->AimPoint(), At(300, 200));
    EXPECT_TRUE(right->AimPointSet());
    ExpectSamePoint(right->AimPoint(), At(320, 200));
    ExpectSamePoint(below->AimPoint(), At(300, 230));
    EXPECT_FALSE(other->AimPointSet());
}

TEST_F(MapOrders, NewLegsKeepTheFormationAndGoOnFromWhereTheLastOnesEnded)
{
    auto base = AddUnit(1, UnitType::Infantry, 100, 100);
    auto follower = AddUnit(2, UnitType::Infantry, 120, 100);
    auto straggler = AddUnit(3, UnitType::Cavalry, 100, 140);
    BattleLock battle(m_map.BattleMutex());
    const auto surface = m_map.TerrainSurface();
    m_canvas.AddUnitWaypoint(300, 200, surface);
    EXPECT_FALSE(base->HasWaypoints()) << "no leader, no legs";

    for (const auto& u : {base, follower}) {
        Select(u);
    }
    m_map.SetBaseUnit(base);
    m_canvas.AddUnitWaypoint(300, 200, surface);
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
    m_canvas.AddUnitWaypoint(350, 250, surface);
    ASSERT_EQ(base->WaypointCount(), 1);
    ASSERT_EQ(follower->WaypointCount(), 1);
    const QPoint end = Pixel(base->Waypoint(0).Destination);
    EXPECT_LE(std::abs(end.x() - 300) + std::abs(end.y() - 200), 2);
    ExpectSamePoint(base->Waypoint(1).Origin, At(end.x(), end.y()));
    ExpectSamePoint(follower->Waypoint(1).Origin, At(end.x() + 20, end.y()));
    ExpectSamePoint(follower->Waypoint(1).Destination, At(370, 250));

    // A follower with a route behind a leader without one goes on from the end of its own.
    straggler->PushWaypoint(m_map.CreateWaypoint(100, 140, 400, 400));
    m_canvas.DeselectAllUnits();
    straggler->SetSelected(true);
    Select(follower);
    base->ClearAllWaypoints();
    Select(base);
    m_map.SetBaseUnit(base);
    m_canvas.AddUnitWaypoint(200, 300, surface);
    ASSERT_EQ(straggler->WaypointCount(), 1);
    const QPoint own = Pixel(straggler->Waypoint(0).Destination);
    ExpectSamePoint(straggler->Waypoint(1).Origin, At(own.x(), own.y()));
    ExpectSamePoint(straggler->Waypoint(1).Destination, At(200, 340));
}

TEST_F(MapOrders, OnALargerOrSmallerMapOrdersLandOnTheSameGround)
{
    // A leader and a follower 20 design pixels east of it, told to march and aim at the design
    // pixel (300, 200), wherever the map shows it: the same legs and aim points at every size.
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
        m_map.SetBaseUnit(base);

        const QPoint target = onScreen(300, 200);
        m_canvas.AddUnitWaypoint(target.x(), target.y(), m_map.TerrainSurface());
        m_canvas.SetAimPoint(target.x(), target.y());
        const modGIS::PolarCoordinate ground = m_canvas.View().PointAt(target.x(), target.y());
        ExpectSamePoint(base->Waypoint(0).Destination, ground);
        ExpectSamePoint(base->AimPoint(), ground);
        if (size % kSize == 0) {
            // Whole zooms: exactly the points of the design size.
            ExpectSamePoint(base->Waypoint(0).Destination, At(300, 200));
            ExpectSamePoint(follower->Waypoint(0).Destination, At(320, 200));
            ExpectSamePoint(follower->AimPoint(), At(320, 200));
        } else {
            // Otherwise within a pixel of the view.
            const double pixel = 575.0 / size;
            EXPECT_LE(std::abs(m_map.LongitudeAsX(follower->AimPoint().Longitude) - 320), 2 * pixel);
            EXPECT_LE(std::abs(m_map.LatitudeAsY(follower->Waypoint(0).Destination.Latitude) - 200), 2 * pixel);
        }
        EXPECT_EQ(m_map.Width(), kSize) << "the battle keeps its frame";
    }
}

TEST_F(MapOrders, TheClockStandsStillOnlyWhileAMoveIsBeingDrawn)
{
    for (const int32_t state : {0, 1, 2, 100, 101, 300, 301, 302, 500, 501}) {
        m_canvas.GameMapState(state);
        EXPECT_EQ(m_canvas.UnitBeingOrderedToMove(), state == 301 || state == 302) << state;
    }
}

} // namespace
