// Who is winning: the Confederates by standing close to the objective on average, otherwise the
// side that kept the larger share of its men; and the words of the report.
#include "battleflow/BattleOutcome.h"
#include "engine/Battlefield.h"
#include "foundation/modGIS.h"
#include "platform/DateTime.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using BattleOutcome::Verdict;

// Each case lists units by these two side codes; the same values go to Tally::Add in the threshold
// test below.
constexpr int32_t U = SideCode::Union;
constexpr int32_t C = SideCode::Confederate;

// One unit to place on the field. Guns and type have defaults, so most cases give only side, men,
// casualties and distance.
struct UnitSpec {
    int32_t side;
    int32_t men;
    int32_t casualties;
    double milesFromObjective; // due west of it
    int32_t guns = 0;
    int32_t type = UnitType::Infantry;
};

// A roster on a battlefield; units stand due west of the objective at the given distances.
class Roster {
public:
    // Each spec is placed by CalculateEndpoint from the objective on bearing 270 at its distance
    // in miles. Casualties go in through SetDead on top of the full Men count, so a spec of 1000
    // men and 900 casualties shows up in the report as Active 100, Casualties 900.
    explicit Roster(const std::vector<UnitSpec>& units)
    {
        for (const UnitSpec& def : units) {
            const modGIS::PolarCoordinate at = modGIS::CalculateEndpoint(
                {BattleOutcome::ObjectiveLatitude, BattleOutcome::ObjectiveLongitude}, 270,
                def.milesFromObjective);
            auto unit = std::make_shared<clsUnitObject>(&map, def.side, def.type, 2, at.Longitude, at.Latitude);
            unit->SetGeoEntityID(def.side); // the pictures take any other side for Confederate
            unit->SetMen(def.men);
            unit->SetArtilleryPieces(def.guns);
            unit->SetDead(def.casualties);
            map.Roster().PushUnit(unit);
        }
    }

    // The roster is judged under the battle mutex at 20:00 on the given July day; that day is what
    // Outcome::Day carries back and what picks the distance threshold.
    BattleOutcome::Outcome Judge(int day)
    {
        BattleLock lock(map.BattleMutex());
        return BattleOutcome::Judge(map, DateTime::FromFields(1863, 7, day, 20, 0, 0));
    }

    // The constructor body fills this field; the test reads nothing else from it.
    Battlefield map;
};

// The three report lines ListRows must give for one side, in this order.
std::vector<std::string> Rows(int active, int casualties, int artillery)
{
    return {"Active: " + std::to_string(active), "Casualties: " + std::to_string(casualties),
            "Artillery: " + std::to_string(artillery)};
}

// Doubles are compared exactly, so the thresholds must be these literals. Days 4, 31 and even 0
// all keep day 3's 2.57.
TEST(BattleOutcome, DistanceThresholdShrinksOverThreeDaysThenHolds)
{
    const struct {
        int day;
        double miles;
    } cases[] = {{1, 3.67}, {2, 2.98}, {3, 2.57}, {4, 2.57}, {31, 2.57}, {0, 2.57}};
    for (const auto& c : cases) {
        EXPECT_EQ(BattleOutcome::DistanceThreshold(c.day), c.miles) << "day " << c.day;
    }
}

