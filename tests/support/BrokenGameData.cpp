/*
 * Builds the shared list of ways to break the shipped tables from two kinds of Breakage: a raw SQL
 * script run as it stands, or one column taken out through DropColumn from TempDatabase. Each
 * scenario pairs a name for the test's trace, its breakage, and the message the player should get.
 * The list is a function-local static, built once on the first call and returned by reference, so
 * every caller sees the same entries.
 */
#include "BrokenGameData.h"

#include "TempDatabase.h"

namespace testsupport {

Breakage Sql(const std::string& sql)
{
    // The script is captured by value, so the Breakage stays usable after the caller's string is
    // gone.
    return [sql](Database& database) { return database.ExecuteScript(sql); };
}

Breakage WithoutColumn(const std::string& table, const std::string& column)
{
    // [=] copies both names into the lambda for the same reason.
    return [=](Database& database) { return DropColumn(database, table, column); };
}

const std::vector<UnplayableScenario>& UnplayableScenarios()
{
    // The first entry keeps the GeneralPreferences table but gives it other columns; the last
    // three keep every table yet leave no usable unit (no rows, unreadable dates, negative men),
    // and all three expect the same message.
    static const std::vector<UnplayableScenario> scenarios = {
        {"settings of another layout",
         Sql("DROP TABLE GeneralPreferences; CREATE TABLE GeneralPreferences (colour text);"
             "INSERT INTO GeneralPreferences VALUES ('blue');"),
         "the table GeneralPreferences has no column promptbeforeexit."},
        {"arrivals without IDs", WithoutColumn("Appearance", "ID"), "the table Appearance has no column ID."},
        {"units without men", WithoutColumn("InitialUnits", "Men"), "the table InitialUnits has no column Men."},
        {"orders without a range", WithoutColumn("Orders", "Range"), "the table Orders has no column Range."},
        // No shipped order uses a fourth move point: the column is read all the same.
        {"orders without the last longitude", WithoutColumn("Orders", "Move4Longitude"),
         "the table Orders has no column Move4Longitude."},
        {"no units table", Sql("DROP TABLE InitialUnits;"), "the table InitialUnits is missing."},
        {"no arrivals table", Sql("DROP TABLE Appearance;"), "the table Appearance is missing."},
        {"no orders table", Sql("DROP TABLE Orders;"), "the table Orders is missing."},
        {"no arrivals", Sql("DELETE FROM Appearance;"), "the scenario has no units."},
        {"every date garbage", Sql("UPDATE Appearance SET Date = 'garbage';"), "the scenario has no units."},
        {"every unit without men", Sql("UPDATE InitialUnits SET Men = -5000;"), "the scenario has no units."},
    };
    return scenarios;
}

} // namespace testsupport
