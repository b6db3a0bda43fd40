// The four steps of a tick and the morning reset: situations forming and being joined in roster
// order, guns that never join by their own scan, situations retiring when a side is gone,
// marching flags, each unit cut off by its own way home, and the reset of a new day.
#include "EngineFixture.h"

#include "engine/clsSituation.h"
#include "engine/clsTheater.h"
#include "platform/Random.h"

using namespace enginetest;

namespace {

class StepsTest : public EngineTest {
protected:
    std::shared_ptr<clsUnitObject> Union(const std::string& name, const modGIS::PolarCoordinate& at,
                                         int32_t type = UnitType::Infantry)
    {
        return Add({SideCode::Union, type, 1000, name}, at);
    }
    std::shared_ptr<clsUnitObject> Rebel(const std::string& name, const modGIS::PolarCoordinate& at,
                                         int32_t type = UnitType::Infantry)
    {
        return Add({SideCode::Confederate, type, 1000, name}, at);
    }
    std::vector<std::string> Members(int32_t situation)
    {
        std::vector<std::string> names;
        const std::shared_ptr<clsSituation> s = map.Theater().Situation(situation);
        for (int32_t i = 0; s && i <= s->NumberOfUnits(); ++i) {
            names.push_back(s->Unit(i)->Name());
        }
        return names;
    }
    static void MoveTo(clsUnitObject& unit, const modGIS::PolarCoordinate& at)
    {
        unit.SetLatitude(at.Latitude);
        unit.SetLongitude(at.Longitude);
    }
};

using Names = std::vector<std::string>;

TEST_F(StepsTest, ContactsFormAndJoinSituationsInRosterOrder)
{
    // A and B meet; C stands close to B only; D is too far from B to touch it but near its
    // engaged friend A, with B inside its full weapon range.
    auto a = Union("A", Centre());
    auto b = Rebel("B", Offset(Centre(), 360, 0.1));
    auto c = Union("C", Offset(Centre(), 360, 0.25));
    auto d = Union("D", Offset(Centre(), 180, 0.15));
    auto far = Union("Far", Offset(Centre(), 90, 2.0));

    map.Steps().Step1ReactTo();

    ASSERT_EQ(map.Theater().NumberOfSituations(), 0);
    // A's scan founds the situation with B; B's scan draws C in; D supports A.
    EXPECT_EQ(Members(0), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(map.Theater().Situation(0)->SituationNumber(), 0);
    for (const auto& unit : {a, b, c, d}) {
        EXPECT_EQ(unit->Posture(), PostureCode::Engaged) << unit->Name();
        EXPECT_EQ(unit->Situation(), map.Theater().Situation(0)) << unit->Name();
    }
    EXPECT_FALSE(far->IsEngaged());
}

TEST_F(StepsTest, AUnitJoinsTheSituationOfAnEnemyAlreadyFighting)
{
    // A and B meet on A's pass. C, listed before B, finds B engaged on its own pass; its only
    // friend near enough to support (X) is not yet fighting then, so C comes in through the
    // contact alone. B's pass then takes in X, the last enemy in its reach, ahead of Y, which
    // comes in on its own pass later.
    auto a = Union("A", Centre());
    auto c = Union("C", Offset(Centre(), 360, 0.25));
    auto b = Rebel("B", Offset(Centre(), 360, 0.1));
    auto y = Union("Y", Offset(Offset(Centre(), 360, 0.1), 270, 0.15));
    auto x = Union("X", Offset(Offset(Centre(), 360, 0.1), 90, 0.15));

    map.Steps().Step1ReactTo();

    ASSERT_EQ(map.Theater().NumberOfSituations(), 0);
    EXPECT_EQ(Members(0), (Names{"A", "B", "C", "X", "Y"}));
    EXPECT_EQ(c->Situation(), map.Theater().Situation(0));
    EXPECT_EQ(c->Posture(), PostureCode::Engaged);
}

TEST_F(StepsTest, RetreatingUnitIsDrawnInOnlyByAnotherUnitsScan)
{
    auto retreating = Union("Retreating", Centre());
    retreating->SetPosture(PostureCode::Disengaging);
    auto fallen = Union("Fallen", Offset(Centre(), 90, 0.1));
    fallen->MakeDead();
    auto enemy = Rebel("Enemy", Offset(Centre(), 360, 0.1));

    map.Steps().Step1ReactTo();

    EXPECT_EQ(Members(0), (Names{"Enemy", "Retreating"}));
    EXPECT_EQ(retreating->Posture(), PostureCode::Engaged);
    EXPECT_FALSE(fallen->IsEngaged());
}

TEST_F(StepsTest, GunsNeverJoinByTheirOwnScan)
{
    auto battery = Union("Battery", Centre(), UnitType::Artillery);
    auto friendInFight = Union("Friend", Offset(Centre(), 270, 0.1));
    auto enemy = Rebel("Enemy", Offset(Centre(), 360, 0.1));
    enemy->SetPosture(PostureCode::Disengaging); // makes no contact of its own
    auto other = Rebel("Other", Offset(Centre(), 270, 0.25));

    map.Steps().Step1ReactTo();

    // Friend and Other fight; the battery, close to both enemies and to its engaged friend,
    // stays out and loads canister.
    EXPECT_EQ(Members(0), (Names{"Friend", "Other"}));
    EXPECT_FALSE(battery->IsEngaged());
    EXPECT_EQ(battery->ShellType(), ShellKind::Canister);
    EXPECT_TRUE(battery->AimPointSet());

    // No enemy within 0.2 mile any more: back to shell, weapons tight.
    MoveTo(*enemy, Offset(Centre(), 360, 0.5));
    MoveTo(*other, Offset(Centre(), 270, 0.5));
    map.Steps().Step1ReactTo();
    EXPECT_EQ(battery->ShellType(), ShellKind::Shell);
    EXPECT_EQ(battery->ROE(), ROECode::WeaponsTight);
    EXPECT_FALSE(battery->IsEngaged());
}

TEST_F(StepsTest, EngagedUnitsOfTwoSituationsStayInTheirOwn)
{
    auto a = Union("A", Centre());
    auto b = Rebel("B", Offset(Centre(), 360, 0.1));
    auto c = Union("C", Offset(Centre(), 90, 2.0));
    auto d = Rebel("D", Offset(Offset(Centre(), 90, 2.0), 360, 0.1));
    map.Steps().Step1ReactTo();
    ASSERT_EQ(map.Theater().NumberOfSituations(), 1);

    MoveTo(*d, Offset(Centre(), 90, 0.1)); // D now touches A as well
    MoveTo(*c, Offset(Centre(), 90, 0.3));
    map.Steps().Step1ReactTo();

    EXPECT_EQ(Members(0), (Names{"A", "B"}));
    EXPECT_EQ(Members(1), (Names{"C", "D"}));
}

TEST_F(StepsTest, AfterActionRetiresEverySituationWithOneSideGone)
{
    auto a = Union("A", Centre());
    auto b = Rebel("B", Offset(Centre(), 360, 0.1));
    auto c = Union("C", Offset(Centre(), 90, 2.0));
    auto d = Rebel("D", Offset(Offset(Centre(), 90, 2.0), 360, 0.1));
    auto e = Union("E", Offset(Centre(), 270, 2.0));
    auto f = Rebel("F", Offset(Offset(Centre(), 270, 2.0), 360, 0.1));
    map.Steps().Step1ReactTo();
    ASSERT_EQ(map.Theater().NumberOfSituations(), 2);

    // The first two situations lose a side each, one after the other in the theater.
    b->MakeDead();
    c->MakeDead();
    map.Steps().Step4AfterAction(1.0);

    EXPECT_EQ(map.Theater().NumberOfSituations(), 0);
    EXPECT_EQ(Members(0), (Names{"E", "F"}));
    EXPECT_FALSE(a->IsEngaged());
    EXPECT_EQ(a->Posture(), PostureCode::Defending);
    EXPECT_EQ(a->ROE(), ROECode::WeaponsFree);
    EXPECT_FALSE(d->IsEngaged());
}

TEST_F(StepsTest, AfterActionRestsOnlyUnitsOutOfTheFight)
{
    auto a = Union("A", Centre());
    auto b = Rebel("B", Offset(Centre(), 360, 0.1));
    auto c = Union("C", Offset(Centre(), 270, 2.0));
    map.Steps().Step1ReactTo();
    ASSERT_TRUE(a->IsEngaged());
    ASSERT_FALSE(c->IsEngaged());
    for (const auto& unit : {a, b, c}) {
        unit->SetFatigue(0.2); // 0.3 in all, short of breaking
    }

    map.Steps().Step4AfterAction(10.0);

    EXPECT_NEAR(c->Fatigue(), 0.2, 1e-12) << "ten minutes of rest at full supply";
    EXPECT_NEAR(a->Fatigue(), 0.3, 1e-12);
    EXPECT_NEAR(b->Fatigue(), 0.3, 1e-12);
    EXPECT_TRUE(a->IsEngaged());
}

TEST_F(StepsTest, AfterActionReportsUnitsCutOffFromSupply)
{
    Union("Cut", Centre());
    Rebel("Blocker", Offset(Centre(), 90, 0.3)); // east of the Union unit, in its own range
    map.Steps().Step4AfterAction(1.0);
    map.Steps().Step4AfterAction(1.0);
    EXPECT_EQ(CountOf(TakeDispatches(), "Sir, Cut is cut off from supply!"), 2);
}

// Each unit is judged by its own way home, whatever stands before or after it in the roster: the
// cut-off dispatch names exactly the cut-off units, and only the others, resting out of the fight,
// have their rounds made up. Both hold in the roster's order and in the reverse.
TEST_F(StepsTest, AfterActionJudgesEachUnitByItsOwnWayHome)
{
    struct Placed {
        const char* name;
        int32_t side;
        int32_t heading; // from the middle of the field
        double miles;
        bool cut;
        double range = 0.4; // an enemy blocks the way within its own weapon range
    };
    // One Confederate in the middle; a Union unit's way home runs east, a Confederate's west. The
    // middle one is cut off by the Union units west of it, not by the one east of it.
    const Placed placed[] = {
        {"West, in its range", SideCode::Union, 270, 0.3, true},
        {"East of it", SideCode::Union, 90, 0.3, false, 0.25},
        {"Middle", SideCode::Confederate, 0, 0.0, true},
        {"South-west, in its range", SideCode::Union, 250, 0.2, true},
        {"North of it", SideCode::Union, 0, 0.3, false},
        {"West, out of its range", SideCode::Union, 270, 0.5, false},
    };
    std::vector<std::shared_ptr<clsUnitObject>> units;
    for (const Placed& p : placed) {
        units.push_back(Add({p.side, UnitType::Infantry, 1000, p.name}, Offset(Centre(), p.heading, p.miles)));
        units.back()->SetWeaponRange(p.range);
    }
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the roster reversed" : "the roster as it came");
        if (reversed) {
            for (auto it = units.rbegin(); it != units.rend(); ++it) {
                map.Roster().BringUnitToTop(it->get());
            }
            ASSERT_EQ(map.Roster().UnitObject(0), units.back());
        }
        for (const auto& unit : units) {
            unit->SetInfantryCavalryRounds(5);
        }
        map.Steps().Step4AfterAction(1.0);
        const std::vector<std::string> dispatches = TakeDispatches();
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(placed[i].name);
            const std::string message = "Sir, " + units[i]->Name() + " is cut off from supply!";
            EXPECT_EQ(CountOf(dispatches, message), placed[i].cut ? 1 : 0);
            EXPECT_EQ(units[i]->InfantryCavalryRounds(), placed[i].cut ? 5 : clsUnitObject::kFullInfantryCavalryRounds);
        }
    }
}

