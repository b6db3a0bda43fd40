// Artillery fire with scripted draws: shell shared among everything under the aim point,
// canister per enemy, friends under shell, the re-aim, and what breaks under the burst.
#include "EngineFixture.h"

#include "platform/Random.h"

#include <cmath>
#include <deque>

using namespace enginetest;

namespace {

// Hands out the draws a test wrote down, and counts them.
class ScriptedRandom : public RandomSource {
public:
    // The base source is given seed 0, but every draw this class hands out comes from the scripted
    // queue, front first.
    explicit ScriptedRandom(std::deque<double> draws) : RandomSource(0), m_draws(std::move(draws)) {}
    double Uniform() override
    {
        // Each call is counted, even one past the end of the script, so a test can check the exact
        // number of draws a shot used.
        ++taken;
        // Running out of script fails the test but still returns a value, so the engine call can
        // finish and report its other expectations.
        if (m_draws.empty()) {
            ADD_FAILURE() << "more draws than scripted";
            return 0.5;
        }
        const double draw = m_draws.front();
        m_draws.pop_front();
        return draw;
    }
    // Tests compare this count with the draws the rules should need: two for a shell, two plus one
    // per enemy for canister, none for an empty aim.
    int taken = 0;

private:
    std::deque<double> m_draws;
};

class ArtilleryTest : public EngineTest {
protected:
    // A loaded battery of `guns` guns at the centre, facing north.
    std::shared_ptr<clsUnitObject> Battery(int32_t guns)
    {
        UnitSpec def{SideCode::Union, UnitType::Artillery, 100, "Battery"};
        def.guns = guns;
        return Add(def, Centre());
    }
    // The source is installed on the shared map, so the next ArtilleryAttrition draws from this
    // script; the returned pointer lets the test read `taken` afterwards.
    std::shared_ptr<ScriptedRandom> Script(std::deque<double> draws)
    {
        auto random = std::make_shared<ScriptedRandom>(std::move(draws));
        map.SetRandomSource(random);
        return random;
    }
    // Counts only the requests of one kind among those the fixture takes from the screen queue.
    int Count(ScreenRequest::Kind kind)
    {
        int n = 0;
        for (const ScreenRequest& r : TakeScreenRequests()) {
            n += r.kind == kind ? 1 : 0;
        }
        return n;
    }
    // Seven game minutes load a gun from empty.
    static constexpr double kLoadingMinutes = 7.0;
};

// The empty script fails the test if either call draws a number, so neither the infantry nor the
// unloaded battery may shoot.
TEST_F(ArtilleryTest, OnlyReadyGunsFire)
{
    auto infantry = Add({SideCode::Union, UnitType::Infantry, 1000, "Foot"}, Centre());
    auto battery = Battery(6);
    Add({SideCode::Confederate, UnitType::Infantry, 1000, "Enemy"}, Offset(Centre(), 360, 0.5));
    Script({});
    // A unit that is not artillery gets false even after a full seven minutes of loading.
    EXPECT_FALSE(map.ArtilleryAttrition(*infantry, kLoadingMinutes));
    EXPECT_FALSE(map.ArtilleryAttrition(*battery, 1.0)) << "one minute does not load a gun";
    // 80 is the round count the battery starts with; later tests see 79 after one shot.
    EXPECT_EQ(battery->ArtilleryRounds(), 80);
}

TEST_F(ArtilleryTest, ShellSplitsOneFigureAmongTheTargets)
{
    auto battery = Battery(600);
    const modGIS::PolarCoordinate point = Offset(Centre(), 360, 0.5);
    auto first = Add({SideCode::Confederate, UnitType::Infantry, 1000, "First"}, point);
    auto second = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Second"}, point);
    // The first draw is scaled by 1/3 and the second is the final factor, as in the expected
    // figure below.
    auto random = Script({0.9, 0.5});

    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));

    // Shell uses two draws however many units lie under the aim point.
    EXPECT_EQ(random->taken, 2);
    EXPECT_EQ(battery->ArtilleryRounds(), 79);
    // The distance is measured to the unit drawn on top, the last in the roster.
    const double distance = map.CalculateRange(battery.get(), second.get());
    // Worked example: 600 × 0.3 × 0.5 = 90, times (1 − range); at a range of 0.5 miles that is 45,
    // so each of the two targets gets 22.5, floored to 22.
    const double each = 600 * (0.9 / 3.0) * (1.0 - distance) * 0.5 / 2;
    EXPECT_EQ(first->Casualties(), static_cast<int32_t>(std::floor(each)));
    EXPECT_EQ(second->Casualties(), static_cast<int32_t>(std::floor(each)));
    EXPECT_EQ(Count(ScreenRequest::Kind::Explosion), 1);
    // Firing resets the loading clock, so the gun needs another seven minutes before it can fire
    // again.
    EXPECT_DOUBLE_EQ(battery->ArtilleryLoadingSeconds(), 0);
    // Firing tires the crews, and the shelling tires every unit under it, per minute of the step.
    EXPECT_NEAR(battery->Fatigue(), 0.1 + 0.0025 * kLoadingMinutes, 1e-12);
    EXPECT_NEAR(first->Fatigue(), 0.1 + 0.001 * kLoadingMinutes, 1e-12);
    EXPECT_NEAR(second->Fatigue(), 0.1 + 0.001 * kLoadingMinutes, 1e-12);
}

