/*
 * Every rule of the scenario compiler lives in these inline functions. Compile joins the SQL files
 * into one BEGIN/COMMIT script and reads portraits.tsv. It then creates an encrypted database at a
 * temporary path, inserts the portraits and runs Validate, and renames the temporary file over the
 * output only when Validate found nothing. Validate works in passes: tables, Portraits,
 * InitialUnits, Appearance, then Orders. Each pass fills sets and maps (portrait names, units by
 * ID, arrival dates, each side's first arrival) that later passes read, so the passes must keep
 * their order. Problems pile up as "where: what" strings instead of stopping at the first.
 */
#pragma once
// The scenario compiler's rules: reads the SQL text of data/scenario/ and the portrait table,
// builds the encrypted game.data from them, and checks the result. A check names the table and
// the row (its rowid, the order of the INSERT statements) of every fault it finds.
//
// Header-only so that the tests check broken rows with exactly the rules the build runs.

#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace scenario {

// The SQL files of the scenario, in the order they are run.
inline const std::vector<std::string>& ScriptFiles()
{
    // ScenarioScript joins these files in this order inside one transaction, so a file can only
    // rely on what the files before it have run.
    static const std::vector<std::string> files = {"schema.sql", "settings.sql", "order_of_battle.sql",
                                                   "appearance.sql", "orders.sql"};
    return files;
}

// Validate looks each name up in sqlite_master and returns straight after this pass if any is
// missing, before the counts and selects that would read it; Portraits is not listed here and is
// reported as "cannot be read" instead.
inline const std::vector<std::string>& ElevenTables()
{
    static const std::vector<std::string> tables = {
        "InitialUnits", "Appearance", "Orders", "MainWindow", "GeneralPreferences", "SavedGames",
        "SavedUnits", "SavedWaypoints", "SavedRetreatPlans", "SavedRetreatPlanWaypoints", "SavedOrders"};
    return tables;
}

// The battlefield's frame, the objective and the first evening's threshold of the status report.
constexpr double kUpperLeftLatitude = 39.85875947854826;
constexpr double kUpperLeftLongitude = -77.27680206298828;
constexpr double kLowerRightLatitude = 39.78532331459258;
constexpr double kLowerRightLongitude = -77.17964172363281;
constexpr double kObjectiveLatitude = 39.79623;
constexpr double kObjectiveLongitude = -77.20012;
// Validate reports a problem unless the Confederates' mean first-evening distance from the
// objective is strictly greater than this.
constexpr double kFirstEveningThreshold = 3.67; // miles
// Orders.Range must lie from 0 up to this value, inclusive.
constexpr double kMaxArtilleryRange = 1.0;      // miles

// The upper-left latitude is the larger one and the lower-right longitude the larger (less
// negative) one, so the frame is upper-left lat ≥ lat ≥ lower-right lat and upper-left lon ≤ lon ≤
// lower-right lon, all inclusive; the objective passes, for example, since 39.7853 ≤ 39.79623 ≤
// 39.8588 and -77.2768 ≤ -77.20012 ≤ -77.1796.
inline bool InsideFrame(double lat, double lon)
{
    return lat <= kUpperLeftLatitude && lat >= kLowerRightLatitude && lon >= kUpperLeftLongitude &&
           lon <= kLowerRightLongitude;
}

// Great-circle distance in statute miles (haversine on a sphere of 6378.135 km), as the status
// report measures it.
inline double DistanceMiles(double lat1, double lon1, double lat2, double lon2)
{
    // Degrees to radians.
    const double k = 3.14159265358979323846 / 180;
    const double dphi = (lat2 - lat1) * k;
    const double dlambda = (lon2 - lon1) * k;
    const double a = std::sin(dphi / 2) * std::sin(dphi / 2) +
                     std::cos(lat1 * k) * std::cos(lat2 * k) * std::sin(dlambda / 2) * std::sin(dlambda / 2);
    // atan2 gives the central angle in radians; times the radius gives kilometres, and 0.621371
    // turns those into miles. For example, two points 0.01° of latitude apart: 0.01 × π/180 =
    // 0.00017453 rad, × 6378.135 = 1.1132 km, × 0.621371 ≈ 0.692 miles.
    return 6378.135 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * 0.621371;
}

