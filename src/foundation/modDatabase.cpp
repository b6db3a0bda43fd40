#include "foundation/modDatabase.h"

#include "foundation/modLog.h"
#include "platform/Yield.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace modDatabase {

namespace {

std::mutex g_connectionMutex;
std::shared_ptr<Database> g_connection;

std::shared_ptr<Database> RequireDatabase()
{
    auto database = GameDatabase();
    if (!database)
        throw NilObjectError("The game database is not open.");
    return database;
}

std::string Trimmed(const QByteArray& text)
{
    return text.trimmed().toStdString();
}

// The saved-game tables; every saved game has rows in some of them under its SaveID.
const char* const kSavedGameTables[] = {"SavedGames",        "SavedUnits",
                                        "SavedWaypoints",    "SavedRetreatPlans",
                                        "SavedRetreatPlanWaypoints", "SavedOrders"};

// The indexes the restore reads by: a save's units in the order they were written, then each
// unit's legs, retreat plan and order. Rows in an index follow their rowid within equal keys,
// so the reads in rowid order need no sorting. The shipped file has them from the start
// (data/scenario/schema.sql); the layout update adds them to an older file.
const char* const kSavedGameIndexes[] = {
    "CREATE INDEX IF NOT EXISTS SavedUnitsBySave ON SavedUnits (SaveID)",
    "CREATE INDEX IF NOT EXISTS SavedWaypointsBySaveAndUnit ON SavedWaypoints (SaveID, ID)",
    "CREATE INDEX IF NOT EXISTS SavedRetreatPlansBySaveAndUnit ON SavedRetreatPlans (SaveID, ID)",
    ("CREATE INDEX IF NOT EXISTS SavedRetreatPlanWaypointsBySaveAndUnit "
     "ON SavedRetreatPlanWaypoints (SaveID, ID)"),
    "CREATE INDEX IF NOT EXISTS SavedOrdersBySaveAndUnit ON SavedOrders (SaveID, ID)"};

// Adds the missing indexes; a table that is missing, or that refuses its index, is read
// without one.
void AddSavedGameIndexes(Database& database)
{
    for (const char* statement : kSavedGameIndexes)
        database.SQLExecute(statement);
}

} // namespace

