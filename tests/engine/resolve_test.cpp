// The fire fight inside a situation: force ratios and casualty fractions, the factors of each
// member (cover, flanking, command, ammunition, horse guns), and the 20 seconds between volleys.
#include "EngineFixture.h"

#include "engine/CombatFactors.h"
#include "engine/clsSituation.h"
#include "units/modUnitObject.h"

#include <cmath>
#include <string>
#include <vector>

using namespace enginetest;

namespace {

// The inputs are each side's men, each side's mean factor and the lapse in minutes. The outputs
// are the two ratios and the two casualty fractions. Each ratio is the square root of the men
// ratio: 1200 against 300 gives 2 and 0.5. A side of 0 men is counted as one man when measured
// against 100, giving 10, and its own ratio is 0.
struct VolleyCase {
    double menF, menO, avgF, avgO, dt;
    double rF, rO, pF, pO;
};

class VolleyArithmetic : public ::testing::TestWithParam<VolleyCase> {};

// The fractions are checked to 1e-15 because they are around 1e-4 or smaller.
TEST_P(VolleyArithmetic, GivesRatiosAndFractions)
{
    const VolleyCase& c = GetParam();
    // ExchangeFire is pure arithmetic: no units, map or situation are involved.
    const CombatFactors::Volley v = CombatFactors::ExchangeFire(c.menF, c.menO, c.avgF, c.avgO, c.dt);
    EXPECT_NEAR(v.rF, c.rF, 1e-12);
    EXPECT_NEAR(v.rO, c.rO, 1e-12);
    EXPECT_NEAR(v.pF, c.pF, 1e-15);
    EXPECT_NEAR(v.pO, c.pO, 1e-15);
}

// In the first case both sides lose the same 0.12 men: 1200 × 0.24/1200/2 and 300 × 0.24/300/2.
// This is why the smaller side's fraction is four times the larger side's.
INSTANTIATE_TEST_SUITE_P(
    Volleys, VolleyArithmetic,
    ::testing::Values(
        // 1200 against 300 for 2.4 minutes: the smaller side loses the larger fraction.
        VolleyCase{1200, 300, 1.0, 1.0, 2.4, 2.0, 0.5, 0.24 / 1200 / 2, 0.24 / 300 / 2},
        // Equal sides: the factors of the enemy weigh each side's loss.
        VolleyCase{500, 500, 1.1, 0.9, 1.0, 1.0, 1.0, (500.0 / 6000) * 0.9 / 500 / 2,
                   (500.0 / 6000) * 1.1 / 500 / 2},
        // A side with nobody: no division by zero, nobody lost.
        VolleyCase{100, 0, 1.0, 1.0, 1.0, 10.0, 0.0, 0.0, 0.0}));

// A terrain green value, the cover class it falls in, and that class's factor.
struct CoverCase {
    int green;
    CombatFactors::Cover cover;
    double factor;
};

class TerrainCover : public ::testing::TestWithParam<CoverCase> {};

// The cases pin the edges: up to 64 is open field (1.0), 65 to 128 is light cover (1.1), and 129
// and up is heavy cover (1.2).
TEST_P(TerrainCover, ClassesTheGreen)
{
    const CoverCase& c = GetParam();
    EXPECT_EQ(CombatFactors::CoverAt(c.green), c.cover);
    EXPECT_DOUBLE_EQ(CombatFactors::CoverFactor(CombatFactors::CoverAt(c.green)), c.factor);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, TerrainCover,
                         ::testing::Values(CoverCase{0, CombatFactors::Cover::OpenField, 1.0},
                                           CoverCase{64, CombatFactors::Cover::OpenField, 1.0},
                                           CoverCase{65, CombatFactors::Cover::LightCover, 1.1},
                                           CoverCase{128, CombatFactors::Cover::LightCover, 1.1},
                                           CoverCase{129, CombatFactors::Cover::HeavyCover, 1.2},
                                           CoverCase{255, CombatFactors::Cover::HeavyCover, 1.2}));

// Fixture for a two-member situation. Tests that read friendUnit, enemy or situation must call
// Face first, or fill those fields themselves.
class ResolveTest : public EngineTest {
protected:
    // Two units 0.1 mile apart facing each other: the friend at the centre heading north, the
    // enemy north of it heading south.
    void Face(int32_t menF, int32_t menO)
    {
        // The friend is pushed first. Push order matters in these situations, as the horse-gun and
        // flanking cases below show.
        friendUnit = Add({SideCode::Union, UnitType::Infantry, menF, "Friend"}, Centre());
        UnitSpec enemySpec{SideCode::Confederate, UnitType::Infantry, menO, "Enemy"};
        enemySpec.heading = 180;
        enemy = Add(enemySpec, Offset(Centre(), 360, 0.1));
        situation = std::make_shared<clsSituation>(&map);
        situation->PushUnit(friendUnit);
        situation->PushUnit(enemy);
    }

