// Guns: the readiness test and its gates, loading, aiming by the distance of the closest enemy,
// turning to the aim point and the ammunition counters.
#include "UnitTestWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

// Each row stops ArtilleryReadyToShoot at a different gate, taken in the order the gun meets them;
// rows past every gate show loading and readiness.
TEST(ArtilleryTest, ReadinessGatesInTheirOrder)
{
    // A row holds the stored fields to restore, the seconds passed to the call, and what the gun
    // must show after it: the result, the loading seconds, the posture and the out-of-ammunition
    // dispatch.
    struct Case {
        const char* what;
        int32_t type;
        int32_t casualties;
        int32_t posture;
        int32_t roe;
        double fatigue;
        int32_t rounds;
        bool aimed;
        // The call adds its seconds to this total, but only when no gate has stopped it first.
        double loadingBefore;
        double seconds;
        bool ready;
        // 1 + 419 gives 420, the first total that makes the gun ready, while 0 + 419 stops one
        // second short.
        double loadingAfter;
        int32_t postureAfter;
        bool outOfAmmo;
    };
    // Each gate is shown with no rounds left: a gate that stops the test also keeps the
    // out-of-ammunition dispatch back.
    const Case cases[] = {
        {"not a gun", Inf, 0, 3, 2, 0.1, 0, true, 0, 60, false, 0, 3, false},
        {"decimated", Art, 950, 3, 2, 0.1, 0, true, 0, 60, false, 0, 3, false},
        {"moving", Art, 0, 2, 2, 0.1, 0, true, 0, 60, false, 0, 2, false},
        {"no fire", Art, 0, 3, 0, 0.1, 0, true, 0, 60, false, 0, 3, false},
        {"holding, not rested", Art, 0, 1, 2, 0.21, 0, true, 0, 60, false, 0, 1, false},
        {"holding, rested, no rounds", Art, 0, 1, 2, 0.2, 0, true, 0, 60, false, 0, 1, true},
        {"engaged, no rounds", Art, 0, 3, 2, 0.9, 0, true, 0, 60, false, 0, 3, true},
        {"loading", Art, 0, 3, 2, 0.1, 10, true, 0, 419, false, 419, 10, false},
        {"ready at 420 seconds", Art, 0, 3, 2, 0.1, 10, true, 1, 419, true, 420, 11, false},
        {"holding, rested, ready", Art, 0, 1, 2, 0.2, 10, true, 400, 60, true, 460, 11, false},
        {"not aimed: loads, no posture", Art, 0, 3, 2, 0.1, 10, false, 0, 500, false, 500, 3, false},
        {"weapons tight: loads, no posture", Art, 0, 3, 1, 0.1, 10, true, 0, 500, false, 500, 3, false},
    };
    // One World serves every row, and each row adds a fresh gun, so nothing a gun loads carries
    // over to the next row.
    World world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto gun = world.Add(SideCode::Union, c.type, kCentre, "Battery");
        clsUnitObject::StoredFields fields = gun->Stored();
        fields.Dead = c.casualties;
        fields.Posture = c.posture;
        fields.ROE = c.roe;
        // The holding rows find the fatigue limit: 0.2 still passes and 0.21 stops the gun.
        fields.Fatigue = c.fatigue;
        fields.ArtilleryRounds = c.rounds;
        fields.AimPointSet = c.aimed;
        fields.ArtilleryLoadingSeconds = c.loadingBefore;
        gun->Restore(fields);
        // Drains what adding the gun produced, so the check below sees only the readiness call's
        // dispatches.
        world.TakeDispatches();
        // 950 casualties is where the condition tests put decimation, so that row stops before the
        // ammunition check.
        EXPECT_EQ(gun->ArtilleryReadyToShoot(c.seconds), c.ready);
        EXPECT_DOUBLE_EQ(gun->ArtilleryLoadingSeconds(), c.loadingAfter);
        EXPECT_EQ(gun->Posture(), c.postureAfter);
        const std::vector<std::string> dispatches = world.TakeDispatches();
        if (c.outOfAmmo) {
            EXPECT_EQ(dispatches, std::vector<std::string>{"Sir, Battery is out of artillery ammo!"});
        } else {
            EXPECT_TRUE(dispatches.empty());
        }
    }
}

