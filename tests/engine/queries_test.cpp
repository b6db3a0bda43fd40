// The battlefield's range and contact queries, retreat headings, the path home and the victory
// areas.
#include "units/UnitTestWorld.h"

#include "engine/clsSituation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace unittest;

// CalculateRange gives the distance in miles between two units, and here it matches the 0.7 passed
// to At to within a millionth. A unit measured against itself, or a null on either side, yields 0
// rather than failing.
TEST(QueriesTest, RangeBetweenUnits)
{
    World world;
    auto a = world.Add(SideCode::Union, Inf, kCentre, "A");
    auto b = world.Add(SideCode::Confederate, Inf, At(30, 0.7), "B");
    EXPECT_NEAR(world.map.Queries().CalculateRange(a.get(), b.get()), 0.7, 1e-6);
    EXPECT_EQ(world.map.Queries().CalculateRange(a.get(), a.get()), 0);
    EXPECT_EQ(world.map.Queries().CalculateRange(a.get(), nullptr), 0);
    EXPECT_EQ(world.map.Queries().CalculateRange(nullptr, b.get()), 0);
}

// Each case sets the weapon range to twice the measured distance times a factor. A factor of
// exactly 1.0 puts the enemy on half the range, and 1.000001 puts it a hair inside. Contact needs
// the distance strictly under half: with the enemy 0.15 mile off, a range of 0.3 gives no contact,
// while 0.3000003 does. Cavalry behaves like infantry here. Artillery never reports contact, even
// with ten times the range.
TEST(QueriesTest, ContactIsMadeInsideHalfTheWeaponRange)
{
    struct Case {
        const char* what;
        int32_t type;
        // The weapon range divided by twice the distance; above 1 the enemy lies inside half the
        // range.
        double weaponRangeOverTwiceTheDistance;
        bool contact;
    };
    const Case cases[] = {
        {"exactly half the range away", Inf, 1.0, false},
        {"a little closer", Inf, 1.000001, true},
        {"cavalry", Cav, 1.000001, true},
        {"never artillery", Art, 10, false},
    };
    for (const Case& c : cases) {
        World world;
        auto unit = world.Add(SideCode::Union, c.type, kCentre, "Unit");
        auto enemy = world.Add(SideCode::Confederate, Inf, At(70, 0.15), "Enemy");
        // The range comes from the measured distance rather than the nominal 0.15, so the boundary
        // case sits exactly on half the range.
        unit->SetWeaponRange(2 * world.map.Queries().CalculateRange(unit.get(), enemy.get()) *
                             c.weaponRangeOverTwiceTheDistance);
        EXPECT_EQ(world.map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()) == enemy, c.contact) << c.what;
    }
    // A zero range cannot reach even an enemy on the same spot, since zero is not under half of
    // zero. A null unit also yields null.
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    unit->SetWeaponRange(0);
    world.Add(SideCode::Confederate, Inf, kCentre, "On the spot");
    EXPECT_EQ(world.map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), nullptr);
    EXPECT_EQ(world.map.Queries().IsEnemyUnitInInfantryWeaponRange(nullptr), nullptr);
}

// The search does not prefer the nearest enemy: of the living enemies in range, the one added last
// is returned, and killing it exposes the earlier one. The friend is closest of all but is never a
// candidate. With both enemies dead the result is null.
TEST(QueriesTest, TheCandidateLaterInTheRosterWins)
{
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    auto nearer = world.Add(SideCode::Confederate, Inf, At(0, 0.05), "Nearer");
    auto later = world.Add(SideCode::Confederate, Inf, At(0, 0.15), "Later");
    world.Add(SideCode::Union, Inf, At(0, 0.01), "Friend");
    EXPECT_EQ(world.map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), later);
    later->SetDead(1000);
    EXPECT_EQ(world.map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), nearer);
    nearer->SetDead(1000);
    EXPECT_EQ(world.map.Queries().IsEnemyUnitInInfantryWeaponRange(unit.get()), nullptr);
}

