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

// The rows of a scenario table, in their order; a table that cannot be read ends the set-up.
std::unique_ptr<RecordSet> ScenarioRows(Database& database, const std::string& table)
{
    std::unique_ptr<RecordSet> rows =
        database.SQLSelect("SELECT * FROM " + QuoteIdentifier(table) + " ORDER BY rowid");
    if (rows) {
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
    NotNegative(row, "Speed");
}

void CheckArrivalRow(const RecordSet& row)
{
    if (QString::fromStdString(row.Field("ID").StringValue()).trimmed().isEmpty()) {
        throw RowProblem("a row without a unit ID");
    }
    Integer(row, "ID");
    ReadDateText(row, "Date");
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
    std::map<int64_t, bool> unitSound;
    {
        const std::unique_ptr<RecordSet> units = ScenarioRows(database, "InitialUnits");
        for (; !units->AtEnd(); units->MoveNext()) {
            bool sound = true;
            CheckColumns("InitialUnits", [&] {
                try {
                    CheckUnitRow(*units);
                } catch (const RowProblem& problem) {
                    sound = false;
                    report.leftOut.push_back("InitialUnits, unit " + Label(*units, "ID") + " (" +
                                             Label(*units, "Name") + "): " + problem.what());
                }
            });
            try {
                unitSound.emplace(Integer(*units, "ID"), sound);
            } catch (const RowProblem&) {
                // No arrival can name a unit without a whole-number ID.
            }
        }
    }

    {
        const std::unique_ptr<RecordSet> arrivals = ScenarioRows(database, "Appearance");
        for (; !arrivals->AtEnd(); arrivals->MoveNext()) {
            CheckColumns("Appearance", [&] {
                const std::string row = "Appearance, the arrival of unit " +
                                        Label(*arrivals, "ID") + " dated " +
                                        Label(*arrivals, "Date");
                try {
                    CheckArrivalRow(*arrivals);
                } catch (const RowProblem& problem) {
                    report.leftOut.push_back(row + ": " + problem.what());
                    return;
                }
                const auto unit = unitSound.find(Integer(*arrivals, "ID"));
                if (unit == unitSound.end()) {
                    report.leftOut.push_back(row + ": no unit " + Label(*arrivals, "ID") +
                                             " in InitialUnits");
                } else if (unit->second) {
                    ++report.usableArrivals;
                }
                // An arrival of a unit whose own row was left out goes with it.
            });
        }
    }

    {
        const std::unique_ptr<RecordSet> orders = ScenarioRows(database, "Orders");
        for (; !orders->AtEnd(); orders->MoveNext()) {
            CheckColumns("Orders", [&] {
                try {
                    CheckOrderRow(*orders);
                } catch (const RowProblem& problem) {
                    report.leftOut.push_back("Orders, the order to unit " + Label(*orders, "ID") +
                                             " dated " + Label(*orders, "Date") + ": " +
                                             problem.what());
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
