#pragma once
// Who is winning the battle: the judgement of the evening report (and of the Status command).
//
// The Confederates win the day outright when their units stand, on average, close enough to the
// objective on the Washington road: the allowed mean distance shrinks from day to day. Otherwise
// the side that has kept the larger share of its men is winning; equal shares are a standoff.
// Every unit on the roster counts, of either side, whatever its type, dead ones included (a
// fallen Confederate unit is measured from where it lies); units still to arrive do not.
//
// This is plain model code: the status window shows what it computes. The texts of the report
// are here too, so the judgement and its words are tested together.

#include "foundation/BattleMutex.h"

#include <cstdint>
#include <string>
#include <vector>

class Battlefield;
class DateTime;

namespace BattleOutcome {

// The objective the Confederate army drives for, in degrees.
inline constexpr double ObjectiveLatitude = 39.79623;
inline constexpr double ObjectiveLongitude = -77.20012;

// The two army commanders named in the report.
inline constexpr const char* UnionCommander = "Maj. Gen. Josiah Wetherall";
inline constexpr const char* ConfederateCommander = "Gen. Lucius Ashcombe";

// The mean distance from the objective, in miles, at or inside which the Confederates win the
// day: 3.67 on day 1, 2.98 on day 2, 2.57 on day 3 and every later day (any other day too).
double DistanceThreshold(int32_t day);

enum class Verdict { UnionVictory, ConfederateVictory, Draw };
enum class Ball { Green, Red, Yellow };

// One side's figures over the whole roster.
struct SideFigures {
    int64_t Men = 0;        // strength on arrival, summed
    int64_t Casualties = 0; // summed
    int64_t Artillery = 0;  // guns still in action, summed
    // The share of the side's men that are not casualties. A side with no men on the field has
    // kept nothing: its share is 0 (never 0 / 0).
    double SurvivingFraction = 0;

    // The three numbers of the side's list: men still fighting and guns still in action, each
    // scaled by the side's surviving share, and the casualties as counted.
    int32_t ActiveLine() const;
    int64_t CasualtiesLine() const { return Casualties; }
    int32_t ArtilleryLine() const;
};

struct Outcome {
    SideFigures Union;
    SideFigures Confederate;
    int32_t ConfederateCount = 0;
    double ConfederateDistanceSum = 0; // miles
    // Distance sum over the count; 0 with no Confederate unit on the field.
    double MeanConfederateDistance = 0;
    int32_t Day = 0;
    double Threshold = 0;
    Verdict Winner = Verdict::Draw;
    // The Confederates won the day by standing close to the objective (not by losses).
    bool ObjectiveThreatened = false;
};

// Adds up units one at a time and then judges; for the roster walk and for tests.
class Tally {
public:
    // One unit: its side (1 Union, 2 Confederate, anything else is ignored), its men as they
    // arrived, its casualties, its guns in action and its position in degrees.
    void Add(int32_t side, int32_t men, int32_t casualties, int32_t guns, double latitude,
             double longitude);
    // The judgement of the day given (the day of the month of the game clock).
    Outcome Decide(int32_t day) const;

private:
    SideFigures m_union;
    SideFigures m_confederate;
    int32_t m_nConfederateCount = 0;
    double m_dblConfederateDistanceSum = 0;
};

// The judgement over the battlefield's roster on the clock's day.
Outcome Judge(const Battlefield& map, const DateTime& clock) REQUIRES(BattleData);

// --- The report's words -------------------------------------------------------------------------

// "After 2 days of fighting, the Army of the Potomac is winning the battle." followed by the
// commander's sentence. threatened chooses the Confederate victory's second sentence (the army
// threatens Washington); the other verdicts ignore it.
std::string StatusText(Verdict winner, int32_t day, bool threatened);
// The ball and label each side shows for a verdict.
Ball UnionBall(Verdict winner);
Ball ConfederateBall(Verdict winner);
std::string UnionLabel(Verdict winner);
std::string ConfederateLabel(Verdict winner);
// "Active: n", "Casualties: n", "Artillery: n".
std::vector<std::string> ListRows(const SideFigures& side);

} // namespace BattleOutcome