// The unit U may join the situation of an engaged friend F within half its weapon range when an
// enemy E of that situation is within its full weapon range (U's range 0.4 mile throughout).
TEST(QueriesTest, SupportOfAnEngagedFriend)
{
    struct Case {
        const char* what;
        int32_t type;
        double friendMiles;
        double enemyMiles; // from U
        bool friendEngaged;
        bool friendDead;
        bool enemyDead;
        bool supports;
    };
    // F stands at bearing 180 and E at bearing 0, on opposite sides of U, so E's distance from U
    // is enemyMiles. Half of U's 0.4 is 0.2, so F at 0.21 is too far, and E at 0.41 is beyond the
    // full range.
    const Case cases[] = {
        {"friend near, enemy in range", Inf, 0.1, 0.35, true, false, false, true},
        {"enemy beyond the full range", Inf, 0.1, 0.41, true, false, false, false},
        {"friend beyond half the range", Inf, 0.21, 0.35, true, false, false, false},
        {"friend not engaged", Inf, 0.1, 0.35, false, false, false, false},
        {"friend dead", Inf, 0.1, 0.35, true, true, false, false},
        {"enemy dead", Inf, 0.1, 0.35, true, false, true, false},
        {"artillery never supports", Art, 0.1, 0.35, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        auto enemy = world.Add(SideCode::Confederate, Inf, At(0, c.enemyMiles), "E");
        auto engaged = world.Add(SideCode::Union, Inf, At(180, c.friendMiles), "F");
        auto unit = world.Add(SideCode::Union, c.type, kCentre, "U");
        if (c.friendEngaged) {
            // Engage puts F and E in one situation; without it F counts as not engaged.
            world.Engage({engaged, enemy});
        }
        if (c.friendDead) {
            engaged->SetDead(1000);
        }
        if (c.enemyDead) {
            enemy->SetDead(1000);
        }
        // When support is expected the result must be F itself. Otherwise the second check demands
        // null, not some other unit.
        EXPECT_EQ(world.map.Queries().IsFriendlyUnitEngagedInWeaponRange(unit.get()) == engaged, c.supports);
        if (!c.supports) {
            EXPECT_EQ(world.map.Queries().IsFriendlyUnitEngagedInWeaponRange(unit.get()), nullptr);
        }
    }
}

// A friend at exactly half the weapon range does not count, and one a hair inside does. The enemy
// at 0.15 stays within the full range of about 0.2 in both runs.
TEST(QueriesTest, AnEngagedFriendExactlyHalfTheWeaponRangeAwayIsTooFar)
{
    for (const double overTwiceTheDistance : {1.0, 1.000001}) {
        World world;
        auto enemy = world.Add(SideCode::Confederate, Inf, At(0, 0.15), "E"); // within the full range
        auto engaged = world.Add(SideCode::Union, Inf, At(180, 0.1), "F");
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "U");
        world.Engage({engaged, enemy});
        unit->SetWeaponRange(2 * world.map.Queries().CalculateRange(unit.get(), engaged.get()) * overTwiceTheDistance);
        EXPECT_EQ(world.map.Queries().IsFriendlyUnitEngagedInWeaponRange(unit.get()) == engaged, overTwiceTheDistance > 1)
            << overTwiceTheDistance;
    }
}

// Only one friend is examined: the last engaged one in roster order. The unlucky friend was added
// after the good one, and its enemy at 0.6 mile lies beyond the unit's range. So the query gives
// null even though the good friend would qualify. After BringUnitToTop the search settles on the
// good friend and returns it.
TEST(QueriesTest, OnlyTheFriendNearestTheEndOfTheRosterIsConsidered)
{
    World world;
    auto nearEnemy = world.Add(SideCode::Confederate, Inf, At(0, 0.3), "Near enemy");
    auto farEnemy = world.Add(SideCode::Confederate, Inf, At(180, 0.6), "Far enemy");
    auto good = world.Add(SideCode::Union, Inf, At(0, 0.1), "Good friend");
    auto unlucky = world.Add(SideCode::Union, Inf, At(180, 0.1), "Unlucky friend");
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    world.Engage({good, nearEnemy});
    world.Engage({unlucky, farEnemy});
    EXPECT_EQ(world.map.Queries().IsFriendlyUnitEngagedInWeaponRange(unit.get()), nullptr);
    world.map.Roster().BringUnitToTop(good.get());
    EXPECT_EQ(world.map.Queries().IsFriendlyUnitEngagedInWeaponRange(unit.get()), good);
}

