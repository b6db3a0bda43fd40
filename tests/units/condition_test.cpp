// A unit's strength, casualties, fatigue, supply and morale.
#include "UnitTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace unittest;

// googletest builds a new fixture for each test, so each test gets its own World.
class ConditionTest : public ::testing::Test {
protected:
    World world;
};

// With 1000 men, present is men less casualties and active is present over 1000. A unit is
// decimated at 50 present (5%) or fewer and dead at none.
TEST_F(ConditionTest, DecimationAtFivePercentAndDeath)
{
    struct Case {
        int32_t casualties;
        int32_t present;
        bool decimated;
        bool dead;
    };
    const Case cases[] = {
        {0, 1000, false, false}, {949, 51, false, false}, {950, 50, true, false},
        {999, 1, true, false},   {1000, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.casualties);
        auto unit = world.Loose(SideCode::Union, Inf, kCentre, "Unit");
        unit->SetDead(c.casualties);
        EXPECT_EQ(unit->Present(), c.present);
        EXPECT_DOUBLE_EQ(unit->Active(), c.present / 1000.0);
        EXPECT_EQ(unit->IsDecimated(), c.decimated);
        EXPECT_EQ(unit->IsDead(), c.dead);
    }
}

// Casualties add up, ignore negative amounts and stop at the men; reaching the men kills the unit
// and sets every field a dead unit shows.
TEST_F(ConditionTest, CasualtiesReachingTheMenKillTheUnit)
{
    auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
    unit->SetDead(980);
    // Ignored: the total stays 980.
    unit->SetDead(-5);
    EXPECT_EQ(unit->Casualties(), 980);
    EXPECT_FALSE(unit->IsDead());
    EXPECT_EQ(unit->TimesFallen(), 0);

    const double speedBefore = unit->SpeedPercentage();
    const int32_t ordersBefore = unit->Orders();
    // 980 + 30 would make 1010, but the total stops at 1000.
    unit->SetDead(30);
    EXPECT_EQ(unit->Casualties(), 1000);
    EXPECT_TRUE(unit->IsDead());
    EXPECT_EQ(unit->Posture(), PostureCode::Dead);
    EXPECT_EQ(unit->ROE(), ROECode::NoFire);
    EXPECT_FALSE(unit->IsVisible());
    EXPECT_EQ(unit->TimesFallen(), 1) << "a selection lets go of it";
    EXPECT_EQ(unit->Fatigue(), 1.0);
    EXPECT_EQ(unit->Operability(), 0);
    EXPECT_EQ(unit->Stored().Supply, 0);
    // Death writes the fields directly: the posture's other fields stay.
    EXPECT_EQ(unit->SpeedPercentage(), speedBefore);
    EXPECT_EQ(unit->Orders(), ordersBefore);
    // The ratio of the rounds comes back on the next read, while the setter stores 0.
    EXPECT_EQ(unit->Supply(), 1.0);
    unit->SetSupply(1);
    EXPECT_EQ(unit->Stored().Supply, 0);
    EXPECT_EQ(unit->Morale(), 0);
    EXPECT_EQ(unit->CombatStrength(), 0);
}

// Fractional attrition builds until it makes whole casualties. NaN and infinite amounts add
// nothing, and a huge amount only brings the total up to the men.
TEST_F(ConditionTest, AttritionAccruesWholeCasualties)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> amounts;
        int32_t casualties;
    };
    const Case cases[] = {
        {{10, 10, 10}, 30},
        {{0.4, 0.4, 0.4}, 1},
        {{2.5, 2.5}, 5},
        {{0.6, -0.5, 0.6}, 1}, // a negative amount cancels nothing that comes later
        {{0.5, nan, 0.5}, 1},
        {{3, inf, -inf, 3}, 6},
        {{1e300}, 1000},       // far beyond the men: dead, and no overflow
        {{999.5, 1e300, 0.5}, 1000},
    };
    for (const Case& c : cases) {
        auto unit = world.Loose(SideCode::Union, Inf, kCentre, "Unit");
        // One call per amount, so a fraction left by one call counts toward the next: three times
        // 0.4 makes 1.2, which is one casualty.
        for (double amount : c.amounts) {
            unit->SetAttrition(amount);
        }
        EXPECT_EQ(unit->Casualties(), c.casualties) << ::testing::PrintToString(c.amounts);
    }
}

// A unit added with 0 men is dead from the start: no active share, no guns in action and a combat
// strength of 0, not NaN.
TEST_F(ConditionTest, AUnitWithoutMenIsDeadWithNothingInAction)
{
    auto unit = world.Loose(SideCode::Union, Art, kCentre, "Empty", 0);
    unit->SetArtilleryPieces(12);
    EXPECT_TRUE(unit->IsDead());
    EXPECT_EQ(unit->Active(), 0);
    EXPECT_FALSE(std::isnan(unit->CombatStrength()));
    EXPECT_EQ(unit->CombatStrength(), 0);
    EXPECT_EQ(unit->ArtilleryPieces(), 0);
    EXPECT_TRUE(unit->IsDecimated());
    // Even a zero casualty count sets the Dead posture on a unit with no men.
    unit->SetDead(0);
    EXPECT_EQ(unit->Posture(), PostureCode::Dead);
}