    std::shared_ptr<clsUnitObject> friendUnit;
    std::shared_ptr<clsUnitObject> enemy;
    std::shared_ptr<clsSituation> situation;
};

TEST_F(ResolveTest, WorkedExampleTiresTheOutnumberedSideFaster)
{
    Face(1200, 300);
    const double fatigueF = friendUnit->Fatigue();
    const double fatigueO = enemy->Fatigue();

    EXPECT_TRUE(situation->Resolve(2.4));

    // rO = 0.5 and rF = 2: ratios in whole numbers would leave the friend side untouched.
    EXPECT_NEAR(friendUnit->Fatigue() - fatigueF, 0.5 * 2.4 * 0.005, 1e-12);
    EXPECT_NEAR(enemy->Fatigue() - fatigueO, 2.0 * 2.4 * 0.005, 1e-12);
    // About 0.12 men a side: no whole casualty yet.
    EXPECT_EQ(friendUnit->Casualties(), 0);
    EXPECT_EQ(enemy->Casualties(), 0);
    // Every member fires a round and shows its smoke.
    EXPECT_EQ(friendUnit->InfantryCavalryRounds(), 39);
    EXPECT_EQ(enemy->InfantryCavalryRounds(), 39);
    int smoke = 0;
    // The requests gathered by the volley are taken and counted; exactly one gunsmoke per member
    // is expected.
    for (const ScreenRequest& r : TakeScreenRequests()) {
        smoke += r.kind == ScreenRequest::Kind::Gunsmoke ? 1 : 0;
    }
    EXPECT_EQ(smoke, 2);
}

// Over 240 minutes whole casualties appear. With equal factors each side loses the same count
// despite 1200 against 300, because each side's fraction is scaled by its own men, as the volley
// cases trace.
TEST_F(ResolveTest, EqualFactorsCostBothSidesTheSameMen)
{
    Face(1200, 300);
    ASSERT_TRUE(situation->Resolve(240));
    EXPECT_GT(friendUnit->Casualties(), 5);
    EXPECT_EQ(friendUnit->Casualties(), enemy->Casualties());
}

// dt is the minutes per Resolve call, and callsPerVolley is the number of calls needed to reach a
// third of a minute. For example, 8 × 0.04 = 0.32 falls short, while 9 × 0.04 = 0.36 fires.
struct AccrualCase {
    double dt;
    int callsPerVolley;
};

class ResolveAccrual : public ResolveTest, public ::testing::WithParamInterface<AccrualCase> {};

TEST_P(ResolveAccrual, FiresOncePerTwentySeconds)
{
    Face(1000, 1000);
    for (int volley = 0; volley < 2; ++volley) {
        for (int call = 1; call < GetParam().callsPerVolley; ++call) {
            EXPECT_FALSE(situation->Resolve(GetParam().dt)) << "call " << call;
        }
        EXPECT_TRUE(situation->Resolve(GetParam().dt)) << "volley " << volley;
    }
}

INSTANTIATE_TEST_SUITE_P(Lapses, ResolveAccrual,
                         ::testing::Values(AccrualCase{0.5, 1}, AccrualCase{0.25, 2},
                                           AccrualCase{0.04, 9},
                                           // twenty seconds exactly is a volley
                                           AccrualCase{1.0 / 3.0, 1}));

// Resolve neither fires nor stores time while the situation is empty or one-sided. After three
// minutes of one-sided calls, the first quarter-minute call with both sides present still does not
// fire; the second, at half a minute, does.
TEST_F(ResolveTest, OneSidedSituationAccruesNothing)
{
    friendUnit = Add({SideCode::Union, UnitType::Infantry, 1000, "Friend"}, Centre());
    situation = std::make_shared<clsSituation>(&map);
    EXPECT_FALSE(situation->Resolve(1.0)); // no members
    situation->PushUnit(friendUnit);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(situation->Resolve(1.0));
    }
    enemy = Add({SideCode::Confederate, UnitType::Infantry, 1000, "Enemy"}, Offset(Centre(), 360, 0.1));
    situation->PushUnit(enemy);
    EXPECT_FALSE(situation->Resolve(0.25)) << "the one-sided calls must not have accrued time";
    EXPECT_TRUE(situation->Resolve(0.25));
}