// One dispatch per call is expected, so an earlier report does not silence a later one.
TEST(ArtilleryTest, AGunWithoutRoundsSaysSoAtEveryStep)
{
    World world;
    auto gun = world.Add(SideCode::Union, Art, kCentre, "Battery");
    // An engaged gun passes the posture and fatigue gates, so each call reaches the ammunition
    // check.
    gun->SetPosture(PostureCode::Engaged);
    gun->SetArtilleryRounds(0);
    world.TakeDispatches();
    for (int step = 0; step < 3; ++step) {
        EXPECT_FALSE(gun->ArtilleryReadyToShoot(60));
    }
    EXPECT_EQ(world.TakeDispatches().size(), 3u);
}

// Up to 0.2 mile the gun takes canister and up to 1.0 mile shell. Beyond that the aim point is
// dropped, the shell kind reads 0 and the rules go to Weapons Tight.
TEST(ArtilleryTest, AimingByTheDistanceOfTheClosestEnemy)
{
    struct Case {
        double miles;
        int32_t shell;   // after
        bool aimed;
        int32_t roe;
    };
    // The range measured to a point projected d miles away is a hair under d, so 0.2 and 1.0
    // are the boundaries themselves and the third value lies just beyond the last.
    const Case cases[] = {
        {0.1, ShellKind::Canister, true, ROECode::WeaponsFree},
        {0.2, ShellKind::Canister, true, ROECode::WeaponsFree},
        {0.2000002, ShellKind::Shell, true, ROECode::WeaponsFree},
        {1.0, ShellKind::Shell, true, ROECode::WeaponsFree},
        {1.000001, 0, false, ROECode::WeaponsTight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.miles);
        World world;
        auto gun = world.Add(SideCode::Union, Art, kCentre, "Battery");
        // The enemy stands due east, at the row's distance.
        auto enemy = world.Add(SideCode::Confederate, Inf, At(90, c.miles), "Enemy");
        const double range = world.map.Queries().CalculateRange(gun.get(), enemy.get());
        // Fails the row if the measured range lands on the other side of a boundary from the row's
        // distance, which would make the shell check test the wrong band.
        ASSERT_EQ(range <= 0.2, c.miles <= 0.2);
        ASSERT_EQ(range <= 1.0, c.miles <= 1.0);
        // Set beforehand, so the far row shows the aim point being cleared rather than never set.
        gun->SetAimPointSet(true);
        gun->ArtilleryPrepareToFireAtClosestOpFor();
        EXPECT_EQ(gun->ShellType(), c.shell);
        EXPECT_EQ(gun->AimPointSet(), c.aimed);
        EXPECT_EQ(gun->ROE(), c.roe);
        if (c.aimed) {
            EXPECT_EQ(gun->AimPoint().Latitude, enemy->Latitude());
            EXPECT_EQ(gun->AimPoint().Longitude, enemy->Longitude());
        }
    }
}