TEST_F(StepsTest, MovementReportsWhoMarched)
{
    bool infantry = false;
    bool others = false;
    EXPECT_FALSE(map.Steps().Step3MoveUnits(1.0, infantry, others));
    EXPECT_FALSE(infantry || others);

    // A unit told to move but given no route yet is left alone, as is one resting.
    auto waiting = Union("Waiting", Offset(Centre(), 180, 1.0));
    waiting->SetPosture(PostureCode::Moving);
    auto resting = Union("Resting", Offset(Centre(), 90, 1.0));
    // One arrives at once (a leg of no length) and settles at the end of its route.
    auto arriving = Union("Arriving", Offset(Centre(), 270, 1.0));
    arriving->SetPosture(PostureCode::Moving);
    modGIS::Waypoint stay;
    stay.Origin = stay.Destination = Offset(Centre(), 270, 1.0);
    stay.TerrainFactor = 0.9;
    arriving->PushWaypoint(stay);
    // The last unit of the roster marches on.
    auto cavalry = Union("Troopers", Centre(), UnitType::Cavalry);
    cavalry->SetPosture(PostureCode::Moving);
    modGIS::Waypoint leg;
    leg.Origin = Centre();
    leg.Destination = Offset(Centre(), 360, 1.0);
    leg.TerrainFactor = 0.5;
    cavalry->PushWaypoint(leg);

    EXPECT_TRUE(map.Steps().Step3MoveUnits(1.0, infantry, others));
    EXPECT_FALSE(infantry) << "the infantry that moved arrived and marched no further";
    EXPECT_TRUE(others);
    EXPECT_GT(cavalry->Latitude(), Centre().Latitude);
    // Marching tires by the minute: cavalry under a move order at 0.0005, the arriving
    // infantry at 0.001; those without a route neither tire nor change posture.
    EXPECT_NEAR(cavalry->Fatigue(), 0.1 + 0.0005, 1e-12);
    EXPECT_NEAR(arriving->Fatigue(), 0.1 + 0.001, 1e-12);
    EXPECT_EQ(arriving->Posture(), PostureCode::Hold);
    EXPECT_FALSE(arriving->HasWaypoints());
    EXPECT_EQ(waiting->Posture(), PostureCode::Moving);
    EXPECT_DOUBLE_EQ(waiting->Fatigue(), 0.1);
    EXPECT_DOUBLE_EQ(resting->Fatigue(), 0.1);
}