// In every case the verdict comes from one of two rules. A Confederate mean distance within the
// day's threshold wins outright and sets ObjectiveThreatened. Otherwise the kept shares (active
// over men) decide, and equal shares give a Draw. For example, 900/1000 against 800/1000 goes to
// the Union.
TEST(BattleOutcome, JudgesTheRoster)
{
    const struct {
        const char* name;
        std::vector<UnitSpec> units;
        int day;
        Verdict winner;
        bool threatened;
        std::vector<std::string> unionRows;
        std::vector<std::string> confederateRows;
    } cases[] = {
        {"no losses, Confederates far off: a standoff",
         {{U, 1000, 0, 2.0}, {C, 1000, 0, 5.0}}, 1, Verdict::Draw, false, Rows(1000, 0, 0), Rows(1000, 0, 0)},
        {"Confederates within 3.67 miles on day 1 win whatever their losses",
         {{U, 1000, 0, 2.0}, {C, 1000, 900, 3.0}}, 1, Verdict::ConfederateVictory, true, Rows(1000, 0, 0),
         Rows(100, 900, 0)},
        {"3 miles is beyond day 2's 2.98: the shares decide",
         {{U, 1000, 100, 2.0}, {C, 1000, 200, 3.0}}, 2, Verdict::UnionVictory, false, Rows(900, 100, 0),
         Rows(800, 200, 0)},
        {"the Confederates kept the larger share",
         {{U, 1000, 300, 2.0}, {C, 1000, 200, 3.0}}, 2, Verdict::ConfederateVictory, false, Rows(700, 300, 0),
         Rows(800, 200, 0)},
        {"the mean counts, not the nearest unit: 1 and 6 miles average 3.5",
         {{U, 1000, 0, 2.0}, {C, 1000, 0, 1.0}, {C, 1000, 0, 6.0}}, 1, Verdict::ConfederateVictory, true,
         Rows(1000, 0, 0), Rows(2000, 0, 0)},
        {"the same mean on day 2 is too far",
         {{U, 1000, 0, 2.0}, {C, 1000, 0, 1.0}, {C, 1000, 0, 6.0}}, 2, Verdict::Draw, false, Rows(1000, 0, 0),
         Rows(2000, 0, 0)},
        {"day 4 keeps 2.57: 2.6 miles is too far",
         {{U, 1000, 0, 2.0}, {C, 1000, 0, 2.6}}, 4, Verdict::Draw, false, Rows(1000, 0, 0), Rows(1000, 0, 0)},
        {"day 4 keeps 2.57: 2.5 miles threatens",
         {{U, 1000, 0, 2.0}, {C, 1000, 0, 2.5}}, 4, Verdict::ConfederateVictory, true, Rows(1000, 0, 0),
         Rows(1000, 0, 0)},
        {"a destroyed unit still counts: half the Union is gone",
         {{U, 1000, 1000, 2.0}, {U, 1000, 0, 2.0}, {C, 1000, 0, 5.0}}, 1, Verdict::ConfederateVictory, false,
         Rows(1000, 1000, 0), Rows(1000, 0, 0)},
        {"a destroyed Confederate unit is measured from where it lies",
         {{U, 1000, 0, 2.0}, {C, 1000, 1000, 1.0}, {C, 1000, 0, 5.0}}, 1, Verdict::ConfederateVictory, true,
         Rows(1000, 0, 0), Rows(1000, 1000, 0)},
        {"guns: 8 at full strength, half the men lost, scaled by the side's share again",
         {{U, 100, 50, 2.0, 8, UnitType::Artillery}, {C, 100, 0, 5.0}}, 1, Verdict::ConfederateVictory, false,
         Rows(50, 50, 2), Rows(100, 0, 0)},
        {"headquarters count like any unit",
         {{U, 10, 0, 2.0, 0, UnitType::Headquarters}, {C, 10, 5, 5.0, 0, UnitType::Headquarters}}, 1,
         Verdict::UnionVictory, false, Rows(10, 0, 0), Rows(5, 5, 0)},
        {"units of no side change nothing",
         {{U, 1000, 0, 2.0}, {C, 1000, 0, 5.0}, {0, 5000, 4000, 0.1}, {3, 5000, 4000, 0.1}}, 1, Verdict::Draw,
         false, Rows(1000, 0, 0), Rows(1000, 0, 0)},
        {"no Confederate on the field: a mean of 0 is within the threshold",
         {{U, 1000, 500, 2.0}}, 2, Verdict::ConfederateVictory, true, Rows(500, 500, 0), Rows(0, 0, 0)},
        {"a side with no men has kept no share",
         {{C, 1000, 500, 5.0}}, 1, Verdict::ConfederateVictory, false, Rows(0, 0, 0), Rows(500, 500, 0)},
        {"an empty roster", {}, 1, Verdict::ConfederateVictory, true, Rows(0, 0, 0), Rows(0, 0, 0)},
    };
    // A fresh Roster for each case, so no unit or lock carries over from the case before.
    for (const auto& c : cases) {
        Roster roster(c.units);
        const BattleOutcome::Outcome outcome = roster.Judge(c.day);
        EXPECT_EQ(outcome.Winner, c.winner) << c.name;
        EXPECT_EQ(outcome.ObjectiveThreatened, c.threatened) << c.name;
        EXPECT_EQ(outcome.Day, c.day) << c.name;
        EXPECT_EQ(BattleOutcome::ListRows(outcome.Union), c.unionRows) << c.name;
        EXPECT_EQ(BattleOutcome::ListRows(outcome.Confederate), c.confederateRows) << c.name;
    }
}