// Aiming changes nothing when the only enemy is dead or the gun is on No Fire, and it never gives
// a non-gun unit an aim point or a shell kind.
TEST(ArtilleryTest, NoAimWithoutAnEnemyOrForOthers)
{
    World world;
    auto gun = world.Add(SideCode::Union, Art, kCentre, "Battery");
    const modGIS::PolarCoordinate aim = At(45, 0.5);
    gun->SetAimPoint(aim);
    gun->SetAimPointSet(true);
    gun->SetShellType(ShellKind::Shell);
    // 1000 casualties kill this enemy, so it is passed over and the preset aim, shell and Weapons
    // Free rules stay.
    world.Add(SideCode::Confederate, Inf, At(0, 0.1), "Dead enemy")->SetDead(1000);
    gun->ArtilleryPrepareToFireAtClosestOpFor();
    EXPECT_EQ(gun->AimPoint().Latitude, aim.Latitude);
    EXPECT_TRUE(gun->AimPointSet());
    EXPECT_EQ(gun->ShellType(), ShellKind::Shell);
    EXPECT_EQ(gun->ROE(), ROECode::WeaponsFree);

    // A live enemy at 0.1 mile would call for canister, so an unchanged aim point shows that No
    // Fire alone blocks the aiming.
    world.Add(SideCode::Confederate, Inf, At(0, 0.1), "Enemy");
    gun->SetROE(ROECode::NoFire);
    gun->ArtilleryPrepareToFireAtClosestOpFor();
    EXPECT_EQ(gun->AimPoint().Latitude, aim.Latitude);

    auto infantry = world.Add(SideCode::Union, Inf, kCentre, "Infantry");
    infantry->ArtilleryPrepareToFireAtClosestOpFor();
    EXPECT_FALSE(infantry->AimPointSet());
    EXPECT_EQ(infantry->ShellType(), 0);
}

// Only a gun with its aim flag set turns, to the bearing of its aim point; infantry, and a gun
// whose flag is cleared, keep heading 300.
TEST(ArtilleryTest, AGunTurnsToFaceItsAimPoint)
{
    World world;
    auto gun = world.Add(SideCode::Union, Art, kCentre, "Battery");
    auto infantry = world.Add(SideCode::Union, Inf, kCentre, "Infantry");
    for (int32_t bearing : {0, 45, 135, 180, 260, 330}) {
        const modGIS::PolarCoordinate aim = At(bearing, 0.5);
        const int32_t towards = modGIS::CalculateHeading(kCentre.Latitude, kCentre.Longitude,
                                                         aim.Latitude, aim.Longitude);
        for (auto* unit : {gun.get(), infantry.get()}) {
            unit->SetHeading(300);
            unit->SetAimPoint(aim);
            unit->SetAimPointSet(true);
            unit->ArtilleryFaceAimPoint();
        }
        EXPECT_EQ(gun->Heading(), towards) << bearing;
        EXPECT_EQ(infantry->Heading(), 300);
        // The aim point is still stored, so it is the flag that decides whether the gun turns.
        gun->SetAimPointSet(false);
        gun->SetHeading(300);
        gun->ArtilleryFaceAimPoint();
        EXPECT_EQ(gun->Heading(), 300);
    }
}

TEST(ArtilleryTest, AmmunitionCounters)
{
    World world;
    // The type and the artillery rounds it keeps after being given 55: cavalry and guns store
    // them, infantry and HQ keep 0.
    const std::pair<int32_t, int32_t> artilleryRounds[] = {{Inf, 0}, {Cav, 55}, {Art, 55}, {HQ, 0}};
    for (const auto& [type, stored] : artilleryRounds) {
        auto unit = world.Loose(SideCode::Union, type, kCentre, "Unit");
        unit->SetArtilleryRounds(55);
        EXPECT_EQ(unit->ArtilleryRounds(), stored) << type;
        unit->SetInfantryCavalryRounds(1);
        // Two shots from one round leave the counter at 0, not negative.
        unit->InfantryCavalryFireRound();
        unit->InfantryCavalryFireRound();
        EXPECT_EQ(unit->InfantryCavalryRounds(), 0) << type;
    }
    auto gun = world.Loose(SideCode::Union, Art, kCentre, "Battery");
    gun->SetArtilleryRounds(1);
    gun->ArtilleryFireRound();
    gun->ArtilleryFireRound();
    EXPECT_EQ(gun->ArtilleryRounds(), 0);
    // The accrued amount is multiplied by 60: 2 gives 120 loading seconds.
    gun->ArtillerySecondsAccrue(2);
    EXPECT_EQ(gun->ArtilleryLoadingSeconds(), 120);
    gun->ArtillerySecondsInitialize();
    EXPECT_EQ(gun->ArtilleryLoadingSeconds(), 0);
}

} // namespace