// The enemy must be strictly inside the unit's weapon range. A range equal to the measured
// distance fails, and one a millionth longer passes. The friend member is nearer still but never
// counts. A null situation and a dead enemy both give false.
TEST(QueriesTest, InRangeOfAnEnemyOfASituation)
{
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    auto friendMember = world.Add(SideCode::Union, Inf, At(0, 0.01), "Friend");
    auto enemy = world.Add(SideCode::Confederate, Inf, At(90, 0.3), "Enemy");
    auto situation = world.Engage({enemy, friendMember}); // the enemy first: every member counts
    const double range = world.map.Queries().CalculateRange(unit.get(), enemy.get());
    unit->SetWeaponRange(range);
    EXPECT_FALSE(world.map.Queries().IsUnitInWeaponRangeOfAnEnemyInSituation(unit.get(), situation.get()));
    unit->SetWeaponRange(range * 1.000001);
    EXPECT_TRUE(world.map.Queries().IsUnitInWeaponRangeOfAnEnemyInSituation(unit.get(), situation.get()));
    EXPECT_FALSE(world.map.Queries().IsUnitInWeaponRangeOfAnEnemyInSituation(unit.get(), nullptr));
    enemy->SetDead(1000);
    EXPECT_FALSE(world.map.Queries().IsUnitInWeaponRangeOfAnEnemyInSituation(unit.get(), situation.get()));
}

// Only artillery has canister reach: an enemy at 0.1 or 0.2 mile is in range, one at 0.2000002 is
// not, and an infantry unit never finds one. The friend on the same bearing is nearer than the
// enemy but is never returned.
TEST(QueriesTest, CanisterRangeForGunsOnly)
{
    struct Case {
        int32_t type;
        double miles;
        bool inRange;
    };
    // A point projected d miles away measures a hair under d.
    const Case cases[] = {
        {Art, 0.1, true}, {Art, 0.2, true}, {Art, 0.2000002, false}, {Inf, 0.1, false},
    };
    for (const Case& c : cases) {
        World world;
        auto gun = world.Add(SideCode::Union, c.type, kCentre, "Gun");
        auto enemy = world.Add(SideCode::Confederate, Inf, At(120, c.miles), "Enemy");
        world.Add(SideCode::Union, Inf, At(120, 0.05), "Friend");
        EXPECT_EQ(world.map.Queries().IsEnemyUnitInCannisterWeaponRange(gun.get()) == enemy, c.inRange)
            << c.type << " " << c.miles;
    }
}

// Three positions straddle 0.2 mile by single floating-point steps, and only the nearer one is in
// canister range, so the reach is a strict comparison against 0.2.
TEST(QueriesTest, CanisterReachesStrictlyInsideAFifthOfAMile)
{
    // A point found by search exactly 0.2 mile from the centre, and one a hair further east.
    const modGIS::PolarCoordinate exactly{39.820686299999998, -77.226343017729675};
    // nextafter shifts the longitude by the smallest representable step: toward zero here, and
    // toward -180 on the next line.
    const modGIS::PolarCoordinate beyond{exactly.Latitude, std::nextafter(exactly.Longitude, 0.0)};
    const modGIS::PolarCoordinate inside{exactly.Latitude, std::nextafter(exactly.Longitude, -180.0)};
    for (const auto& [at, inRange] : {std::pair{inside, true}, {exactly, false}, {beyond, false}}) {
        World world;
        auto enemy = world.Add(SideCode::Confederate, Inf, at, "Enemy"); // first in the roster
        auto gun = world.Add(SideCode::Union, Art, kCentre, "Gun");
        // Guards the setup: all three points must measure within 1e-9 of 0.2, so only the strict
        // comparison can tell them apart.
        ASSERT_LE(std::abs(world.map.Queries().CalculateRange(gun.get(), enemy.get()) - 0.2), 1e-9);
        EXPECT_EQ(world.map.Queries().IsEnemyUnitInCannisterWeaponRange(gun.get()) == enemy, inRange)
            << world.map.Queries().CalculateRange(gun.get(), enemy.get()) - 0.2;
    }
}

// The result is the reverse of the bearing to the enemy, whatever way the unit faces. An enemy
// north gives 180, and an enemy south gives 360, not 0. Both enemies stand on the same bearing, so
// only that bearing decides.
TEST(QueriesTest, RetreatHeadingAwayFromTheNearestEnemy)
{
    const std::pair<int32_t, int32_t> enemyAndAway[] = {{0, 180}, {180, 360}};
    for (const auto& [enemyHeading, away] : enemyAndAway) {
        for (int32_t own : {0, 45, 90, 270, 360}) {
            World world;
            auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
            world.Add(SideCode::Confederate, Inf, At(enemyHeading, 2), "Far enemy");
            world.Add(SideCode::Confederate, Inf, At(enemyHeading, 0.5), "Near enemy");
            unit->SetHeading(own);
            EXPECT_EQ(world.map.Queries().CalculateRetreatHeading(unit.get()), away)
                << "enemy at " << enemyHeading << ", facing " << own;
        }
    }
    // With nobody left to turn away from the unit keeps its heading.
    World world;
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    // The only enemy is dead, so there is nothing to turn from and the heading of 123 is kept.
    world.Add(SideCode::Confederate, Inf, At(0, 0.5), "Dead enemy")->SetDead(1000);
    unit->SetHeading(123);
    EXPECT_EQ(world.map.Queries().CalculateRetreatHeading(unit.get()), 123);
}