// Both sides keep 900 of 1000, so the shares are equal and only the distance can tip the result.
// The point exactly at the threshold threatens, which makes the comparison inclusive. One bit
// further gives a Draw.
TEST(BattleOutcome, AMeanExactlyAtTheThresholdThreatens)
{
    // Points found by search whose distance from the objective is the day's threshold to the
    // last bit; a point a hair further south is just beyond it.
    const struct {
        int day;
        double latitude;
        double longitude;
    } cases[] = {{2, 39.753149003252126, -77.200469999999996},
                 {3, 39.759077934713744, -77.200670000000002}};
    for (const auto& c : cases) {
        // Stepping toward 0.0 lowers this positive latitude by one unit in the last place.
        const double further = std::nextafter(c.latitude, 0.0);
        // This guards the test itself: if the distance no longer lands on the threshold to the
        // bit, the cases below would test nothing.
        ASSERT_EQ(modGIS::CalculateDistance(c.latitude, c.longitude, BattleOutcome::ObjectiveLatitude,
                                            BattleOutcome::ObjectiveLongitude, 1),
                  BattleOutcome::DistanceThreshold(c.day))
            << "the geodesy changed: search the point again";
        for (const double latitude : {c.latitude, further}) {
            BattleOutcome::Tally tally;
            tally.Add(U, 1000, 100, 0, 39.8, -77.2);
            tally.Add(C, 1000, 100, 0, latitude, c.longitude);
            const BattleOutcome::Outcome outcome = tally.Decide(c.day);
            // Only the searched point sits on the threshold; the stepped one is past it.
            const bool at = latitude == c.latitude;
            EXPECT_EQ(outcome.Winner, at ? Verdict::ConfederateVictory : Verdict::Draw) << c.day;
            EXPECT_EQ(outcome.ObjectiveThreatened, at) << c.day;
        }
    }
}

// The Union unit at 9 miles stays out of both the count and the mean. The Confederates at 1 and 3
// miles average 2.0. A placement round trip through CalculateEndpoint and CalculateDistance need
// not return the exact miles, hence the 1e-3 tolerance.
TEST(BattleOutcome, MeanDistanceIsMilesFromTheObjective)
{
    Roster roster({{C, 100, 0, 1.0}, {C, 100, 0, 3.0}, {U, 100, 0, 9.0}});
    const BattleOutcome::Outcome outcome = roster.Judge(1);
    EXPECT_EQ(outcome.ConfederateCount, 2);
    EXPECT_NEAR(outcome.MeanConfederateDistance, 2.0, 1e-3);
    // Day 1's threshold, compared exactly as in the threshold test.
    EXPECT_EQ(outcome.Threshold, 3.67);
}

TEST(BattleOutcome, ReportWords)
{
    // These shared middles keep each expected sentence to its changing parts: the day count, the
    // army and the closing clause.
    const std::string potomac = " of fighting, the Army of the Potomac is winning the battle.";
    const std::string virginia = " of fighting, the Army of Northern Virginia is winning the battle.";
    // Day 1 reads "day" and the other days read "days". The Washington clause appears only in the
    // threatened Confederate case. A Draw names neither army as winning.
    const struct {
        Verdict winner;
        int day;
        bool threatened;
        std::string text;
        BattleOutcome::Ball unionBall, confederateBall;
        const char* unionLabel;
        const char* confederateLabel;
    } cases[] = {
        {Verdict::UnionVictory, 2, false,
         "After 2 days" + potomac + " Maj. Gen. Josiah Wetherall's army is winning a victory of tactics on the battlefield.",
         BattleOutcome::Ball::Green, BattleOutcome::Ball::Red, "Union Victory", "Confederate Defeat"},
        {Verdict::ConfederateVictory, 1, true,
         "After 1 day" + virginia + " Gen. Lucius Ashcombe's army is threatening Washington, DC causing a panic in the city.",
         BattleOutcome::Ball::Red, BattleOutcome::Ball::Green, "Union Defeat", "Confederate Victory"},
        {Verdict::ConfederateVictory, 3, false,
         "After 3 days" + virginia + " Gen. Lucius Ashcombe's army is winning a victory of tactics on the battlefield.",
         BattleOutcome::Ball::Red, BattleOutcome::Ball::Green, "Union Defeat", "Confederate Victory"},
        {Verdict::Draw, 4, false,
         "After 4 days of fighting, neither side is winning the battle. Gen. Lucius Ashcombe's army must gain a "
         "tactical advantage, or destroy the Army of the Potomac.",
         BattleOutcome::Ball::Yellow, BattleOutcome::Ball::Yellow, "Union Standoff", "Confederate Standoff"},
    };
    // Balls and labels depend on the winner alone, while the text also takes the day and the
    // threat.
    for (const auto& c : cases) {
        EXPECT_EQ(BattleOutcome::StatusText(c.winner, c.day, c.threatened), c.text);
        EXPECT_EQ(BattleOutcome::UnionBall(c.winner), c.unionBall) << c.text;
        EXPECT_EQ(BattleOutcome::ConfederateBall(c.winner), c.confederateBall) << c.text;
        EXPECT_EQ(BattleOutcome::UnionLabel(c.winner), c.unionLabel);
        EXPECT_EQ(BattleOutcome::ConfederateLabel(c.winner), c.confederateLabel);
    }
}

} // namespace