TEST_F(ArtilleryTest, ShellOnASingleTargetGivesItTheWholeFigure)
{
    auto battery = Battery(600);
    auto alone = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Alone"}, Offset(Centre(), 360, 0.5));
    Script({0.9, 0.5});
    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));
    const double distance = map.CalculateRange(battery.get(), alone.get());
    // With one target there is no division: 90 × (1 − range), floored.
    EXPECT_EQ(alone->Casualties(), static_cast<int32_t>(std::floor(600 * (0.9 / 3.0) * (1.0 - distance) * 0.5)));
}

TEST_F(ArtilleryTest, AShotThatHitsAnEnemyKeepsItsAimEvenWhenNoEnemyIsLeftStanding)
{
    // A small enemy under shell, and another under canister: each shot kills its target.
    struct Case {
        double miles;
        int32_t shell;
    };
    // At half a mile the gun fires shell and at 0.15 miles canister; the script holds three draws
    // because canister needs one more for the single enemy.
    for (const Case& c : {Case{0.5, ShellKind::Shell}, Case{0.15, ShellKind::Canister}}) {
        SCOPED_TRACE(c.miles);
        // Each case builds its own battlefield, so the first case's dead target cannot affect the
        // second.
        Battlefield field;
        field.Ground().SetTopographicPicture(UniformTerrain(0));
        auto battery = AddUnit(field, {SideCode::Union, UnitType::Artillery, 100, "Battery", 0, 0, 360, 600},
                               Centre());
        auto target = AddUnit(field, {SideCode::Confederate, UnitType::Infantry, 5, "Few"},
                              Offset(Centre(), 360, c.miles));
        field.SetRandomSource(std::make_shared<ScriptedRandom>(std::deque<double>{0.9, 0.9, 0.9}));
        ASSERT_TRUE(field.ArtilleryAttrition(*battery, kLoadingMinutes));
        ASSERT_TRUE(target->IsDead());
        EXPECT_EQ(battery->ShellType(), c.shell);
        // Killing the last enemy under the aim leaves the aim set and the rules of engagement at
        // WeaponsFree.
        EXPECT_TRUE(battery->AimPointSet()) << "no re-aim after a hit";
        EXPECT_EQ(battery->ROE(), ROECode::WeaponsFree);
    }
}

TEST_F(ArtilleryTest, CanisterDrawsForEachEnemyAndSparesFriends)
{
    auto battery = Battery(60);
    const modGIS::PolarCoordinate point = Offset(Centre(), 360, 0.15);
    auto first = Add({SideCode::Confederate, UnitType::Infantry, 1000, "First"}, point);
    auto friendly = Add({SideCode::Union, UnitType::Infantry, 1000, "Friendly"}, point);
    auto second = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Second"}, point);
    // The draws go to R1 and R2 for the shot, then to each enemy under the burst; the friend takes
    // none.
    auto random = Script({0.9, 0.9, 0.5, 0.25});

    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));

    EXPECT_EQ(battery->ShellType(), ShellKind::Canister);
    EXPECT_EQ(random->taken, 4) << "R1 and R2 for the shot, then one per enemy";
    // Targets are taken from the top of the roster down: Second draws first.
    EXPECT_EQ(second->Casualties(), 15); // 60 * 0.5 / 2
    EXPECT_EQ(first->Casualties(), 7);   // 60 * 0.25 / 2
    EXPECT_EQ(friendly->Casualties(), 0);
    EXPECT_FALSE(Contains(TakeDispatches(), "friendly fire"));
    EXPECT_NEAR(first->Fatigue(), 0.1 + 0.001 * kLoadingMinutes, 1e-12);
    EXPECT_NEAR(second->Fatigue(), 0.1 + 0.001 * kLoadingMinutes, 1e-12);
    EXPECT_DOUBLE_EQ(friendly->Fatigue(), 0.1) << "a friend under canister is spared altogether";
    EXPECT_NEAR(battery->Fatigue(), 0.1 + 0.0025 * kLoadingMinutes, 1e-12);
}