// "YYYY-MM-DD HH:MM:SS" on one of the three days, by daylight: the timeline reads rows after
// 07:50:00 up to the evening's last tick, and never a row in the night.
inline bool ValidBattleDate(const std::string& date, std::string& why)
{
    // Only the day digit 1 to 3 and minutes and seconds 00 to 59 are fixed here; any two-digit
    // hour matches, and the hour range is left to the time comparison below.
    static const std::regex form(R"(^1863-07-0([1-3]) ([0-9]{2}):([0-5][0-9]):([0-5][0-9])$)");
    std::smatch m;
    if (!std::regex_match(date, m, form)) {
        why = "date '" + date + "' is not 'YYYY-MM-DD HH:MM:SS' on 1 to 3 July 1863";
        return false;
    }
    // The time starts after the ten characters of the date and one space. Because the fields are
    // zero-padded and fixed-width, string order is time order: "07:59:59" and "20:00:01" are
    // rejected, "20:00:00" is accepted, and an hour such as "25" fails as greater than "20:00:00".
    const std::string time = date.substr(11);
    if (time < "08:00:00" || time > "20:00:00") {
        why = "date '" + date + "' is outside 08:00:00 to 20:00:00 and would never be read";
        return false;
    }
    return true;
}

inline bool ValidPortraitFile(const std::string& file)
{
    // "ABC.BMP" and "ABCDEFGH.BMP" match, but "AB.BMP", "abc.BMP" and "ABC.bmp" do not; Validate
    // lets "UNDEFINED.BMP" through separately, since its nine letters fail this form.
    static const std::regex form(R"(^[A-Z]{3,8}\.BMP$)");
    return std::regex_match(file, form);
}

// Used for every comparison of commander names, so case differences never count; tolower gets the
// byte as unsigned char so bytes above 127 stay in its defined range.
inline std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One line of portraits.tsv, and later one row of the Portraits table.
struct PortraitEntry {
    std::string name;
    std::string file;
};

// Lines "<display name>\t<FILE>.BMP"; the first two name the Union and the Confederate army
// commanders.
inline std::vector<PortraitEntry> ReadPortraits(const std::string& tsv, std::vector<std::string>& problems)
{
    std::vector<PortraitEntry> entries;
    std::istringstream in(tsv);
    std::string line;
    // n counts every line, blank ones too, so messages cite the file's own line numbers.
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Drops the carriage return of files saved with CRLF line ends, which would otherwise end
        // up in the file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const auto tab = line.find('\t');
        // Exactly one tab is allowed. A bad line is reported and skipped, but reading goes on so
        // every bad line is reported at once; the name and file themselves are checked only later,
        // by Validate.
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
            problems.push_back("portraits.tsv line " + std::to_string(n) + ": expected '<name>\\t<FILE>.BMP'");
            continue;
        }
        entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return entries;
}

inline bool ReadTextFile(const QString& path, std::string& text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    text = f.readAll().toStdString();
    return true;
}

// The whole scenario as one script, run in one transaction.
inline bool ScenarioScript(const QString& dir, std::string& script, std::string& error)
{
    // The newline after each file keeps a last statement without a trailing newline from running
    // into the next file's first line. When a file cannot be read, the function returns false with
    // the script only partly built.
    script = "BEGIN;\n";
    for (const std::string& name : ScriptFiles()) {
        std::string text;
        const QString path = QDir(dir).filePath(QString::fromStdString(name));
        if (!ReadTextFile(path, text)) {
            error = "cannot read " + path.toStdString();
            return false;
        }
        script += text + "\n";
    }
    script += "COMMIT;\n";
    return true;
}