TEST_F(ConditionTest, GunsInActionFollowTheMenPresent)
{
    // 100 men, so 50 casualties leave half of them: 12 x 0.5 = 6 guns in action.
    auto unit = world.Loose(SideCode::Union, Art, kCentre, "Battery", 100);
    unit->SetArtilleryPieces(12);
    unit->SetDead(50);
    EXPECT_EQ(unit->ArtilleryPieces(), 6);
    auto other = world.Loose(SideCode::Union, Art, kCentre, "Battery", 100);
    other->SetArtilleryPieces(12);
    other->SetDead(45); // 12 x 0.55 = 6.6 goes down to 6
    EXPECT_EQ(other->ArtilleryPieces(), 6);
}

// A positive amount adds in full, a negative one recovers at the supply ratio, and the result is
// held between 0 and 1; a dead unit stays at 1.
TEST_F(ConditionTest, FatigueIsClampedAndRecoversAtTheSupplyRatio)
{
    struct Case {
        int32_t rounds; // small-arms rounds of an infantry unit: supply rounds / 40
        double before;
        double amount;
        double after;
    };
    // In the first row, 20 rounds over 40 gives a ratio of 0.5, so -0.01 recovers 0.005. In the
    // last row, a ratio of 2 doubles -0.1 to -0.2.
    const Case cases[] = {
        {20, 0.5, -0.01, 0.5 - 0.01 * 0.5},
        {0, 0.5, -0.01, 0.5},
        {40, 0.9, 0.3, 1.0},
        {40, 0.5, -2, 0.0},
        {40, 0.2, 0.05, 0.25},
        {80, 0.5, -0.1, 0.3}, // supply above 1 is not clamped inside the recovery
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rounds) + " rounds, " + std::to_string(c.amount));
        auto unit = world.Loose(SideCode::Union, Inf, kCentre, "Unit");
        unit->SetFatigue(c.before);
        unit->SetInfantryCavalryRounds(c.rounds);
        unit->SetFatigue(c.amount);
        EXPECT_NEAR(unit->Fatigue(), c.after, 1e-12);
    }
    auto gone = world.Loose(SideCode::Union, Inf, kCentre, "Gone");
    gone->SetDead(1000);
    gone->SetFatigue(-0.5);
    EXPECT_EQ(gone->Fatigue(), 1);
}

// Guns read their supply from artillery rounds and every other kind from small-arms rounds over
// 40. The reading is not capped, but the stored supply is the reading capped at 1.
TEST_F(ConditionTest, SupplyComesFromTheRoundsOfTheUnitsKind)
{
    struct Case {
        int32_t type;
        int32_t artilleryRounds;
        int32_t smallArmsRounds;
        double supply;
    };
    // 40 artillery rounds give a gun 0.5. Cavalry skips its 80 artillery rounds and reads 20
    // small-arms rounds as 0.5, and a gun with only small-arms rounds has 0.
    const Case cases[] = {
        {Art, 40, 40, 0.5}, {Cav, 80, 20, 0.5}, {Inf, 0, 40, 1.0},
        {HQ, 0, 10, 0.25},  {Art, 0, 40, 0.0},  {Inf, 0, 60, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto unit = world.Loose(SideCode::Union, c.type, kCentre, "Unit");
        unit->SetArtilleryRounds(c.artilleryRounds);
        unit->SetInfantryCavalryRounds(c.smallArmsRounds);
        EXPECT_DOUBLE_EQ(unit->Supply(), c.supply);
        // The 0.123 passed here appears in no expectation: the stored value follows the rounds.
        unit->SetSupply(0.123);
        EXPECT_DOUBLE_EQ(unit->Stored().Supply, std::min(c.supply, 1.0));
    }
}

// Fresh morale is (3.8 + CCC) / 5 and strength is (2.8 + morale) / 4. At half strength the
// numerator drops to 3.3 + CCC and the strength is scaled by 0.5. For CCC 0.8: morale 0.92 and
// strength 0.93, then 0.82 and 0.4525.
TEST_F(ConditionTest, MoraleAndCombatStrengthOfAFreshUnit)
{
    for (double ccc : {0.0, 0.8, 1.2}) {
        auto unit = world.Add(SideCode::Union, Inf, kCentre, "Unit");
        unit->SetCCC(ccc);
        const double morale = (3.8 + ccc) / 5;
        EXPECT_NEAR(unit->Morale(), morale, 1e-12) << ccc;
        EXPECT_NEAR(unit->CombatStrength(), (2.8 + morale) / 4, 1e-12) << ccc;
        unit->SetDead(500);
        EXPECT_NEAR(unit->CombatStrength(), (2.8 + (3.3 + ccc) / 5) / 4 * 0.5, 1e-12) << ccc;
    }
}

// Arrival gives the men before the supply and the fatigue: both setters look at the men
// present, so the other order leaves an arriving unit without supply and exhausted.
TEST_F(ConditionTest, MenComeBeforeSupplyAndFatigue)
{
    auto inOrder = world.Loose(SideCode::Union, Inf, kCentre, "In order", 0);
    inOrder->SetMen(1000);
    inOrder->SetSupply(1);
    inOrder->SetFatigue(0.1);
    EXPECT_EQ(inOrder->Stored().Supply, 1.0);
    EXPECT_DOUBLE_EQ(inOrder->Fatigue(), 0.1);

    auto reordered = world.Loose(SideCode::Union, Inf, kCentre, "Reordered", 0);
    reordered->SetSupply(1);
    reordered->SetFatigue(0.1);
    // Given last, the men come too late: the earlier setters saw a dead unit, so supply stays
    // stored at 0 and fatigue at 1.
    reordered->SetMen(1000);
    EXPECT_EQ(reordered->Stored().Supply, 0.0);
    EXPECT_EQ(reordered->Fatigue(), 1.0);
}

} // namespace