TEST_F(ArtilleryTest, ShellHitsFriendsAtThePointToo)
{
    auto battery = Battery(600);
    const modGIS::PolarCoordinate point = Offset(Centre(), 360, 0.5);
    auto friendly = Add({SideCode::Union, UnitType::Infantry, 1000, "Friendly"}, point);
    auto enemy = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Enemy"}, point);
    // Shell does not tell friend from enemy, so both share one figure and the friend's loss is
    // reported as friendly fire.
    Script({0.9, 0.9});

    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));

    EXPECT_GT(friendly->Casualties(), 0);
    EXPECT_EQ(friendly->Casualties(), enemy->Casualties());
    EXPECT_TRUE(Contains(TakeDispatches(), "Sir, Battery friendly fire on Friendly!"));
}

TEST_F(ArtilleryTest, EmptyAimPointSpendsARoundAndNothingElse)
{
    auto battery = Battery(6);
    // The aim lies south on open ground with no unit under it, while the battery starts facing
    // north.
    battery->SetAimPoint(Offset(Centre(), 180, 0.5)); // the player's aim, on open ground
    battery->SetAimPointSet(true);
    battery->SetShellType(ShellKind::Shell);
    const double fatigue = battery->Fatigue();
    auto random = Script({});

    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));
    EXPECT_EQ(battery->ArtilleryRounds(), 79);
    EXPECT_EQ(battery->Heading(), 180) << "the gun turns to its aim before it fires";
    // No draws, no fatigue and no burst: the shot spends only a round.
    EXPECT_EQ(random->taken, 0);
    EXPECT_DOUBLE_EQ(battery->Fatigue(), fatigue);
    // The clock stays at 7 × 60 = 420 seconds, so the gun remains loaded.
    EXPECT_DOUBLE_EQ(battery->ArtilleryLoadingSeconds(), kLoadingMinutes * 60)
        << "still loaded: it fires again at the next step";
    EXPECT_EQ(Count(ScreenRequest::Kind::Gunsmoke), 0);
    EXPECT_EQ(Count(ScreenRequest::Kind::Explosion), 0);
}

TEST_F(ArtilleryTest, FriendsOnlyWithNoEnemyLeftDropsTheAim)
{
    auto battery = Battery(6);
    const modGIS::PolarCoordinate point = Offset(Centre(), 360, 0.5);
    auto friendly = Add({SideCode::Union, UnitType::Infantry, 1000, "Friendly"}, point);
    // The only enemy is dead and stands elsewhere, so no living enemy remains once the shell lands
    // on the friend.
    auto fallen = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Fallen"}, Offset(Centre(), 90, 0.5));
    fallen->MakeDead();
    battery->SetAimPoint(point);
    battery->SetAimPointSet(true);
    battery->SetShellType(ShellKind::Shell);
    Script({0.9, 0.9});

    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));

    EXPECT_TRUE(Contains(TakeDispatches(), "Sir, Battery friendly fire on Friendly!"));
    // With only friends under the point and no enemy left, the aim is dropped and the rules of
    // engagement fall back to WeaponsTight.
    EXPECT_FALSE(battery->AimPointSet());
    EXPECT_EQ(battery->ROE(), ROECode::WeaponsTight);
    // The rest of the sequence ran: loading restarted, smoke and burst shown.
    EXPECT_DOUBLE_EQ(battery->ArtilleryLoadingSeconds(), 0);
    EXPECT_EQ(Count(ScreenRequest::Kind::Explosion), 1);
}

TEST_F(ArtilleryTest, ShellBeyondAMileNeverHealsTheTarget)
{
    auto battery = Battery(600);
    // At 1.5 miles the range factor (1 − range) is −0.5; with both draws at 0.9 the figure would
    // be −81, yet the test expects 0.
    const modGIS::PolarCoordinate point = Offset(Centre(), 360, 1.5);
    auto friendly = Add({SideCode::Union, UnitType::Infantry, 1000, "Friendly"}, point);
    battery->SetAimPoint(point);
    battery->SetAimPointSet(true);
    battery->SetShellType(ShellKind::Shell);
    Script({0.9, 0.9});

    // The captured log collects the engine's log lines for as long as the object lives.
    CapturedLog log;
    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));
    EXPECT_TRUE(Contains(log.Lines(), "Friendly 0 killed, wounded, missing."));
    EXPECT_EQ(friendly->Casualties(), 0);
}