TEST_F(ResolveTest, ReadsTheGroundUnderEachMember)
{
    // West half open, east half heavy cover.
    QImage terrain(16, 16, QImage::Format_RGB32);
    // The background green of 10 is open field, and the 200 painted on the east half is heavy
    // cover. Units a mile either side of the centre read these values, as the EvaluateTerrain
    // checks confirm.
    terrain.fill(qRgb(0, 10, 0));
    for (int y = 0; y < 16; ++y) {
        for (int x = 8; x < 16; ++x) {
            terrain.setPixel(x, y, qRgb(0, 200, 0));
        }
    }
    map.Ground().SetTopographicPicture(terrain);
    friendUnit = Add({SideCode::Union, UnitType::Infantry, 1000, "West"}, Offset(Centre(), 270, 1.0));
    enemy = Add({SideCode::Confederate, UnitType::Infantry, 1000, "East"}, Offset(Centre(), 90, 1.0));
    EXPECT_EQ(map.EvaluateTerrain(*friendUnit), 10);
    EXPECT_EQ(map.EvaluateTerrain(*enemy), 200);

    situation = std::make_shared<clsSituation>(&map);
    situation->PushUnit(friendUnit);
    situation->PushUnit(enemy);
    CapturedLog log;
    ASSERT_TRUE(situation->Resolve(1.0));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(Contains(lines, "West is fighting from open field."));
    EXPECT_TRUE(Contains(lines, "East is fighting from heavy cover."));
}

// Whether IsFlanked should return the enemy for this placement and heading.
struct FlankCase {
    const char* what;
    int32_t enemyBearing; // compass heading from the unit (which faces north) to the enemy
    int32_t enemyHeading;
    bool flanked;
};

class Flanking : public EngineTest, public ::testing::WithParamInterface<FlankCase> {};

// An enemy flanks a member when it stands off the member's front and faces toward it. An enemy
// east facing west, south facing north, or west facing east flanks; one facing away does not. At
// bearing 30 the enemy is inside the front and never flanks; at 60 it is outside. Due north never
// flanks, whatever its heading.
TEST_P(Flanking, ByTheSectorsOfBothUnits)
{
    const FlankCase& c = GetParam();
    auto unit = Add({SideCode::Union, UnitType::Infantry, 1000, "Unit"}, Centre());
    auto friendNearby = Add({SideCode::Union, UnitType::Infantry, 1000, "Friend"}, Offset(Centre(), 90, 0.1));
    friendNearby->SetHeading(270); // friends never flank, whatever their place and heading
    UnitSpec def{SideCode::Confederate, UnitType::Infantry, 1000, "Enemy"};
    def.heading = c.enemyHeading;
    auto enemy = Add(def, Offset(Centre(), c.enemyBearing, 0.1));
    clsSituation situation(&map);
    situation.PushUnit(friendNearby);
    situation.PushUnit(unit);
    situation.PushUnit(enemy);
    EXPECT_EQ(situation.IsFlanked(*unit) != nullptr, c.flanked) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sectors, Flanking,
    ::testing::Values(FlankCase{"east, facing the unit", 90, 270, true},
                      FlankCase{"east, facing away", 90, 90, false},
                      FlankCase{"north, facing the unit", 360, 180, false},
                      FlankCase{"north, facing away", 360, 360, false},
                      FlankCase{"north-east inside the front", 30, 210, false},
                      FlankCase{"north-east outside the front", 60, 240, true},
                      FlankCase{"south, facing the unit", 180, 360, true},
                      FlankCase{"west, facing the unit", 270, 90, true}));