std::string DatabaseKey(const QString& folder)
{
    // The key is a setting, never code: the environment first (tools and tests), then the file
    // the build lays beside the executable. It is never written to the log.
    if (const char* fromEnvironment = std::getenv("DUNSMARROW_DB_KEY")) {
        const std::string key = Trimmed(QByteArray(fromEnvironment));
        if (!key.empty())
            return key;
    }
    QFile file(folder + QStringLiteral("/game.key"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Trimmed(file.readLine());
}

// The build's default key, "Dun4b1G", is made the traditional way, from pieces of our own choice:
// "Du" from "Dunsmarrow" (from its first character), "n4" from "Gun4Section" (from its third),
// then the characters of the codes 98, 49 and 71: "b", "1" and "G". The program itself never
// builds a key: it reads the setting (DatabaseKey).
std::string ComposeKey(const std::string& first, size_t firstStart, const std::string& second,
                       size_t secondStart, int code1, int code2, int code3)
{
    std::string key;
    if (firstStart < first.size())
        key += first.substr(firstStart, 2);
    if (secondStart < second.size())
        key += second.substr(secondStart, 2);
    for (const int code : {code1, code2, code3}) {
        if (code > 0 && code < 128)
            key += static_cast<char>(code);
    }
    return key;
}

QString GetDatabaseFolderItem(const QString& folder)
{
    return folder + QStringLiteral("/game.data");
}

bool OpenGameDatabase(const QString& folder)
{
    try {
        const std::string key = DatabaseKey(folder);
        const QString path = GetDatabaseFolderItem(folder);
        auto database = std::make_shared<Database>();
        {
            std::lock_guard lock(g_connectionMutex);
            if (g_connection)
                g_connection->Close();
            g_connection = database;
        }
        if (database->Connect(path, key))
            return true;
        modLog::Log("Error opening database, " + database->ErrorMessage());
        return false;
    } catch (...) {
        return false;
    }
}

void CloseGameDatabase()
{
    std::lock_guard lock(g_connectionMutex);
    if (g_connection)
        g_connection->Close();
}

std::shared_ptr<Database> GameDatabase()
{
    std::lock_guard lock(g_connectionMutex);
    if (g_connection && g_connection->IsConnected())
        return g_connection;
    return nullptr;
}

bool IsValidRSwRecord(const RecordSet* records)
{
    return records && !records->AtEnd();
}

void SaveSize(const WindowGeometry& window)
{
    auto database = RequireDatabase();
    const int32_t left = std::max(window.Left(), 10);
    const int32_t top = std::max(window.Top(), 50);
    auto records = database->SQLSelect("SELECT * FROM MainWindow");
    if (IsValidRSwRecord(records)) {
        records->Edit();
        records->SetField("left", left);
        records->SetField("top", top);
        records->SetField("width", window.Width());
        records->SetField("height", window.Height());
        records->Update();
    } else {
        records.reset();
        DatabaseRecord row;
        row.Column("left", left);
        row.Column("top", top);
        row.Column("width", window.Width());
        row.Column("height", window.Height());
        database->InsertRecord("MainWindow", row);
    }
    database->Commit();
}

void SetSize(WindowGeometry& window)
{
    auto database = RequireDatabase();
    auto records = database->SQLSelect("SELECT * FROM MainWindow");
    if (!IsValidRSwRecord(records))
        return;
    // Read the whole row first, so that a row missing a column changes nothing.
    const int32_t left = std::max(10, records->Field("left").IntegerValue());
    const int32_t top = std::max(50, records->Field("top").IntegerValue());
    const int32_t width = records->Field("width").IntegerValue();
    const int32_t height = records->Field("height").IntegerValue();
    window.SetLeft(left);
    window.SetTop(top);
    window.SetWidth(width);
    window.SetHeight(height);
}

void SavePreferences(int32_t promptBeforeExit, int32_t showSplashScreen)
{
    auto database = RequireDatabase();
    auto records = database->SQLSelect("SELECT * FROM GeneralPreferences");
    if (IsValidRSwRecord(records)) {
        records->Edit();
        records->SetField("promptbeforeexit", promptBeforeExit);
        records->SetField("showsplashscreen", showSplashScreen);
        records->Update();
    } else {
        records.reset();
        DatabaseRecord row;
        row.Column("promptbeforeexit", std::to_string(promptBeforeExit));
        row.Column("showsplashscreen", std::to_string(showSplashScreen));
        database->InsertRecord("GeneralPreferences", row);
    }
    database->Commit();
}

bool ApplyNecessaryUpdates()
{
    try {
        auto database = RequireDatabase();
        // The whole update is one transaction: a crash part-way leaves the old table as it was,
        // so the next start tries again instead of taking a half-made table for current.
        Database::Transaction update(*database);
        if (!update.Active())
            return false;
        const bool oldLayout = database->SQLExecute("ALTER TABLE SavedGames ADD Year integer");
        AddSavedGameIndexes(*database);
        if (!oldLayout) {
            // The table has Year already, or there is none: nothing more to do.
            update.Commit();
            return true;
        }
        std::vector<int32_t> saves;
        {
            auto records = database->SQLSelect("SELECT * FROM SavedGames");
            while (IsValidRSwRecord(records)) {
                saves.push_back(records->Field("SaveID").IntegerValue());
                records->MoveNext();
            }
        } // the cursor is closed before the table is dropped
        for (const int32_t saveID : saves) {
            DeleteGame(saveID);
            YieldToScheduler();
        }
        if (!database->SQLExecute("DROP TABLE SavedGames"))
            return false;
        if (!database->SQLExecute("CREATE TABLE SavedGames (SaveID integer PRIMARY KEY,Year integer, "
                                  "Month integer, Day integer, Hour integer, Minute integer, "
                                  "Second integer, SideToPlay integer)"))
            return false;
        return update.Commit();
    } catch (...) {
        return false;
    }
}

void DeleteGame(int32_t saveID)
{
    auto database = RequireDatabase();
    Database::Transaction deletion(*database);
    // A table that refuses its statement keeps its rows; the others are still cleared.
    for (const char* table : kSavedGameTables) {
        database->SQLExecute("DELETE FROM " + std::string(table) + " WHERE SaveID = ?",
                             {int64_t{saveID}});
    }
    deletion.Commit();
    database->Commit();
}

} // namespace modDatabase