inline bool InsertPortraits(Database& db, const std::vector<PortraitEntry>& entries)
{
    // Returning on a failed insert skips Commit, and the caller treats the false result as a
    // problem.
    Database::Transaction t(db);
    for (const PortraitEntry& e : entries)
        if (!db.SQLExecute("INSERT INTO Portraits (CommanderName, PortraitFile) VALUES (?1, ?2)", {e.name, e.file}))
            return false;
    return t.Commit();
}

// One InitialUnits row; side is read from the GeoEntityID column.
struct UnitRow {
    long long rowid;
    int id, side, type, echelon, men, guns, parent;
    double ccc, aggression, speed;
    std::string commander, name;
};

// Checks a built game database; every problem names its table and row (InitialUnits rows by
// their ID, the other tables by rowid, which is the order of their INSERT statements).
inline std::vector<std::string> Validate(Database& db)
{
    std::vector<std::string> problems;
    auto problem = [&](const std::string& where, const std::string& what) { problems.push_back(where + ": " + what); };

    for (const std::string& table : ElevenTables()) {
        auto rs = db.SQLSelect("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1", {table});
        if (!rs || rs->AtEnd())
            problem("game.data", "table " + table + " is missing");
    }
    // The counts and selects below assume every listed table exists.
    if (!problems.empty())
        return problems;
    auto count = [&](const std::string& table) {
        auto rs = db.SQLSelect("SELECT COUNT(*) FROM " + QuoteIdentifier(table));
        // Yields -1 when the count cannot be read, which fails each of the comparisons below.
        return rs && !rs->AtEnd() ? rs->IdxField(0).Int64Value() : -1;
    };
    if (count("GeneralPreferences") != 1)
        problem("GeneralPreferences", "must hold exactly one row");
    if (count("MainWindow") != 0)
        problem("MainWindow", "must be empty as shipped");
    for (const char* t : {"SavedGames", "SavedUnits", "SavedWaypoints", "SavedRetreatPlans", "SavedRetreatPlanWaypoints", "SavedOrders"})
        if (count(t) != 0)
            problem(t, "saved-game tables ship empty");

    // Portraits.
    std::vector<PortraitEntry> portraits;
    std::set<std::string> portraitNames;
    if (auto rs = db.SQLSelect("SELECT rowid, CommanderName, PortraitFile FROM Portraits ORDER BY rowid")) {
        for (; !rs->AtEnd(); rs->MoveNext()) {
            const std::string where = "Portraits row " + std::to_string(rs->IdxField(0).Int64Value());
            PortraitEntry e{rs->IdxField(1).StringValue(), rs->IdxField(2).StringValue()};
            if (e.name.empty())
                problem(where, "empty commander name");
            if (e.file != "UNDEFINED.BMP" && !ValidPortraitFile(e.file))
                problem(where, "portrait file '" + e.file + "' is not 3 to 8 capital letters and .BMP");
            // Lower-case keys make two rows whose names differ only in case count as the same
            // commander listed twice.
            if (!portraitNames.insert(Lower(e.name)).second)
                problem(where, "'" + e.name + "' is listed twice");
            portraits.push_back(e);
        }
    } else {
        problem("Portraits", "cannot be read");
    }

    // Units.
    std::map<int, UnitRow> units;
    // rowid comes first so it is index 0; all other columns are read by name. Compile catches any
    // DatabaseError this raises.
    if (auto rs = db.SQLSelect("SELECT rowid, * FROM InitialUnits ORDER BY rowid")) {
        for (; !rs->AtEnd(); rs->MoveNext()) {
            UnitRow u{rs->IdxField(0).Int64Value(), rs->Field("ID").IntegerValue(), rs->Field("GeoEntityID").IntegerValue(),
                      rs->Field("Type").IntegerValue(), rs->Field("Echelon").IntegerValue(), rs->Field("Men").IntegerValue(),
                      rs->Field("ArtilleryPieces").IntegerValue(), rs->Field("ParentUnitID").IntegerValue(),
                      rs->Field("CCC").DoubleValue(), rs->Field("Aggression").DoubleValue(), rs->Field("Speed").DoubleValue(),
                      rs->Field("CommanderName").StringValue(), rs->Field("Name").StringValue()};
            const std::string where = "InitialUnits (ID " + std::to_string(u.id) + ")";
            // The first row with an ID is kept; later duplicates are skipped entirely, so they are
            // neither checked further nor stored.
            if (units.count(u.id)) {
                problem(where, "ID is used twice");
                continue;
            }
            if (u.side != 1 && u.side != 2)
                problem(where, "GeoEntityID must be 1 or 2");
            if (u.type != 1 && u.type != 2 && u.type != 3 && u.type != 100)
                problem(where, "Type must be 1, 2, 3 or 100");
            if (u.echelon < 1 || u.echelon > 5)
                problem(where, "Echelon must be 1 to 5");
            if (u.men <= 0)
                problem(where, "Men must be above 0");
            // Type 3 must have guns, types 1 and 100 must have none, and type 2 may have any
            // number.
            if (u.type == 3 && u.guns <= 0)
                problem(where, "artillery without guns");
            if ((u.type == 1 || u.type == 100) && u.guns != 0)
                problem(where, "only artillery and cavalry have guns");
            if (u.ccc <= 0 || u.aggression <= 0 || u.speed <= 0)
                problem(where, "CCC, Aggression and Speed must be above 0");
            // The portrait lookup runs only when a commander is given, and it relies on
            // portraitNames filled by the Portraits pass above.
            if (u.commander.empty() || u.name.empty())
                problem(where, "commander and unit name are required");
            else if (!portraitNames.count(Lower(u.commander)))
                problem(where, "commander '" + u.commander + "' has no portrait entry");
            units[u.id] = u;
        }
    }
    // Parents are checked after all units are read, so a row may name a parent inserted after it;
    // -1 marks a unit with no parent.
    for (const auto& [id, u] : units) {
        const std::string where = "InitialUnits (ID " + std::to_string(id) + ")";
        if (u.parent == -1)
            continue;
        if (u.parent == id) {
            problem(where, "is its own parent");
            continue;
        }
        auto p = units.find(u.parent);
        if (p == units.end()) {
            problem(where, "ParentUnitID " + std::to_string(u.parent) + " is no unit");
            continue;
        }
        if (p->second.side != u.side)
            problem(where, "parent belongs to the other side");
        // Walk up the chain: it must reach -1 without coming round.
        std::set<int> seen{id};
        int at = u.parent;
        while (at != -1 && units.count(at)) {
            if (!seen.insert(at).second) {
                problem(where, "the chain of parents loops");
                break;
            }
            at = units[at].parent;
        }
    }
    // The army commanders head the portrait table: Union first, then Confederate.
    for (int side = 1; side <= 2; ++side) {
        std::string army;
        for (const auto& [id, u] : units)
            if (u.side == side && u.echelon == 5 && u.parent == -1)
                army = u.commander;
        const size_t index = static_cast<size_t>(side - 1);
        if (army.empty())
            problem("InitialUnits", std::string(side == 1 ? "the Union" : "the Confederate") + " army headquarters is missing");
        else if (portraits.size() <= index || Lower(portraits[index].name) != Lower(army))
            problem("Portraits row " + std::to_string(side), "must name the " + std::string(side == 1 ? "Union" : "Confederate") + " army commander, " + army);
    }

    // Arrivals.
    std::map<int, std::string> arrival;      // unit ID -> date
    // Indexed by side, 1 or 2; index 0 stays unused.
    std::string firstArrival[3];             // by side
    double confederateSum = 0;
    int confederateCount = 0;
    if (auto rs = db.SQLSelect("SELECT rowid, * FROM Appearance ORDER BY rowid")) {
        for (; !rs->AtEnd(); rs->MoveNext()) {
            const int id = rs->Field("ID").IntegerValue();
            const std::string date = rs->Field("Date").StringValue();
            const double lat = rs->Field("Latitude").DoubleValue(), lon = rs->Field("Longitude").DoubleValue();
            const int heading = rs->Field("Heading").IntegerValue();
            const std::string where = "Appearance row " + std::to_string(rs->IdxField(0).Int64Value()) + " (ID " + std::to_string(id) + ")";
            std::string why;
            // Date, position and heading are checked before the unit lookup, so rows with an
            // unknown ID are still checked for these.
            if (!ValidBattleDate(date, why))
                problem(where, why);
            if (!InsideFrame(lat, lon))
                problem(where, "position is outside the map");
            if (heading < 0 || heading > 360)
                problem(where, "heading must be 0 to 360");
            auto u = units.find(id);
            if (u == units.end()) {
                problem(where, "no InitialUnits row has this ID");
                continue;
            }
            // Only the first arrival of a unit is kept; later rows for it are reported and
            // ignored.
            if (arrival.count(id)) {
                problem(where, "the unit arrives twice");
                continue;
            }
            arrival[id] = date;
            const int side = u->second.side;
            // Zero-padded dates compare as strings in time order, so the smallest string is the
            // earliest arrival.
            if (side == 1 || side == 2)
                if (firstArrival[side].empty() || date < firstArrival[side])
                    firstArrival[side] = date;
            // Only Confederate rows no later than the first day's 20:00:00 enter the mean.
            if (side == 2 && date <= "1863-07-01 20:00:00") {
                confederateSum += DistanceMiles(lat, lon, kObjectiveLatitude, kObjectiveLongitude);
                ++confederateCount;
            }
        }
    }
    for (const auto& [id, u] : units)
        if (!arrival.count(id))
            problem("InitialUnits (ID " + std::to_string(id) + ")", "the unit never arrives");
    // Balance: the Confederates must not be judged winning on the first evening before they fight.
    const double mean = confederateSum / std::max(1, confederateCount);
    if (mean <= kFirstEveningThreshold) {
        // 160 bytes is enough for the fixed text plus two numbers printed with two decimals.
        char text[160];
        std::snprintf(text, sizeof text, "the Confederates' mean distance from the objective on the first evening is %.2f miles, not beyond %.2f", mean, kFirstEveningThreshold);
        problem("Appearance", text);
    }

    // Orders.
    if (auto rs = db.SQLSelect("SELECT rowid, * FROM Orders ORDER BY rowid")) {
        for (; !rs->AtEnd(); rs->MoveNext()) {
            const int id = rs->Field("ID").IntegerValue();
            const std::string date = rs->Field("Date").StringValue();
            const std::string where = "Orders row " + std::to_string(rs->IdxField(0).Int64Value()) + " (ID " + std::to_string(id) + ", " + date + ")";
            std::string why;
            if (!ValidBattleDate(date, why))
                problem(where, why);
            const std::string echelon = rs->Field("Echelon").StringValue();
            if (echelon != "B" && echelon != "D" && echelon != "C")
                problem(where, "Echelon must be B, D or C");
            if (rs->Field("CommanderName").StringValue().empty())
                problem(where, "the commander giving the order is missing");
            const int heading = rs->Field("Heading").IntegerValue();
            // -1 is allowed beside the 0 to 360 range.
            if (heading < -1 || heading > 360)
                problem(where, "heading must be -1 or 0 to 360");
            const double range = rs->Field("Range").DoubleValue();
            if (range < 0 || range > kMaxArtilleryRange)
                problem(where, "range must be 0 to 1 mile");
            const int engage = rs->Field("Engage").IntegerValue(), retreat = rs->Field("Retreat").IntegerValue();
            if ((engage != 0 && engage != 1) || (retreat != 0 && retreat != 1))
                problem(where, "Engage and Retreat must be 0 or 1");
            // Move points: in use up to the last with a latitude other than -1.
            int last = -1;
            double pts[4][2];
            for (int i = 0; i < 4; ++i) {
                const std::string n = "Move" + std::to_string(i + 1);
                pts[i][0] = rs->Field(n + "Latitude").DoubleValue();
                pts[i][1] = rs->Field(n + "Longitude").DoubleValue();
                if (pts[i][0] != -1)
                    last = i;
            }
            for (int i = 0; i <= last; ++i)
                if (!InsideFrame(pts[i][0], pts[i][1]))
                    problem(where, "move point " + std::to_string(i + 1) + " is outside the map");
            // An unknown unit ends the row's checks after the field checks above, since the checks
            // below need the unit.
            auto u = units.find(id);
            if (u == units.end()) {
                problem(where, "no unit has this ID");
                continue;
            }
            auto a = arrival.find(id);
            // Not-yet-arrived is judged only for units that have an arrival row.
            if (a != arrival.end() && date < a->second)
                problem(where, "the unit has not arrived yet (" + a->second + ")");
            const bool artillery = u->second.type == 3;
            // Fire support means artillery with echelon B and no move points; every other order
            // must have at least one point.
            const bool fireSupport = artillery && echelon == "B" && last < 0;
            if (!fireSupport && last < 0)
                problem(where, "a move order needs a first move point");
            // Guns that open fire (at once, or at the end of their march) need an enemy on the map.
            if (artillery && engage == 1 && (fireSupport || echelon == "B")) {
                const int enemy = u->second.side == 1 ? 2 : 1;
                if (firstArrival[enemy].empty() || date < firstArrival[enemy])
                    problem(where, "fire support before any enemy is on the map");
                if (range <= 0)
                    problem(where, "fire support needs a range above 0");
                if (heading <= 0)
                    problem(where, "fire support needs a heading");
            }
        }
    }
    return problems;
}