// Only the first enemy in push order that stands off the unit's front is examined. Pushed first,
// the east enemy facing away makes the answer null, even though the west one faces the unit.
// Pushed first, the west one is returned.
TEST_F(ResolveTest, FirstEnemyOffTheFrontDecidesFlanking)
{
    auto unit = Add({SideCode::Union, UnitType::Infantry, 1000, "Unit"}, Centre());
    UnitSpec away{SideCode::Confederate, UnitType::Infantry, 1000, "Away"};
    away.heading = 90; // east of the unit, looking further east
    UnitSpec facing{SideCode::Confederate, UnitType::Infantry, 1000, "Facing"};
    facing.heading = 90; // west of the unit, looking at it
    auto east = Add(away, Offset(Centre(), 90, 0.1));
    auto west = Add(facing, Offset(Centre(), 270, 0.1));

    clsSituation awayFirst(&map);
    awayFirst.PushUnit(unit);
    awayFirst.PushUnit(east);
    awayFirst.PushUnit(west);
    EXPECT_EQ(awayFirst.IsFlanked(*unit), nullptr);

    clsSituation facingFirst(&map);
    facingFirst.PushUnit(unit);
    facingFirst.PushUnit(west);
    facingFirst.PushUnit(east);
    EXPECT_EQ(facingFirst.IsFlanked(*unit), west);
}

// Moving the enemy east of the friend and turning it west makes it a flanker. Two volleys give two
// dispatches, so the report repeats at each volley instead of being sent once.
TEST_F(ResolveTest, FlankedMemberIsReportedAtEveryVolley)
{
    Face(1000, 1000);
    enemy->SetHeading(270);
    // Put the enemy east of the friend, facing it.
    enemy->SetLatitude(Offset(Centre(), 90, 0.1).Latitude);
    enemy->SetLongitude(Offset(Centre(), 90, 0.1).Longitude);
    ASSERT_TRUE(situation->Resolve(1.0));
    ASSERT_TRUE(situation->Resolve(1.0));
    EXPECT_EQ(CountOf(TakeDispatches(), "Sir, Friend is being flanked by Enemy!"), 2);
}

// parent is the id the brigade names as its commander; the headquarters here has id 10.
struct CommandCase {
    const char* what;
    int32_t parent;
    bool commanderDead;
    bool commanded;
    bool dispatch;
};

class Command : public EngineTest, public ::testing::WithParamInterface<CommandCase> {};

// Command needs the parent id to match a living unit on the map. A commander 2 miles away still
// commands. A dead one withholds command and sends a not-in-contact dispatch, while an unknown id
// withholds command silently.
TEST_P(Command, NeedsALivingCommanderOnTheMap)
{
    const CommandCase& c = GetParam();
    UnitSpec hq{SideCode::Union, UnitType::Headquarters, 50, "General"};
    hq.id = 10;
    auto commander = Add(hq, Offset(Centre(), 180, 2.0));
    if (c.commanderDead) {
        commander->MakeDead();
    }
    UnitSpec def{SideCode::Union, UnitType::Infantry, 1000, "Brigade"};
    def.parent = c.parent;
    auto unit = Add(def, Centre());
    clsSituation situation(&map);
    situation.PushUnit(unit);
    EXPECT_EQ(situation.IsCommanded(*unit), c.commanded) << c.what;
    EXPECT_EQ(Contains(TakeDispatches(), "Sir, Brigade is not in contact with General!"),
              c.dispatch)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Chain, Command,
                         ::testing::Values(CommandCase{"living commander", 10, false, true, false},
                                           CommandCase{"dead commander", 10, true, false, true},
                                           CommandCase{"no such commander", 99, false, false, false}));

// SetDead(500) leaves Worn with 500 casualties and half its men present. The side's single
// fraction, applied to 500 men instead of the fresh unit's 1000, yields half the losses, within
// one man for rounding.
TEST_F(ResolveTest, CasualtiesAreAShareOfTheMenStillPresent)
{
    // Two members of one side share its casualty fraction; the one already half gone loses
    // half as many men as the fresh one.
    Face(1000, 1500);
    auto worn = Add({SideCode::Union, UnitType::Infantry, 1000, "Worn"}, Offset(Centre(), 90, 0.05));
    worn->SetDead(500);
    situation->PushUnit(worn);

    ASSERT_TRUE(situation->Resolve(480.0)); // a long lapse, for whole men to count

    const int32_t fresh = friendUnit->Casualties();
    const int32_t halved = worn->Casualties() - 500;
    ASSERT_GT(fresh, 10);
    EXPECT_NEAR(halved, fresh / 2.0, 1.0);
}

