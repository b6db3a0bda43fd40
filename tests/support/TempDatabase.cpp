/*
 * Makes a throw-away encrypted database from the statements for the chosen layout followed by the
 * test's own SQL, then opens it in one of two ways: as a separate connection for the test, or as
 * the game's database through modDatabase with its key written to "game.key" beside it. The
 * destructor closes the game database only when OpenAsGameDatabase set m_gameDatabase. DropColumn
 * works on any open Database by copying the table without the column into a temporary table and
 * back.
 */
#include "TempDatabase.h"

#include "foundation/modDatabase.h"
#include "support/test_support.h"

#include <QFile>

#include <QtGlobal>

namespace testsupport {

std::string TempDatabase::Schema(SavedGamesLayout layout)
{
    if (layout == SavedGamesLayout::Shipped) {
        // When the schema file cannot be read the result is an empty string, so CreateEncrypted
        // receives only extraSql.
        QFile schema(SourceDir() + QStringLiteral("/data/scenario/schema.sql"));
        return schema.open(QIODevice::ReadOnly) ? schema.readAll().toStdString() : std::string();
    }
    std::string sql = R"SQL(
CREATE TABLE MainWindow (left integer, top integer, width integer, height integer);
CREATE TABLE GeneralPreferences (promptbeforeexit integer, showsplashscreen integer);
CREATE TABLE SavedUnits (SaveID integer, Latitude real, Longitude real, X integer, Y integer,
  AimpointSet integer, Visible integer, Aggression real, ArtilleryLoadingSeconds real, CCC real,
  Dead integer, Fatigue real, Operability real, SensorRange real, Speed real,
  SpeedPercentage real, Supply real, WaypointTotalTime real, WeaponRange real,
  ArtilleryPieces integer, ArtilleryRounds integer, InfantryCavalryRounds integer,
  GeoEntityID integer, Heading integer, ID integer, Men integer, Orders integer,
  ParentUnitID integer, Posture integer, RetreatCount integer, ROE integer, ShellType integer,
  Type integer, AimpointLatitude real, AimpointLongitude real, CommanderName text,
  EchelonName text, Name text);
CREATE TABLE SavedWaypoints (SaveID integer, ID integer, OriginLatitude real,
  OriginLongitude real, DestinationLatitude real, DestinationLongitude real, TerrainFactor real);
CREATE TABLE SavedRetreatPlanWaypoints (SaveID integer, ID integer, OriginLatitude real,
  OriginLongitude real, DestinationLatitude real, DestinationLongitude real, TerrainFactor real);
CREATE TABLE SavedRetreatPlans (SaveID integer, ID integer, Movement integer,
  RetreatReason integer, RetreatPointLatitude real, RetreatPointLongitude real);
CREATE TABLE SavedOrders (SaveID integer, ID integer, Date text, Echelon text,
  CommanderName text, Move1Latitude real, Move1Longitude real, Move2Latitude real,
  Move2Longitude real, Move3Latitude real, Move3Longitude real, Move4Latitude real,
  Move4Longitude real, Heading integer, Range real, Engage integer, Retreat integer);
)SQL";
    // Missing leaves SavedGames out entirely; Shipped has already returned above and is listed
    // only so that every enumerator is handled.
    switch (layout) {
    case SavedGamesLayout::Current:
        // The two layouts differ only in the Year column, which Old lacks.
        sql += "CREATE TABLE SavedGames (SaveID integer PRIMARY KEY,Year integer, Month integer, "
               "Day integer, Hour integer, Minute integer, Second integer, SideToPlay integer);\n";
        break;
    case SavedGamesLayout::Old:
        sql += "CREATE TABLE SavedGames (SaveID integer PRIMARY KEY, Month integer, Day integer, "
               "Hour integer, Minute integer, Second integer, SideToPlay integer);\n";
        break;
    case SavedGamesLayout::Missing:
    case SavedGamesLayout::Shipped:
        break;
    }
    return sql;
}

TempDatabase::TempDatabase(SavedGamesLayout layout, const std::string& extraSql)
{
    // m_valid stays false and Failure() reports why.
    if (!m_dir.isValid()) {
        m_failure = "no temporary folder";
        return;
    }
    // CreateEncrypted is handed m_failure, which it fills with the reason when it fails.
    m_valid = Database::CreateEncrypted(Path(), Key(), Schema(layout) + extraSql, &m_failure);
}

TempDatabase::~TempDatabase()
{
    if (m_gameDatabase)
        modDatabase::CloseGameDatabase();
}

QString TempDatabase::Folder() const
{
    return m_dir.path();
}

QString TempDatabase::Path() const
{
    return m_dir.filePath(QStringLiteral("game.data"));
}

std::unique_ptr<Database> TempDatabase::Open() const
{
    auto database = std::make_unique<Database>();
    database->Connect(Path(), Key());
    return database;
}

bool TempDatabase::WriteKeyFile() const
{
    // The key goes where the program looks for it, beside the database; the tests' main leaves
    // no key in the environment to outrank it.
    QFile keyFile(m_dir.filePath(QStringLiteral("game.key")));
    // write returns -1 on error, so any count of 0 or more counts as written.
    return keyFile.open(QIODevice::WriteOnly) && keyFile.write(QByteArray::fromStdString(Key())) >= 0;
}

bool TempDatabase::OpenAsGameDatabase()
{
    if (!WriteKeyFile())
        return false;
    // The flag is set before opening, so the destructor calls CloseGameDatabase even when the open
    // fails.
    m_gameDatabase = true;
    return modDatabase::OpenGameDatabase(Folder());
}

bool DropColumn(Database& database, const std::string& table, const std::string& column)
{
    std::string kept;
    {
        auto columns = database.SQLSelect("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
        while (columns && !columns->AtEnd()) {
            const std::string name = columns->Field("name").StringValue();
            if (name != column) {
                // Every column but the dropped one, quoted and joined with ", ": dropping Men from
                // ID, Men, Name keeps the quoted ID, then ", ", then the quoted Name. A column
                // name that matches nothing leaves every column in the list.
                kept += (kept.empty() ? "" : ", ") + QuoteIdentifier(name);
            }
            columns->MoveNext();
        }
    }
    // ORDER BY rowid keeps the rows in their order through both copies; a table made with CREATE
    // TABLE AS SELECT keeps the columns but not their constraints.
    const std::string quoted = QuoteIdentifier(table);
    // Copied out and back rather than renamed: the game's connection runs none of the
    // functions that SQLite renames tables with.
    return database.ExecuteScript("CREATE TEMP TABLE Rebuilt AS SELECT " + kept + " FROM " + quoted +
                                  " ORDER BY rowid; DROP TABLE " + quoted + "; CREATE TABLE " +
                                  quoted + " AS SELECT * FROM temp.Rebuilt ORDER BY rowid; DROP TABLE temp.Rebuilt;");
}

} // namespace testsupport