// Builds game.data at outPath from the scenario folder (replacing any earlier file) and checks
// it; on any problem the file is not left behind. A table that lacks a column the checks read,
// or a file that cannot be read back, is a problem too.
inline bool Compile(const QString& dir, const QString& outPath, const std::string& key, std::vector<std::string>& problems)
{
    std::string script, error, tsv;
    if (!ScenarioScript(dir, script, error)) {
        problems.push_back(error);
        return false;
    }
    if (!ReadTextFile(QDir(dir).filePath(QStringLiteral("portraits.tsv")), tsv)) {
        problems.push_back("cannot read portraits.tsv");
        return false;
    }
    const std::vector<PortraitEntry> portraits = ReadPortraits(tsv, problems);
    if (!problems.empty())
        return false;
    // Building at a side path keeps an earlier output in place until the new file has passed every
    // check.
    const QString tmp = outPath + QStringLiteral(".tmp");
    // Clearing any stale temporary file first makes CreateEncrypted start from nothing.
    QFile::remove(tmp);
    if (!Database::CreateEncrypted(tmp, key, script, &error)) {
        problems.push_back("SQL: " + error);
        return false;
    }
    {
        // The scope closes the connection before the temporary file is removed or renamed.
        Database db;
        if (!db.Connect(tmp, key) || !InsertPortraits(db, portraits)) {
            problems.push_back("cannot fill the portrait table: " + db.ErrorMessage());
        } else {
            try {
                // Assigning replaces the list; it is empty here, because earlier problems returned
                // before this point.
                problems = Validate(db);
            } catch (const DatabaseError& error) {
                problems = {std::string("game.data cannot be checked: ") + error.what()};
            }
        }
        db.Close();
    }
    if (!problems.empty()) {
        QFile::remove(tmp);
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old output must be removed first.
    QFile::remove(outPath);
    if (!QFile::rename(tmp, outPath)) {
        problems.push_back("cannot write " + outPath.toStdString());
        return false;
    }
    return true;
}

} // namespace scenario