// The enemy's ratio is √300 ≈ 17.3, so the friend tires by about 17.3 × 2.4 × 0.005 ≈ 0.208. The
// out-of-ammo dispatch is sent, and the round count stays at 0.
TEST_F(ResolveTest, MemberWithoutAmmunitionCountsAsOneMan)
{
    Face(1200, 300);
    friendUnit->SetInfantryCavalryRounds(0);
    const double fatigueF = friendUnit->Fatigue();
    const double fatigueO = enemy->Fatigue();
    ASSERT_TRUE(situation->Resolve(2.4));
    EXPECT_TRUE(Contains(TakeDispatches(), "Sir, Friend is out of ammo!"));
    EXPECT_EQ(friendUnit->InfantryCavalryRounds(), 0);
    // One man against 300: the enemy's ratio is the square root of 300, and this side's the
    // square root of 1/300.
    EXPECT_NEAR(friendUnit->Fatigue() - fatigueF, std::sqrt(300.0) * 2.4 * 0.005, 1e-12);
    EXPECT_NEAR(enemy->Fatigue() - fatigueO, std::sqrt(1.0 / 300.0) * 2.4 * 0.005, 1e-12);
}

// The cavalry's artillery rounds before the volley, the text expected after its name in the log,
// and the rounds expected after the volley.
struct HorseGunCase {
    const char* what;
    bool cavalryIsFriendSide;
    int32_t rounds;
    const char* logText;
    int32_t roundsAfter;
};

class HorseGuns : public EngineTest, public ::testing::WithParamInterface<HorseGunCase> {};

// Pushed first, cavalry with guns logs support without spending a round, both with 80 rounds and
// with 0. Pushed second, it spends one round, from 80 to 79, and with none it logs that its
// artillery is out of ammo.
TEST_P(HorseGuns, SupportCavalry)
{
    const HorseGunCase& c = GetParam();
    UnitSpec cavalrySpec{SideCode::Union, UnitType::Cavalry, 600, "Troopers"};
    cavalrySpec.guns = 4;
    auto cavalry = Add(cavalrySpec, Centre());
    cavalry->SetArtilleryRounds(c.rounds);
    UnitSpec enemySpec{SideCode::Confederate, UnitType::Infantry, 600, "Foot"};
    enemySpec.heading = 180;
    auto enemy = Add(enemySpec, Offset(Centre(), 360, 0.1));
    clsSituation situation(&map);
    situation.PushUnit(c.cavalryIsFriendSide ? cavalry : enemy);
    situation.PushUnit(c.cavalryIsFriendSide ? enemy : cavalry);

    CapturedLog log;
    ASSERT_TRUE(situation.Resolve(1.0));
    EXPECT_TRUE(Contains(log.Lines(), std::string("Troopers") + c.logText)) << c.what;
    EXPECT_EQ(cavalry->ArtilleryRounds(), c.roundsAfter) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sides, HorseGuns,
    ::testing::Values(
        HorseGunCase{"friend side, no rounds", true, 0, " is supported by cavalry artillery.", 0},
        HorseGunCase{"friend side, rounds", true, 80, " is supported by cavalry artillery.", 80},
        HorseGunCase{"opfor side, rounds", false, 80, " is supported by cavalry artillery.", 79},
        HorseGunCase{"opfor side, no rounds", false, 0, "'s artillery is out of ammo, or decimated.",
                     0}));

// The six factors as a volley weighs them, read back from the casualty fractions: with 1000 men a
// side and a lapse of 2.4 minutes, each side's fraction is 0.0002 times the mean of the other
// side's six factors.
struct FactorCase {
    const char* what;
    int green;
    // prepare edits the specs before the units exist and may add a commander to the field. adjust
    // edits the units after they are added. Either may be null.
    void (*prepare)(Battlefield& field, UnitSpec& friendSpec, UnitSpec& enemySpec);
    void (*adjust)(clsUnitObject& friendUnit, clsUnitObject& enemy);
    double friendSum; // change of each side's six-factor sum from the plain fight
    double enemySum;
};

struct SideMeans {
    double friendSide = 0;
    double enemySide = 0;
};