// For a unit in a fight, the heading is the mean of the directions away from each enemy member.
// Away from north is 180 and away from east about 270, giving a mean of 225. A dead enemy member
// still counts, while a friend member adds no direction, leaving 180. Results are checked to
// within one degree.
TEST(QueriesTest, RetreatHeadingInAFightIsTheMeanAwayFromItsEnemies)
{
    struct Case {
        const char* what;
        bool eastIsEnemy;
        bool eastDead;
        int32_t heading;
    };
    // Enemies north and east: away from them is south (180) and west (about 270).
    const Case cases[] = {
        {"two enemies", true, false, 225},
        {"a dead enemy still counts", true, true, 225},
        {"a friend adds nothing", false, false, 180},
    };
    for (const Case& c : cases) {
        World world;
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
        auto north = world.Add(SideCode::Confederate, Inf, At(0, 0.1), "North");
        auto east = world.Add(c.eastIsEnemy ? SideCode::Confederate : SideCode::Union, Inf,
                              At(90, 0.1), "East");
        // A living enemy farther off to the west is the nearest to no one: only the members count.
        world.Add(SideCode::Confederate, Inf, At(270, 0.3), "Elsewhere");
        if (c.eastDead) {
            east->SetDead(1000);
        }
        world.Engage({north, east, unit}); // every member counts, the first one too
        EXPECT_NEAR(world.map.Queries().CalculateRetreatHeading(unit.get()), c.heading, 1) << c.what;
    }
}

// A fight whose enemies have all fallen is no longer a fight: the unit turns away from the
// nearest living enemy on the field, not from where the dead stood, however close they lie.
TEST(QueriesTest, AFightOfOnlyDeadEnemiesTurnsTheUnitAwayFromTheNearestLivingOne)
{
    // With only a dead enemy in the fight, the unit turns from the living enemy east at 0.5 mile,
    // so the expected heading is 270. It does not turn from the dead enemy at 0.05 or from the
    // living one south at 1.0. A living friend in the fight changes nothing.
    for (const bool withFriend : {false, true}) {
        SCOPED_TRACE(withFriend ? "a living friend in the fight" : "the unit alone with the dead");
        World world;
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
        unit->SetHeading(30);
        auto dead = world.Add(SideCode::Confederate, Inf, At(0, 0.05), "Dead"); // nearest of all
        dead->SetDead(1000);
        world.Add(SideCode::Confederate, Inf, At(90, 0.5), "Living east");
        world.Add(SideCode::Confederate, Inf, At(180, 1.0), "Living south");
        std::vector<std::shared_ptr<clsUnitObject>> members{dead, unit};
        if (withFriend) {
            members.push_back(world.Add(SideCode::Union, Inf, At(270, 0.1), "Friend"));
        }
        world.Engage(members);
        EXPECT_NEAR(world.map.Queries().CalculateRetreatHeading(unit.get()), 270, 1);
    }
}

// Headings pass when their plain difference is under 90: 10 and 99 differ by 89 and pass, while 10
// and 100 differ by 90 and fail. 350 and 20 fail in either order, so the gap is not measured
// around north.
TEST(QueriesTest, RetreatHeadingsLessThanNinetyDegreesApart)
{
    World world;
    const std::tuple<int32_t, int32_t, bool> cases[] = {
        {10, 99, true}, {10, 100, false}, {99, 10, true}, {350, 20, false},
        {20, 350, false}, {90, 90, true}, {0, 89, true},
    };
    for (const auto& [a, b, valid] : cases) {
        EXPECT_EQ(world.map.Queries().ValidateRetreatHeading(a, b), valid) << a << " " << b;
    }
}