TEST_F(ArtilleryTest, ShatteredTargetsRetreatButTheDeadStay)
{
    auto battery = Battery(600);
    const modGIS::PolarCoordinate point = Offset(Centre(), 360, 0.5);
    auto fallen = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Fallen"}, point);
    fallen->MakeDead();
    auto worn = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Worn"}, point);
    // A dead unit under the burst must not be sent into retreat, while the worn unit must.
    worn->SetFatigue(1.0); // beyond any threshold
    Script({0.9, 0.9});

    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));

    const std::vector<std::string> dispatches = TakeDispatches();
    EXPECT_TRUE(Contains(dispatches, "Sir, Worn is shattered, retreating."));
    EXPECT_FALSE(Contains(dispatches, "Sir, Fallen is shattered, retreating."));
    EXPECT_TRUE(worn->IsRetreating());
    EXPECT_EQ(fallen->Posture(), PostureCode::Dead);
    EXPECT_FALSE(fallen->HasRetreatPlan());
}

TEST_F(ArtilleryTest, ExhaustedGunCeasesFire)
{
    auto battery = Battery(6);
    // One round left: this shot spends it, which triggers the cease-fire dispatch, the Hold
    // posture and WeaponsTight.
    battery->SetArtilleryRounds(1);
    Add({SideCode::Confederate, UnitType::Infantry, 1000, "Enemy"}, Offset(Centre(), 360, 0.5));
    Script({0.5, 0.5});

    ASSERT_TRUE(map.ArtilleryAttrition(*battery, kLoadingMinutes));

    EXPECT_TRUE(Contains(TakeDispatches(), "Sir, Battery is exhausted, cease fire."));
    EXPECT_EQ(battery->Posture(), PostureCode::Hold);
    EXPECT_EQ(battery->ROE(), ROECode::WeaponsTight);
}

// Two units share the centre and a third stands a mile east, outside any square drawn around the
// centre.
TEST_F(ArtilleryTest, RangeListsEveryUnitWhoseSquareHoldsThePoint)
{
    auto below = Add({SideCode::Union, UnitType::Infantry, 1000, "Below"}, Centre());
    auto above = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Above"}, Centre());
    auto away = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Away"}, Offset(Centre(), 90, 1.0));
    // The square's edges belong to it: 10 pixels either way of the unit's position.
    const int32_t x = below->X();
    const int32_t y = below->Y();
    const auto atCentre = map.ArtilleryRange(x, y);
    ASSERT_EQ(atCentre.size(), 2u);
    EXPECT_EQ(atCentre[0], above) << "the unit drawn on top comes first";
    EXPECT_EQ(atCentre[1], below);
    // The corner ten pixels right and up is still inside the square, and eleven pixels right is
    // outside, so the edges count as inside.
    EXPECT_EQ(map.ArtilleryRange(x + 10, y - 10).size(), 2u);
    EXPECT_TRUE(map.ArtilleryRange(x + 11, y).empty());
}

TEST_F(ArtilleryTest, SquaresAreMeasuredInDesignPixels)
{
    // Two enemies seven design pixels apart lie under one burst, and one twelve pixels beside
    // them under none: the battle's squares are 20 design pixels wide, whatever the size of
    // the window that shows the battle.
    for (const double apart : {7.0, 12.0}) {
        Battlefield field;
        field.Ground().SetTopographicPicture(UniformTerrain(0));
        auto battery = AddUnit(field, {SideCode::Union, UnitType::Artillery, 100, "Battery", 0, 0,
                                       360, 600},
                               Centre());
        const modGIS::PolarCoordinate point = Offset(Centre(), 360, 0.5);
        auto aimed = AddUnit(field, {SideCode::Confederate, UnitType::Infantry, 1000, "Aimed"}, point);
        // Pixels per mile: the design width divided by the map's east–west width in miles at the
        // point's latitude, so `apart / mile` places Beside that many design pixels west.
        const double mile = BattleGround::DesignWidth /
                            modGIS::CalculateDistance(point.Latitude, BattleGround::UpperLeftLongitude,
                                                      point.Latitude, BattleGround::LowerRightLongitude, 1);
        auto beside = AddUnit(field, {SideCode::Confederate, UnitType::Infantry, 1000, "Beside"},
                              Offset(point, 270, apart / mile));
        auto random = std::make_shared<ScriptedRandom>(std::deque<double>{0.9, 0.9});
        field.SetRandomSource(random);

        ASSERT_TRUE(field.ArtilleryAttrition(*battery, kLoadingMinutes)) << apart;
        EXPECT_GT(aimed->Casualties(), 0) << apart;
        // Ten is half the 20-pixel square: Beside at 7 pixels shares the burst, and at 12 it lies
        // outside it.
        if (apart < 10) {
            EXPECT_EQ(beside->Casualties(), aimed->Casualties()) << "one shell shared by both";
        } else {
            EXPECT_EQ(beside->Casualties(), 0) << "outside the square";
        }
    }
}

} // namespace