// Returns the number that follows label on the first log line containing it. If no line matches,
// it records a test failure and yields 0.
double LoggedFraction(const std::vector<std::string>& lines, const std::string& label)
{
    for (const std::string& line : lines) {
        const size_t at = line.find(label);
        if (at != std::string::npos) {
            return std::stod(line.substr(at + label.size()));
        }
    }
    ADD_FAILURE() << "no line " << label;
    return 0;
}

// Two fresh, uncommanded infantry brigades facing each other in the open, both defending.
SideMeans Fight(const FactorCase& c)
{
    // Each call builds its own Battlefield, so the cases share no units, ground or commanders.
    Battlefield field;
    field.Ground().SetTopographicPicture(UniformTerrain(c.green));
    UnitSpec friendSpec{SideCode::Union, UnitType::Infantry, 1000, "Friend", 1};
    UnitSpec enemySpec{SideCode::Confederate, UnitType::Infantry, 1000, "Enemy", 2};
    enemySpec.heading = 180;
    if (c.prepare != nullptr) {
        c.prepare(field, friendSpec, enemySpec);
    }
    auto friendUnit = AddUnit(field, friendSpec, Centre());
    auto enemy = AddUnit(field, enemySpec, Offset(Centre(), 360, 0.1));
    if (c.adjust != nullptr) {
        c.adjust(*friendUnit, *enemy);
    }
    clsSituation situation(&field);
    situation.PushUnit(friendUnit);
    situation.PushUnit(enemy);
    CapturedLog log;
    EXPECT_TRUE(situation.Resolve(2.4)) << c.what;
    const std::vector<std::string> lines = log.Lines();
    SideMeans means;
    // The assignments are crossed: the base line is the friend side's loss, weighted by the
    // enemy's factors, so dividing it by 0.0002 gives the enemy side's mean.
    means.enemySide = LoggedFraction(lines, "Base attrition percent ") / 0.0002;
    means.friendSide = LoggedFraction(lines, "Opfor attrition percent ") / 0.0002;
    return means;
}

// Two identical Union brigades face one enemy. The logged fractions match ExchangeFire fed 2000
// men against 1000 with the plain fight's means. So the men of a side add up, while its factors
// are averaged.
TEST(FactorValues, EachSideWeighsTheMeanOfItsMembersFactors)
{
    // Two brigades alike against one: each side's mean factors are those of any one of its
    // members, so only the men differ from the plain fight.
    const SideMeans plain = Fight({"plain", 0, nullptr, nullptr, 0, 0});
    Battlefield field;
    field.Ground().SetTopographicPicture(UniformTerrain(0));
    UnitSpec enemySpec{SideCode::Confederate, UnitType::Infantry, 1000, "Enemy", 3};
    enemySpec.heading = 180;
    clsSituation situation(&field);
    situation.PushUnit(AddUnit(field, {SideCode::Union, UnitType::Infantry, 1000, "First", 1}, Centre()));
    situation.PushUnit(AddUnit(field, {SideCode::Union, UnitType::Infantry, 1000, "Second", 2},
                               Offset(Centre(), 270, 0.02)));
    situation.PushUnit(AddUnit(field, enemySpec, Offset(Centre(), 360, 0.1)));
    CapturedLog log;
    ASSERT_TRUE(situation.Resolve(2.4));
    const CombatFactors::Volley expected =
        CombatFactors::ExchangeFire(2000, 1000, plain.friendSide, plain.enemySide, 2.4);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NEAR(LoggedFraction(lines, "Base attrition percent "), expected.pF, 1e-12);
    EXPECT_NEAR(LoggedFraction(lines, "Opfor attrition percent "), expected.pO, 1e-12);
}

// A Confederate headquarters with id 9, 2 miles west of the centre; an enemy spec links to it by
// setting parent to 9.
void AddCommander(Battlefield& field, bool dead)
{
    auto commander = AddUnit(field, {SideCode::Confederate, UnitType::Headquarters, 100, "Chief", 9},
                             Offset(Centre(), 270, 2.0));
    if (dead) {
        commander->MakeDead();
    }
}