TEST_F(StepsTest, CombatStepFiresGunsWithoutAnySituation)
{
    auto battery = Add({SideCode::Union, UnitType::Artillery, 100, "Battery", 0, 0, 360, 6}, Centre());
    Rebel("Enemy", Offset(Centre(), 360, 0.5));
    map.State().SetRandomSource(std::make_shared<RandomSource>(7));
    bool musketry = false;
    bool cannon = false;
    // A minute does not load the gun: no fighting at all.
    EXPECT_FALSE(map.Steps().Step2ResolveCombat(1.0, musketry, cannon));
    EXPECT_FALSE(musketry || cannon);
    EXPECT_TRUE(map.Steps().Step2ResolveCombat(6.0, musketry, cannon));
    EXPECT_FALSE(musketry);
    EXPECT_TRUE(cannon);
    EXPECT_EQ(battery->ArtilleryRounds(), 79);
}

TEST_F(StepsTest, MorningResetsTheLivingAndLeavesTheDeadDead)
{
    auto a = Union("A", Centre());
    auto b = Rebel("B", Offset(Centre(), 360, 0.1));
    auto battery = Add({SideCode::Union, UnitType::Artillery, 100, "Battery", 0, 0, 360, 6},
                       Offset(Centre(), 180, 0.5));
    auto fallen = Rebel("Fallen", Offset(Centre(), 90, 2.0));
    map.Steps().Step1ReactTo();
    ASSERT_TRUE(a->IsEngaged());
    // Fallen in the fight since the last after-action step, still listed in the situation.
    a->Situation()->PushUnit(fallen);
    fallen->SetSituation(a->Situation());
    fallen->MakeDead();
    a->SetInfantryCavalryRounds(20);
    a->SetFatigue(0.5); // 0.6 in all
    battery->SetArtilleryRounds(2);
    battery->SetAimPointSet(true);
    modGIS::Waypoint leg;
    leg.Origin = Centre();
    leg.Destination = Offset(Centre(), 360, 1.0);
    b->PushWaypoint(leg);
    b->Retreat();
    ASSERT_TRUE(b->HasRetreatPlan());
    map.Ground().MapDirty(false);

    map.Steps().Morning();

    EXPECT_EQ(map.Theater().NumberOfSituations(), -1);
    for (const auto& unit : {a, b}) {
        EXPECT_FALSE(unit->IsEngaged()) << unit->Name();
        EXPECT_EQ(unit->Posture(), PostureCode::Defending) << unit->Name();
        EXPECT_EQ(unit->ROE(), ROECode::WeaponsFree) << unit->Name();
        EXPECT_FALSE(unit->HasWaypoints()) << unit->Name();
        EXPECT_FALSE(unit->HasRetreatPlan()) << unit->Name();
        EXPECT_EQ(unit->InfantryCavalryRounds(), 40) << unit->Name();
    }
    // The night's rest goes at the supply the unit had left (half), before the refill.
    EXPECT_NEAR(a->Fatigue(), 0.6 - 0.9 * 0.5, 1e-12);
    EXPECT_EQ(battery->ArtilleryRounds(), 80);
    EXPECT_FALSE(battery->AimPointSet());
    EXPECT_EQ(battery->Posture(), PostureCode::Hold) << "guns hold when told to defend";
    EXPECT_EQ(fallen->Posture(), PostureCode::Dead);
    EXPECT_EQ(fallen->ROE(), ROECode::NoFire);
    EXPECT_FALSE(fallen->IsEngaged());
    EXPECT_TRUE(map.Ground().IsDirty());
}

} // namespace
