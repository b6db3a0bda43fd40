#pragma once
// What the battle reads from the game database is checked before it is used: the scenario
// (InitialUnits, Appearance, Orders), the general preferences and the saved games. A row is
// used only when it holds values the game can hold: a number where a number belongs, finite and
// in its range, places on or near the map (a saved game's anywhere the game can still show: a
// player's orders and marches take units far beyond the edges), dates that are dates. A table
// or column that is not there is told apart from a row with a bad value. Nothing here writes to
// the database.

#include "platform/DateTime.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class Database;
class RecordSet;

// A value of a row that the game cannot read or hold. The message names the column and what is
// wrong with it ("Men is -5000; it must be 0 or more").
class RowProblem : public std::runtime_error {
public:
    explicit RowProblem(const std::string& what) : std::runtime_error(what) {}
};

// Why no battle can be set up from the game database ("the table InitialUnits has no column
// Men", "the scenario has no units").
class ScenarioError : public std::runtime_error {
public:
    explicit ScenarioError(const std::string& what) : std::runtime_error(what) {}
};

namespace loadcheck {

// On the map, or at most one map's height (width) beyond its top or bottom (side) edges:
// anything farther is no place of this battle.
bool NearTheMap(double latitude, double longitude);
// The farthest an order may send fire or a weapon may reach, in miles: the map's shorter side
// (in whole tenths). From anywhere on the map, a point that far away is still near it.
double LongestReach();

// A date-time text "YYYY-MM-DD HH:MM:SS" naming a real moment.
DateTime ReadDateText(const RecordSet& row, const char* column);
// The clock of a SavedGames row: its Year, Month, Day, Hour, Minute and Second.
DateTime ReadClock(const RecordSet& row);
// A whole number of 32 bits.
int32_t ReadInteger(const RecordSet& row, const char* column);

// Each checks the current row of its table: RowProblem for a value the game cannot hold,
// MissingColumnError for a column the row does not have.
void CheckUnitRow(const RecordSet& row);        // InitialUnits
void CheckArrivalRow(const RecordSet& row);     // Appearance (its unit is looked up apart)
void CheckOrderRow(const RecordSet& row);       // Orders and SavedOrders
void CheckSavedUnitRow(const RecordSet& row);   // SavedUnits
void CheckLegRow(const RecordSet& row);         // SavedWaypoints, SavedRetreatPlanWaypoints
void CheckRetreatPlanRow(const RecordSet& row); // SavedRetreatPlans

// The scenario read through.
struct ScenarioReport {
    // One text per row left out of the battle, in table order: which row and why.
    std::vector<std::string> leftOut;
    // Arrival rows that give a unit.
    int usableArrivals = 0;
    // The Appearance rows among those left out, by rowid: the battle passes over exactly these,
    // so that a unit that arrives twice comes by the row the player was told it comes by.
    std::set<int64_t> arrivalRowsLeftOut;
};

// Reads the general preferences and the three scenario tables through. A scenario table that is
// missing, or a column that a table with rows lacks, throws ScenarioError.
ScenarioReport CheckScenario(Database& database);

// The rows left out, as one message for the player.
std::string LeftOutMessage(const std::vector<std::string>& leftOut);

} // namespace loadcheck