TEST(FactorValues, EachFactorWeighsAsItShould)
{
    // Strength after the round fired ((0.9 + 0.975 + 0.855 + 0.9) / 4), defending 1.1, open
    // field 1.0, not flanked 1.0, command 0.5 x 0.9, no horse guns 1.0.
    const SideMeans plain = Fight({"plain", 0, nullptr, nullptr, 0, 0});
    // The plain fight's sum is 0.9075 + 1.1 + 1.0 + 1.0 + 0.45 + 1.0 = 5.4575.
    EXPECT_NEAR(plain.friendSide * 6, 5.4575, 1e-9);
    EXPECT_NEAR(plain.enemySide * 6, 5.4575, 1e-9);

    // Each case changes one factor and expects the change in each side's six-factor sum. Attacking
    // (0.9) against the defending 1.1 gives −0.2, holding gives −0.1, and being flanked (0.6
    // against 1.0) gives −0.4. A living commander adds 0.1, while a fallen one leaves the sum
    // unchanged. Cover moves both sides because the whole picture carries one green value.
    const FactorCase cases[] = {
        {"the enemy attacks: 0.9", 0, nullptr,
         [](clsUnitObject&, clsUnitObject& e) { e.SetPosture(PostureCode::Attacking); }, 0, -0.2},
        {"the enemy holds: neutral 1.0", 0, nullptr,
         [](clsUnitObject&, clsUnitObject& e) { e.SetPosture(PostureCode::Hold); }, 0, -0.1},
        {"the enemy is flanked: 0.6", 0, nullptr,
         [](clsUnitObject&, clsUnitObject& e) { e.SetHeading(90); }, 0, -0.4},
        {"the enemy's commander is alive: 1.1 times its rating", 0,
         [](Battlefield& field, UnitSpec&, UnitSpec& e) {
             AddCommander(field, false);
             e.parent = 9;
         },
         nullptr, 0, 0.1},
        {"a fallen commander commands nobody", 0,
         [](Battlefield& field, UnitSpec&, UnitSpec& e) {
             AddCommander(field, true);
             e.parent = 9;
         },
         nullptr, 0, 0},
        {"enemy cavalry with horse guns and rounds: 1.1", 0,
         [](Battlefield&, UnitSpec&, UnitSpec& e) {
             // Enemy horse guns count only with rounds, and one gun with one round is enough.
             e.type = UnitType::Cavalry;
             e.guns = 4;
         },
         nullptr, 0, 0.1},
        {"enemy cavalry whose guns have no rounds: 1.0", 0,
         [](Battlefield&, UnitSpec&, UnitSpec& e) {
             e.type = UnitType::Cavalry;
             e.guns = 4;
         },
         [](clsUnitObject&, clsUnitObject& e) { e.SetArtilleryRounds(0); }, 0, 0},
        {"enemy cavalry with one gun and one round: 1.1", 0,
         [](Battlefield&, UnitSpec&, UnitSpec& e) {
             e.type = UnitType::Cavalry;
             e.guns = 1;
         },
         [](clsUnitObject&, clsUnitObject& e) { e.SetArtilleryRounds(1); }, 0, 0.1},
        {"friend cavalry with one gun: 1.1", 0,
         [](Battlefield&, UnitSpec& f, UnitSpec&) {
             // The friend's guns count even with no rounds, while cavalry without guns counts as
             // 1.0.
             f.type = UnitType::Cavalry;
             f.guns = 1;
         },
         nullptr, 0.1, 0},
        {"friend cavalry without guns: 1.0", 0,
         [](Battlefield&, UnitSpec& f, UnitSpec&) { f.type = UnitType::Cavalry; }, nullptr, 0, 0},
        {"friend cavalry's guns count without rounds: 1.1", 0,
         [](Battlefield&, UnitSpec& f, UnitSpec&) {
             f.type = UnitType::Cavalry;
             f.guns = 4;
         },
         [](clsUnitObject& f, clsUnitObject&) { f.SetArtilleryRounds(0); }, 0.1, 0},
        {"light cover under both: 1.1", 100, nullptr, nullptr, 0.1, 0.1},
        {"heavy cover under both: 1.2", 200, nullptr, nullptr, 0.2, 0.2},
    };
    // Differences of the means are multiplied by 6 to give changes in the six-factor sums.
    for (const FactorCase& c : cases) {
        const SideMeans means = Fight(c);
        EXPECT_NEAR((means.friendSide - plain.friendSide) * 6, c.friendSum, 1e-9) << c.what;
        EXPECT_NEAR((means.enemySide - plain.enemySide) * 6, c.enemySum, 1e-9) << c.what;
    }
}

} // namespace
