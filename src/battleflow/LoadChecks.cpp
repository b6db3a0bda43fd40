#include "battleflow/LoadChecks.h"

#include "engine/Battlefield.h"
#include "foundation/modDatabase.h"
#include "foundation/modDate.h"
#include "foundation/modGIS.h"
#include "platform/Database.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <variant>

namespace loadcheck {

namespace {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr double kLeastInt32 = std::numeric_limits<int32_t>::min();
constexpr double kMostInt32 = std::numeric_limits<int32_t>::max();
// An order's move point with this latitude is no point.
constexpr double kUnusedMove = -1;

std::string Shown(double value) { return QString::number(value, 'g', 10).toStdString(); }

std::string Named(const char* column) { return std::string(column); }

void InRange(const char* column, double number, double least, double most)
{
    if (number < least) {
        throw RowProblem(Named(column) + " is " + Shown(number) + "; it must be " + Shown(least) +
                         " or more");
    }
    if (number > most) {
        throw RowProblem(Named(column) + " is " + Shown(number) + "; it must be " + Shown(most) +
                         " or less");
    }
}

// The column as a finite number from least to most. Empty, text that is no number, and numbers
// out of range are problems of the row.
double Number(const RecordSet& row, const char* column, double least = -kNoLimit,
              double most = kNoLimit)
{
    const SqlValue& value = row.Field(column).Value();
    double number = 0;
    if (std::holds_alternative<std::monostate>(value)) {
        throw RowProblem(Named(column) + " is empty");
    }
    if (const int64_t* whole = std::get_if<int64_t>(&value)) {
        number = static_cast<double>(*whole);
    } else if (const double* real = std::get_if<double>(&value)) {
        number = *real;
    } else {
        const std::string& text = std::get<std::string>(value);
        bool isNumber = false;
        number = QString::fromStdString(text).trimmed().toDouble(&isNumber);
        if (!isNumber) {
            throw RowProblem(Named(column) + " '" + text + "' is not a number");
        }
    }
    if (!std::isfinite(number)) {
        throw RowProblem(Named(column) + " is not a finite number");
    }
    InRange(column, number, least, most);
    return number;
}

double NotNegative(const RecordSet& row, const char* column) { return Number(row, column, 0); }

// A whole number of 32 bits, from least to most.
int32_t Integer(const RecordSet& row, const char* column, double least = kLeastInt32,
                double most = kMostInt32)
{
    const double number = Number(row, column);
    if (number != std::trunc(number)) {
        throw RowProblem(Named(column) + " is " + Shown(number) + "; it must be a whole number");
    }
    if (number < kLeastInt32 || number > kMostInt32) {
        throw RowProblem(Named(column) + " is " + Shown(number) +
                         ", beyond the numbers the game can hold");
    }
    InRange(column, number, least, most);
    return static_cast<int32_t>(number);
}

// A text column: any text, empty included; only the column must be there.
void Text(const RecordSet& row, const char* column) { row.Field(column); }

bool LatitudeNearTheMap(double latitude)
{
    const double height = MapFrame::UpperLeftLatitude - MapFrame::LowerRightLatitude;
    return latitude >= MapFrame::LowerRightLatitude - height &&
           latitude <= MapFrame::UpperLeftLatitude + height;
}

bool LongitudeNearTheMap(double longitude)
{
    const double width = MapFrame::LowerRightLongitude - MapFrame::UpperLeftLongitude;
    return longitude >= MapFrame::UpperLeftLongitude - width &&
           longitude <= MapFrame::LowerRightLongitude + width;
}

void Place(const RecordSet& row, const char* latitudeColumn, const char* longitudeColumn)
{
    const double latitude = Number(row, latitudeColumn);
    const double longitude = Number(row, longitudeColumn);
    if (!LatitudeNearTheMap(latitude)) {
        throw RowProblem(Named(latitudeColumn) + " " + Shown(latitude) + " is far outside the map");
    }
    if (!LongitudeNearTheMap(longitude)) {
        throw RowProblem(Named(longitudeColumn) + " " + Shown(longitude) +
                         " is far outside the map");
    }
}

// How far from the map's upper-left corner a saved place may lie, in pixels of the map at its
// design size. Units march and aim wherever the pointer and a group's formation take them, well
// beyond the edges; the limit only keeps a place's pixels in 32 bits on a view up to 32 times the
// design size, where the formation's offsets add and take two such pixels.
constexpr double kFarthestDesignPixel = 1 << 24;

// A place a saved game holds: anywhere the game can still show and march to.
void SavedPlace(const RecordSet& row, const char* latitudeColumn, const char* longitudeColumn)
{
    const double latitude = Number(row, latitudeColumn);
    const double longitude = Number(row, longitudeColumn);
    static const MapFrame design =
        MapFrame::ForSize(BattleGround::DesignWidth, BattleGround::DesignHeight);
    if (!(design.LatitudeAsY(latitude) <= kFarthestDesignPixel)) {
        throw RowProblem(Named(latitudeColumn) + " " + Shown(latitude) +
                         " is too far from the map for the game to hold");
    }
    if (!(design.LongitudeAsX(longitude) <= kFarthestDesignPixel)) {
        throw RowProblem(Named(longitudeColumn) + " " + Shown(longitude) +
                         " is too far from the map for the game to hold");
    }
}

// The text of a column for naming a row; "?" when the row does not have it.
std::string Label(const RecordSet& row, const char* column)
{
    try {
        return row.Field(column).StringValue();
    } catch (const DatabaseError&) {
        return "?";
    }
}

// "YYYY-MM-DD": the fields of a date that Integer read.
std::string DateOf(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Reads every index of the table through, as the battle's look-ups by date or unit may go
// through one: a page of it that cannot be read is found now, not half-way through the battle.
void ReadIndexes(Database& database, const std::string& table)
{
    std::vector<std::string> names;
    {
        const std::unique_ptr<RecordSet> indexes = database.SQLSelect(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE",
            {table});
        for (; indexes && !indexes->AtEnd(); indexes->MoveNext()) {
            names.push_back(indexes->IdxField(0).StringValue());
        }
    }
    for (const std::string& name : names) {
        // Counting the rows through the index reads all of its pages. An index that cannot be
        // read this way (one of a part of the rows) gives no rows and is passed over.
        database.SQLSelect("SELECT count(*) FROM " + QuoteIdentifier(table) + " INDEXED BY " +
                           QuoteIdentifier(name));
    }
}

// The rows of a scenario table, in their order, each with its rowid first; its indexes read
// through. A table that cannot be read ends the set-up.
std::unique_ptr<RecordSet> ScenarioRows(Database& database, const std::string& table)
{
    std::unique_ptr<RecordSet> rows = database.SQLSelect(
        "SELECT rowid AS ScenarioRow, * FROM " + QuoteIdentifier(table) + " ORDER BY rowid");
    if (rows) {
        ReadIndexes(database, table);
        return rows;
    }
    const std::string error = database.ErrorMessage();
    const std::unique_ptr<RecordSet> found = database.SQLSelect(
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
        "COLLATE NOCASE",
        {table});
    if (!modDatabase::IsValidRSwRecord(found)) {
        throw ScenarioError("the table " + table + " is missing");
    }
    throw ScenarioError("the table " + table + " cannot be read (" + error + ")");
}

// A unit of InitialUnits as the set-up finds it.
enum class UnitState {
    Sound,   // its row can be used, but no arrival has brought it yet
    LeftOut, // its row was left out of the battle
    Arrives, // an arrival brings it onto the field
};

// Runs the check of a row of the table: a column the table lacks ends the set-up.
template <typename Check>
void CheckColumns(const std::string& table, Check&& check)
{
    try {
        check();
    } catch (const MissingColumnError& missing) {
        throw ScenarioError("the table " + table + " has no column " + missing.Column());
    }
}

} // namespace

bool NearTheMap(double latitude, double longitude)
{
    return LatitudeNearTheMap(latitude) && LongitudeNearTheMap(longitude);
}

double LongestReach()
{
    // The width is measured along the top edge, where a mile spans the most longitude.
    const double width = modGIS::CalculateDistance(
        MapFrame::UpperLeftLatitude, MapFrame::UpperLeftLongitude, MapFrame::UpperLeftLatitude,
        MapFrame::LowerRightLongitude, 1);
    const double height = modGIS::CalculateDistance(
        MapFrame::UpperLeftLatitude, MapFrame::UpperLeftLongitude, MapFrame::LowerRightLatitude,
        MapFrame::UpperLeftLongitude, 1);
    // In whole tenths of a mile, so that the limit reads plainly.
    return std::floor(std::min(width, height) * 10) / 10;
}

DateTime ReadDateText(const RecordSet& row, const char* column)
{
    const FieldValue& field = row.Field(column);
    if (field.IsNull()) {
        throw RowProblem(Named(column) + " is empty");
    }
    const std::string text = field.StringValue();
    const auto digits = [&text](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    bool inForm = text.size() == 19;
    for (size_t i = 0; inForm && i < text.size(); ++i) {
        const char expected = i == 4 || i == 7 ? '-' : (i == 10 ? ' ' : (i == 13 || i == 16 ? ':' : '0'));
        inForm = expected == '0' ? (text[i] >= '0' && text[i] <= '9') : text[i] == expected;
    }
    if (inForm) {
        // Fields out of range carry into the next ones, and then the text comes out differently.
        const DateTime date = DateTime::FromFields(digits(0, 4), digits(5, 2), digits(8, 2),
                                                   digits(11, 2), digits(14, 2), digits(17, 2));
        if (modDate::GameDayTimeAsString(date) == text) {
            return date;
        }
    }
    throw RowProblem(Named(column) + " '" + text +
                     "' is not a date and time of the form YYYY-MM-DD HH:MM:SS");
}

DateTime ReadClock(const RecordSet& row)
{
    const int year = Integer(row, "Year", 1, 9999);
    const int month = Integer(row, "Month", 1, 12);
    const int day = Integer(row, "Day", 1, 31);
    const int hour = Integer(row, "Hour", 0, 23);
    const int minute = Integer(row, "Minute", 0, 59);
    const int second = Integer(row, "Second", 0, 59);
    const DateTime clock = DateTime::FromFields(year, month, day, hour, minute, second);
    if (clock.Day() != day) {
        throw RowProblem("the date " + DateOf(year, month, day) + " does not exist");
    }
    return clock;
}

int32_t ReadInteger(const RecordSet& row, const char* column) { return Integer(row, column); }

void CheckUnitRow(const RecordSet& row)
{
    Integer(row, "ID");
    Integer(row, "GeoEntityID");
    Integer(row, "Type");
    Integer(row, "Echelon");
    NotNegative(row, "CCC");
    NotNegative(row, "Aggression");
    Text(row, "CommanderName");
    Text(row, "Name");
    Integer(row, "Men", 0);
    Integer(row, "ArtilleryPieces", 0);
    Integer(row, "ParentUnitID");
    NotNegative(row, "SensorRange");
    // A unit without pace would march on the spot for ever.
    if (NotNegative(row, "Speed") == 0) {
        throw RowProblem("Speed is 0; it must be above 0");
    }
}

void CheckArrivalRow(const RecordSet& row)
{
    if (QString::fromStdString(row.Field("ID").StringValue()).trimmed().isEmpty()) {
        throw RowProblem("a row without a unit ID");
    }
    Integer(row, "ID");
    // The opening deployment takes the arrivals of the ten minutes before the battle begins;
    // anything dated earlier never comes.
    const DateTime firstLook = modDate::MorningMark(modDate::GameDateOrigin());
    if (ReadDateText(row, "Date") <= firstLook) {
        throw RowProblem("it is dated before the battle; the first arrivals are those after " +
                         modDate::GameDayTimeAsString(firstLook));
    }
    Place(row, "Latitude", "Longitude");
    Integer(row, "Heading");
}

void CheckOrderRow(const RecordSet& row)
{
    ReadDateText(row, "Date");
    Text(row, "Echelon");
    Text(row, "CommanderName");
    Integer(row, "ID");
    // The route runs through the points up to the last one set: none of them may be missing.
    int lastSet = 0;
    for (int i = 1; i <= 4; ++i) {
        const std::string latitude = "Move" + std::to_string(i) + "Latitude";
        const std::string longitude = "Move" + std::to_string(i) + "Longitude";
        // An unused point's longitude is never looked at, but the order reads it all the same.
        Text(row, longitude.c_str());
        if (Number(row, latitude.c_str()) != kUnusedMove) {
            Place(row, latitude.c_str(), longitude.c_str());
            if (lastSet != i - 1) {
                throw RowProblem("Move" + std::to_string(lastSet + 1) +
                                 " is no point, but a later move point is set");
            }
            lastSet = i;
        }
    }
    Integer(row, "Heading");
    Number(row, "Range", 0, LongestReach());
    Integer(row, "Engage");
    Integer(row, "Retreat");
}

void CheckSavedUnitRow(const RecordSet& row)
{
    SavedPlace(row, "Latitude", "Longitude");
    Text(row, "AimpointSet");
    Text(row, "Visible");
    NotNegative(row, "Aggression");
    Number(row, "ArtilleryLoadingSeconds");
    NotNegative(row, "CCC");
    const int32_t men = Integer(row, "Men", 0);
    Integer(row, "Dead", 0, men);
    Number(row, "Fatigue", 0, 1);
    NotNegative(row, "Operability");
    NotNegative(row, "SensorRange");
    NotNegative(row, "Speed");
    NotNegative(row, "SpeedPercentage");
    NotNegative(row, "Supply");
    Number(row, "WaypointTotalTime");
    Number(row, "WeaponRange", 0, LongestReach());
    Integer(row, "ArtilleryPieces", 0);
    Integer(row, "ArtilleryRounds", 0);
    Integer(row, "InfantryCavalryRounds", 0);
    for (const char* code : {"GeoEntityID", "Heading", "ID", "Orders", "ParentUnitID", "Posture",
                             "RetreatCount", "ROE", "ShellType", "Type"}) {
        Integer(row, code);
    }
    // An aim point is a place only once it is set; until then it holds whatever it started as.
    if (row.Field("AimpointSet").BooleanValue()) {
        SavedPlace(row, "AimpointLatitude", "AimpointLongitude");
    } else {
        Number(row, "AimpointLatitude");
        Number(row, "AimpointLongitude");
    }
    Text(row, "CommanderName");
    Text(row, "EchelonName");
    Text(row, "Name");
}

void CheckLegRow(const RecordSet& row)
{
    SavedPlace(row, "OriginLatitude", "OriginLongitude");
    SavedPlace(row, "DestinationLatitude", "DestinationLongitude");
    // A unit covers a leg at its speed times the leg's rating: a leg rated 0 is marched on the
    // spot for ever.
    if (NotNegative(row, "TerrainFactor") == 0) {
        throw RowProblem("TerrainFactor is 0; a leg rated 0 is never marched to its end");
    }
}

void CheckRetreatPlanRow(const RecordSet& row)
{
    Integer(row, "Movement");
    Integer(row, "RetreatReason");
    SavedPlace(row, "RetreatPointLatitude", "RetreatPointLongitude");
}

ScenarioReport CheckScenario(Database& database)
{
    ScenarioReport report;

    // The settings row is read at every set-up; without a row (or a table) the defaults hold.
    {
        const std::unique_ptr<RecordSet> preferences =
            database.SQLSelect("SELECT * FROM GeneralPreferences");
        if (modDatabase::IsValidRSwRecord(preferences)) {
            CheckColumns("GeneralPreferences", [&] {
                Text(*preferences, "promptbeforeexit");
                Text(*preferences, "showsplashscreen");
            });
        }
    }

    // The units, by ID: an arrival takes the first row of its ID, so only that row counts.
    std::map<int64_t, UnitState> units;
    {
        const std::unique_ptr<RecordSet> rows = ScenarioRows(database, "InitialUnits");
        for (; !rows->AtEnd(); rows->MoveNext()) {
            bool sound = true;
            CheckColumns("InitialUnits", [&] {
                try {
                    CheckUnitRow(*rows);
                } catch (const RowProblem& problem) {
                    sound = false;
                    report.leftOut.push_back("InitialUnits, unit " + Label(*rows, "ID") + " (" +
                                             Label(*rows, "Name") + "): " + problem.what());
                }
            });
            try {
                units.emplace(Integer(*rows, "ID"), sound ? UnitState::Sound : UnitState::LeftOut);
            } catch (const RowProblem&) {
                // No arrival can name a unit without a whole-number ID.
            }
        }
    }

    // Units with an arrival row left out: their orders go with it.
    std::set<int64_t> arrivalLeftOut;
    // The arrivals, read whole first: a unit that arrives twice comes only the first time the
    // clock reaches one of its rows (in table order among rows of one date), and the rest are
    // left out, in table order with the other rows.
    {
        struct Arrival {
            std::string row;     // which row, for the player
            std::string problem; // why it is left out; "" while it may place its unit
            int64_t rowid = 0;
            int64_t id = 0;
            bool named = false; // id holds the unit the row names
            std::string date;
        };
        std::vector<Arrival> arrivals;
        const std::unique_ptr<RecordSet> rows = ScenarioRows(database, "Appearance");
        for (; !rows->AtEnd(); rows->MoveNext()) {
            CheckColumns("Appearance", [&] {
                Arrival arrival;
                arrival.rowid = rows->IdxField(0).Int64Value();
                arrival.row = "Appearance, the arrival of unit " + Label(*rows, "ID") +
                              " dated " + Label(*rows, "Date");
                try {
                    arrival.id = Integer(*rows, "ID");
                    arrival.named = true;
                } catch (const RowProblem&) {
                }
                try {
                    CheckArrivalRow(*rows);
                    arrival.date = rows->Field("Date").StringValue();
                } catch (const RowProblem& problem) {
                    arrival.problem = problem.what();
                }
                arrivals.push_back(std::move(arrival));
            });
        }
        // The first arrival of each unit; texts of checked dates sort as the dates do.
        std::map<int64_t, const Arrival*> first;
        for (const Arrival& arrival : arrivals) {
            if (arrival.problem.empty()) {
                const auto [at, added] = first.emplace(arrival.id, &arrival);
                if (!added && arrival.date < at->second->date) {
                    at->second = &arrival;
                }
            }
        }
        for (Arrival& arrival : arrivals) {
            if (!arrival.problem.empty()) {
                report.leftOut.push_back(arrival.row + ": " + arrival.problem);
                report.arrivalRowsLeftOut.insert(arrival.rowid);
                if (arrival.named) {
                    arrivalLeftOut.insert(arrival.id);
                }
                continue;
            }
            const auto unit = units.find(arrival.id);
            if (unit == units.end()) {
                report.leftOut.push_back(arrival.row + ": no unit " + std::to_string(arrival.id) +
                                         " in InitialUnits");
                report.arrivalRowsLeftOut.insert(arrival.rowid);
            } else if (first[arrival.id] != &arrival) {
                report.leftOut.push_back(arrival.row + ": the unit already arrives " +
                                         first[arrival.id]->date);
                report.arrivalRowsLeftOut.insert(arrival.rowid);
            } else if (unit->second == UnitState::Sound) {
                unit->second = UnitState::Arrives;
                ++report.usableArrivals;
            }
            // An arrival of a unit whose own row was left out goes with it.
        }
    }

    {
        const std::unique_ptr<RecordSet> orders = ScenarioRows(database, "Orders");
        for (; !orders->AtEnd(); orders->MoveNext()) {
            CheckColumns("Orders", [&] {
                const std::string row = "Orders, the order to unit " + Label(*orders, "ID") +
                                        " dated " + Label(*orders, "Date");
                try {
                    CheckOrderRow(*orders);
                } catch (const RowProblem& problem) {
                    report.leftOut.push_back(row + ": " + problem.what());
                    return;
                }
                // An order goes only to a unit on the field. One whose unit or arrival was left
                // out goes with them; one for a unit the scenario never brings is told.
                const int64_t id = Integer(*orders, "ID");
                const auto unit = units.find(id);
                if (unit == units.end()) {
                    report.leftOut.push_back(row + ": no unit " + std::to_string(id) +
                                             " in InitialUnits");
                } else if (unit->second == UnitState::Sound && !arrivalLeftOut.count(id)) {
                    report.leftOut.push_back(row + ": unit " + std::to_string(id) +
                                             " never arrives");
                }
            });
        }
    }
    return report;
}

std::string LeftOutMessage(const std::vector<std::string>& leftOut)
{
    if (leftOut.empty()) {
        return {};
    }
    // A long list is cut short: its first rows show what is wrong, the count how much.
    constexpr size_t kShown = 12;
    std::string message = leftOut.size() == 1
                              ? "A row of the scenario cannot be used and is left out of the battle:"
                              : "Rows of the scenario that cannot be used are left out of the battle:";
    for (size_t i = 0; i < leftOut.size() && i < kShown; ++i) {
        message += "\n" + leftOut[i] + ".";
    }
    if (leftOut.size() > kShown) {
        message += "\n... and " + std::to_string(leftOut.size() - kShown) + " more.";
    }
    return message;
}

} // namespace loadcheck