// The way is blocked only by a living enemy inside its own weapon range and inside a compass
// sector. For the Union that sector is east, bearings 46 to 135. For a Confederate unit an enemy
// west blocks and one east does not. A unit of any other side finds the way clear. A dead unit and
// a friend block nothing.
TEST(QueriesTest, ThePathHome)
{
    struct Case {
        const char* what;
        int32_t side;
        int32_t enemyHeading;
        double enemyMiles;
        bool enemyDead;
        int32_t enemySide;
        bool clear;
        // Defaults to 0.4 mile; only two cases give the other unit a different range.
        double enemyRange = 0.4;
    };
    // The enemy's own weapon range decides, not the unit's (0.4 mile).
    const Case cases[] = {
        {"Union, enemy east in range", SideCode::Union, 90, 0.3, false, 2, false},
        {"Union, enemy east beyond its range", SideCode::Union, 90, 0.41, false, 2, true},
        {"Union, enemy east with a short range", SideCode::Union, 90, 0.3, false, 2, true, 0.25},
        {"Union, enemy east with a long range", SideCode::Union, 90, 0.6, false, 2, false, 0.8},
        {"Union, enemy north", SideCode::Union, 0, 0.3, false, 2, true},
        {"Union, enemy west", SideCode::Union, 270, 0.3, false, 2, true},
        {"Union, dead enemy east", SideCode::Union, 90, 0.3, true, 2, true},
        {"Union, friend east", SideCode::Union, 90, 0.3, false, 1, true},
        {"Confederate, enemy west", SideCode::Confederate, 270, 0.3, false, 1, false},
        {"Confederate, enemy east", SideCode::Confederate, 90, 0.3, false, 1, true},
        {"another side", 7, 90, 0.3, false, 1, true},
        // The edges of the sectors: these points lie at compass bearings 45, 46, 135 and 136.
        {"Union, enemy at the north's last degree", SideCode::Union, 46, 0.3, false, 2, true},
        {"Union, enemy at the east's first degree", SideCode::Union, 47, 0.3, false, 2, false},
        {"Union, enemy at the east's last degree", SideCode::Union, 135, 0.3, false, 2, false},
        {"Union, enemy at the south's first degree", SideCode::Union, 136, 0.3, false, 2, true},
    };
    for (const Case& c : cases) {
        World world;
        auto unit = world.Add(c.side, Inf, kCentre, "Unit");
        unit->SetGeoEntityID(c.side);
        unit->SetHeading(200); // the sectors are the compass's, whichever way the unit faces
        auto other = world.Add(c.enemySide, Inf, At(c.enemyHeading, c.enemyMiles), "Other");
        other->SetWeaponRange(c.enemyRange);
        if (c.enemyDead) {
            other->SetDead(1000);
        }
        EXPECT_EQ(world.map.Queries().CalculateIsPathToHomeClear(unit.get()), c.clear) << c.what;
    }
    // An enemy exactly its own weapon range away does not block the way.
    for (const double overTheDistance : {1.0, 1.000001}) {
        World world;
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
        auto other = world.Add(SideCode::Confederate, Inf, At(90, 0.3), "Other");
        // The range is set from the measured distance. A factor of 1.0 ties the two exactly, and
        // 1.000001 puts the unit a hair inside, which blocks the way.
        other->SetWeaponRange(world.map.Queries().CalculateRange(unit.get(), other.get()) * overTheDistance);
        EXPECT_EQ(world.map.Queries().CalculateIsPathToHomeClear(unit.get()), overTheDistance == 1.0) << overTheDistance;
    }
}

// Each point is tested against both areas. Every major-victory point here is also marginal. Points
// just past an edge, such as (230, 300), (575, 400) and (400, 575), fall outside the marginal
// area.
TEST(QueriesTest, VictoryAreas)
{
    // Pixels of the battle's frame, the design size.
    struct Case {
        int32_t x, y;
        bool marginal;
        bool major;
    };
    const Case cases[] = {
        {231, 213, true, false}, {574, 574, true, true},  {230, 300, false, false},
        {297, 351, true, true},  {296, 400, true, false}, {575, 400, false, false},
        {400, 575, false, false},
    };
    // A bare Battlefield with no units is enough, since only coordinates go in.
    Battlefield map;
    for (const Case& c : cases) {
        EXPECT_EQ(map.Queries().IsMarginalVictory(c.x, c.y), c.marginal) << c.x << ", " << c.y;
        EXPECT_EQ(map.Queries().IsMajorVictory(c.x, c.y), c.major) << c.x << ", " << c.y;
    }
}

} // namespace
