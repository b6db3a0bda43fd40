/*
 * Sums each side's men, casualties and guns over the roster and the Confederates' distances from
 * the objective, then judges who is winning and words that judgement for the report. Judge walks
 * the roster and feeds each unit to a Tally, and Tally::Decide settles each side's surviving
 * fraction and picks the Verdict. The text, ball and label functions turn a Verdict into the
 * report's words. Tally keeps only running sums, so units can be added in any order, and Decide,
 * being const, can be called repeatedly without changing them.
 */
#include "battleflow/BattleOutcome.h"

#include "engine/Battlefield.h"
#include "foundation/modGIS.h"
#include "platform/DateTime.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <algorithm>

namespace BattleOutcome {

namespace {

// The unit argument passed to CalculateDistance, so the distance sum and the threshold are in the
// same unit.
constexpr int32_t Miles = 1;

void Accumulate(SideFigures& side, int32_t men, int32_t casualties, int32_t guns)
{
    side.Men += men;
    side.Casualties += casualties;
    side.Artillery += guns;
}

void Settle(SideFigures& side)
{
    // For example, 1000 men with 250 casualties settle to 0.75.
    side.SurvivingFraction = side.Men == 0 ? 0.0
                                           : static_cast<double>(side.Men - side.Casualties) /
                                                 static_cast<double>(side.Men);
}

} // namespace

double DistanceThreshold(int32_t day)
{
    switch (day) {
    case 1:
        return 3.67;
    case 2:
        return 2.98;
    default:
        return 2.57;
    }
}

int32_t SideFigures::ActiveLine() const
{
    // With the fraction from Settle, this is Men minus Casualties. For example, 1000 × 0.75 gives
    // 750.
    return ToInt32(static_cast<double>(Men) * SurvivingFraction);
}

int32_t SideFigures::ArtilleryLine() const
{
    // Guns are scaled by the men's surviving share, not by any count of guns lost. For example, 40
    // guns × 0.75 gives 30.
    return ToInt32(static_cast<double>(Artillery) * SurvivingFraction);
}

void Tally::Add(int32_t side, int32_t men, int32_t casualties, int32_t guns, double latitude,
                double longitude)
{
    // Any other side code adds nothing: no figures, no count and no distance.
    if (side == SideCode::Union) {
        Accumulate(m_union, men, casualties, guns);
    } else if (side == SideCode::Confederate) {
        Accumulate(m_confederate, men, casualties, guns);
        ++m_nConfederateCount;
        // Every Confederate unit is measured from its own position and added to one sum. Only the
        // mean over all of them is judged.
        m_dblConfederateDistanceSum += modGIS::CalculateDistance(
            latitude, longitude, ObjectiveLatitude, ObjectiveLongitude, Miles);
    }
}

Outcome Tally::Decide(int32_t day) const
{
    Outcome outcome;
    outcome.Union = m_union;
    outcome.Confederate = m_confederate;
    Settle(outcome.Union);
    Settle(outcome.Confederate);
    outcome.ConfederateCount = m_nConfederateCount;
    outcome.ConfederateDistanceSum = m_dblConfederateDistanceSum;
    // The max of the count and 1 keeps the divisor from being zero.
    outcome.MeanConfederateDistance =
        m_dblConfederateDistanceSum / static_cast<double>(std::max(m_nConfederateCount, 1));
    outcome.Day = day;
    outcome.Threshold = DistanceThreshold(day);

    const double confederate = outcome.Confederate.SurvivingFraction;
    const double united = outcome.Union.SurvivingFraction;
    // The distance test comes first, so it overrides losses. For example, on day 2 a mean of 2.5
    // is at most 2.98, so the Confederates win even if the Union kept 0.9 of its men against 0.6.
    if (outcome.MeanConfederateDistance <= outcome.Threshold) {
        outcome.Winner = Verdict::ConfederateVictory;
        outcome.ObjectiveThreatened = true;
    } else if (confederate < united) {
        outcome.Winner = Verdict::UnionVictory;
    } else if (confederate > united) {
        outcome.Winner = Verdict::ConfederateVictory;
    } else {
        outcome.Winner = Verdict::Draw;
    }
    return outcome;
}

Outcome Judge(const Battlefield& map, const DateTime& clock)
{
    Tally tally;
    // The last index is read again before each pass, as every roster walk does.
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        // Empty slots of the roster are skipped.
        if (unit) {
            // The unit's GeoEntityID is passed as its side code.
            tally.Add(unit->GeoEntityID(), unit->Men(), unit->Casualties(), unit->ArtilleryPieces(),
                      unit->Latitude(), unit->Longitude());
        }
        // Yields once per roster index, including empty ones.
        YieldToScheduler();
    }
    return tally.Decide(clock.Day());
}

// --- Words ----------------------------------------------------------------------------------------

std::string StatusText(Verdict winner, int32_t day, bool threatened)
{
    // Only a day above 1 takes the plural. For example, day 1 gives "After 1 day" and day 3 gives
    // "After 3 days".
    std::string text = "After " + std::to_string(day) + " day" + (day > 1 ? "s" : "");
    switch (winner) {
    case Verdict::UnionVictory:
        text += " of fighting, the Army of the Potomac is winning the battle.";
        text += std::string(" ") + UnionCommander +
                "'s army is winning a victory of tactics on the battlefield.";
        break;
    case Verdict::ConfederateVictory:
        text += " of fighting, the Army of Northern Virginia is winning the battle.";
        // Only a Confederate victory reads the threatened flag.
        text += std::string(" ") + ConfederateCommander +
                (threatened ? "'s army is threatening Washington, DC causing a panic in the city."
                            : "'s army is winning a victory of tactics on the battlefield.");
        break;
    case Verdict::Draw:
        text += " of fighting, neither side is winning the battle.";
        text += std::string(" ") + ConfederateCommander +
                "'s army must gain a tactical advantage, or destroy the Army of the Potomac.";
        break;
    }
    return text;
}

Ball UnionBall(Verdict winner)
{
    switch (winner) {
    case Verdict::UnionVictory:
        return Ball::Green;
    case Verdict::ConfederateVictory:
        return Ball::Red;
    case Verdict::Draw:
        break;
    }
    // A Draw, or any value outside the three cases, shows yellow.
    return Ball::Yellow;
}

Ball ConfederateBall(Verdict winner)
{
    switch (winner) {
    case Verdict::UnionVictory:
        return Ball::Red;
    case Verdict::ConfederateVictory:
        return Ball::Green;
    case Verdict::Draw:
        break;
    }
    // As for the Union, a Draw and any unlisted value fall through to yellow.
    return Ball::Yellow;
}

std::string UnionLabel(Verdict winner)
{
    switch (winner) {
    case Verdict::UnionVictory:
        return "Union Victory";
    case Verdict::ConfederateVictory:
        return "Union Defeat";
    case Verdict::Draw:
        break;
    }
    // A Draw falls through to the standoff label.
    return "Union Standoff";
}

std::string ConfederateLabel(Verdict winner)
{
    switch (winner) {
    case Verdict::UnionVictory:
        return "Confederate Defeat";
    case Verdict::ConfederateVictory:
        return "Confederate Victory";
    case Verdict::Draw:
        break;
    }
    return "Confederate Standoff";
}

std::vector<std::string> ListRows(const SideFigures& side)
{
    // The rows come in the order active, casualties, artillery.
    return {"Active: " + std::to_string(side.ActiveLine()),
            "Casualties: " + std::to_string(side.CasualtiesLine()),
            "Artillery: " + std::to_string(side.ArtilleryLine())};
}

} // namespace BattleOutcome
