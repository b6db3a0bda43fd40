#include "foundation/modDatabase.h"

#include "foundation/modLog.h"
#include "platform/Yield.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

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
    for (const char* statement : kSavedGameIndexes) {
        if (!database.SQLExecute(statement))
            modLog::Log("Saved-game index not added, " + database.ErrorMessage());
    }
}

// The tables the game reads. Each must be a table of rows: a view in its place would run the
// file's own query inside the game whenever the game reads it.
const char* const kGameTables[] = {"InitialUnits", "Appearance", "Orders", "Portraits",
                                   "MainWindow", "GeneralPreferences"};

bool IsGameTable(const std::string& name)
{
    auto same = [&name](const char* table) { return QString::fromStdString(name).compare(
                                                 QLatin1String(table), Qt::CaseInsensitive) == 0; };
    return std::any_of(std::begin(kGameTables), std::end(kGameTables), same) ||
           std::any_of(std::begin(SavedGameTables), std::end(SavedGameTables), same);
}

// SavedGames as versions before the game year was kept made it.
const char* const kOldSavedGamesColumns[] = {"SaveID", "Month", "Day", "Hour", "Minute",
                                             "Second", "SideToPlay"};

// The cipher writes the file in whole pages of this many bytes.
constexpr qint64 kFilePageSize = 1024;

QString FolderText(const QString& folder)
{
    return QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
}

// "game.data in the folder "…"", the file as the player's messages name it.
std::string DataFileIn(const QString& folder)
{
    return "game.data in the folder \"" + FolderText(folder).toStdString() + "\"";
}

// Whether the bytes read as text: letters, digits, punctuation and line breaks, with no other
// control character. A game file's enciphered pages hold every byte value.
bool LooksLikeText(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte != 0x7f) || byte == '\t' || byte == '\n' || byte == '\r' ||
               byte == '\f';
    });
}

// Why a file that opened but could not be read as the game's database is not one, from what it
// holds: the player can act on "empty" or "cut short" where "damaged" would leave them guessing.
std::string UnreadableContent(const QString& folder, const QString& path)
{
    QFile file(path);
    const qint64 size = file.size();
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(kFilePageSize) : QByteArray();
    const std::string data = DataFileIn(folder);
    if (size == 0)
        return data + " is empty.";
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return data + " is a database of some other program, not Dunsmarrow's game file.";
    if (LooksLikeText(head))
        return data + " holds text, not the game's data.";
    if (size % kFilePageSize != 0)
        return data + " is incomplete: it stops part-way, as a copy that did not finish leaves "
                      "a file.";
    const std::string key = qEnvironmentVariableIsEmpty("DUNSMARROW_DB_KEY")
                                ? std::string("the key in game.key")
                                : std::string("the key set in DUNSMARROW_DB_KEY");
    return data + " cannot be read with " + key + ": either that key is not the one the file "
           "was made with, or the file is damaged.";
}

// Why the open failed, in the player's words.
std::string OpenFailure(const QString& folder, const std::string& key, const Database& database)
{
    const QString path = GetDatabaseFolderItem(folder);
    const QFileInfo file(path);
    if (!file.exists())
        return "game.data is missing from the folder \"" + FolderText(folder).toStdString() +
               "\": it holds the battle and its saved games.";
    if (!file.isFile())
        return DataFileIn(folder) + " is not a file.";
    if (key.empty()) {
        const std::string where = "in the folder \"" + FolderText(folder).toStdString() + "\"";
        return QFileInfo::exists(folder + QStringLiteral("/game.key"))
                   ? "game.key " + where + " holds no key, and game.data cannot be read without it."
                   : "game.key is missing from the folder \"" + FolderText(folder).toStdString() +
                         "\", and game.data cannot be read without the key it holds.";
    }
    if (database.ContentUnreadable())
        return UnreadableContent(folder, path);
    const std::string cause = database.ErrorForPlayer();
    return cause.empty() ? DataFileIn(folder) + " could not be opened." : cause;
}

// A column's default as the file writes it: a plain value (a number, a quoted text, a blob,
// NULL, a bare word, the current date or time) and nothing that SQLite would have to compute.
bool PlainDefault(const std::string& text)
{
    static const QRegularExpression plain(QStringLiteral(
        R"(^\s*(?:[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?|'(?:[^']|'')*'|[xX]'[0-9A-Fa-f]*'|[A-Za-z_][A-Za-z0-9_]*)\s*$)"));
    return plain.match(QString::fromStdString(text)).hasMatch();
}

// Whether the statement has the word outside its quoted texts and names.
bool HasKeyword(const std::string& sql, const char* keyword)
{
    const QString word = QString::fromLatin1(keyword);
    QString bare;
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            if (c == quote)
                quote = 0;
            bare += QLatin1Char(' ');
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            quote = c == '[' ? ']' : c;
            bare += QLatin1Char(' ');
        } else {
            bare += QLatin1Char(c);
        }
    }
    return bare.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word),
                                            QRegularExpression::CaseInsensitiveOption));
}

// What in one of the game's tables would have SQLite compute SQL of the file's own whenever the
// game reads or writes its rows: SQLite reads a table's definition without asking what it may
// call, and then runs its defaults, checks and indexed expressions on every insert.
void TableHostileContent(Database& database, const std::string& table, const std::string& sql,
                         std::vector<std::string>& found)
{
    if (HasKeyword(sql, "VIRTUAL")) {
        found.push_back("a virtual table in place of the table " + table);
        return;
    }
    if (HasKeyword(sql, "CHECK"))
        found.push_back("a check computed by SQL on the table " + table);
    auto columns = database.SQLSelect("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    for (; IsValidRSwRecord(columns); columns->MoveNext()) {
        const FieldValue& value = columns->Field("dflt_value");
        if (!value.IsNull() && !PlainDefault(value.StringValue()))
            found.push_back("a default computed by SQL for the column " +
                            columns->Field("name").StringValue() + " of the table " + table);
    }
    std::vector<std::string> indexes;
    auto list = database.SQLSelect("PRAGMA index_list(" + QuoteIdentifier(table) + ")");
    for (; IsValidRSwRecord(list); list->MoveNext()) {
        if (list->Field("partial").BooleanValue())
            found.push_back("an index of the table " + table + " limited by SQL");
        indexes.push_back(list->Field("name").StringValue());
    }
    for (const std::string& index : indexes) {
        auto parts = database.SQLSelect("PRAGMA index_xinfo(" + QuoteIdentifier(index) + ")");
        for (; IsValidRSwRecord(parts); parts->MoveNext()) {
            if (parts->Field("cid").IntegerValue() == -2) {
                found.push_back("an index of the table " + table + " on an expression");
                break;
            }
        }
    }
}

// What in the file would run SQL of its own inside the game: any trigger, a view or virtual
// table in place of one of the game's tables, and a game table whose definition computes SQL
// (a default, a check, an index on an expression). Empty when there is none; throws ReadError
// when the file's list of its tables cannot be read.
std::string HostileContent(Database& database)
{
    std::vector<std::string> found;
    std::vector<std::pair<std::string, std::string>> gameTables; // name, definition
    auto rows = database.SQLSelect(
        "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'table') "
        "ORDER BY rowid");
    for (; IsValidRSwRecord(rows); rows->MoveNext()) {
        const std::string type = rows->Field("type").StringValue();
        const std::string name = rows->Field("name").StringValue();
        if (type == "trigger")
            found.push_back("the trigger \"" + name + "\"");
        else if (IsGameTable(name) && type == "view")
            found.push_back("a view in place of the table " + name);
        else if (IsGameTable(name))
            gameTables.emplace_back(name, rows->Field("sql").StringValue());
    }
    if (!rows && database.Error())
        found.push_back("a list of its tables that cannot be read");
    rows.reset();
    for (const auto& [table, sql] : gameTables)
        TableHostileContent(database, table, sql, found);
    std::string text;
    for (size_t i = 0; i < found.size(); ++i)
        text += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + found[i];
    return text;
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

bool OpenGameDatabase(const QString& folder, std::string* forPlayer)
{
    std::string cause;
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
        if (database->Connect(path, key)) {
            // The file travels with saves between players: one made to run SQL of its own
            // inside the game is not used at all.
            try {
                cause = HostileContent(*database);
                if (!cause.empty()) {
                    modLog::Log("Refused the game database, it holds " + cause);
                    cause = DataFileIn(folder) + " holds " + cause +
                            ", which Dunsmarrow's game file never holds: such a file may have "
                            "been made to harm your computer, so the game does not open it.";
                }
            } catch (const ReadError& error) {
                modLog::Log(std::string("Error opening database, ") + error.what());
                cause = error.ForPlayer();
            }
            if (cause.empty())
                return true;
            database->Close();
        } else {
            modLog::Log("Error opening database, " + database->ErrorMessage());
            cause = OpenFailure(folder, key, *database);
        }
    } catch (const std::exception& error) {
        modLog::Log(std::string("Error opening database, ") + error.what());
        cause = DataFileIn(folder) + " could not be opened.";
    }
    if (forPlayer)
        *forPlayer = cause;
    return false;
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

namespace {

// Writes the first row of a one-row settings table: the row's columns are set to `edits`, or
// `insert` is added as the row when there is none yet. False, logged, with the cause for the
// player, when the row cannot be read or written: nothing is stored then.
bool StoreSettingsRow(Database& database, const std::string& table,
                      const std::vector<std::pair<std::string, SqlValue>>& edits,
                      const DatabaseRecord& insert, std::string* forPlayer)
{
    bool stored = false;
    std::string cause;
    try {
        auto records = database.SQLSelect("SELECT * FROM " + QuoteIdentifier(table));
        if (IsValidRSwRecord(records)) {
            records->Edit();
            for (const auto& [column, value] : edits)
                records->SetField(column, value);
            stored = records->Update();
        } else {
            records.reset();
            stored = database.InsertRecord(table, insert);
        }
        if (stored)
            database.Commit();
        else
            modLog::Log("Settings not stored in " + table + ", " + database.ErrorMessage());
        cause = database.ErrorForPlayer();
    } catch (const ReadError& error) {
        modLog::Log(std::string("Settings not stored, ") + error.what());
        cause = error.ForPlayer();
    } catch (const DatabaseError& error) {
        // A row without a column the game writes.
        modLog::Log("Settings not stored in " + table + ", " + error.what());
        cause = "game.data is not laid out as this version of Dunsmarrow expects (table " +
                table + ").";
    }
    if (forPlayer)
        *forPlayer = stored ? std::string() : cause;
    return stored;
}

} // namespace

bool StoreFirstRow(const std::string& table,
                   const std::vector<std::pair<std::string, SqlValue>>& edits,
                   const DatabaseRecord& insert, std::string* forPlayer)
{
    return StoreSettingsRow(*RequireDatabase(), table, edits, insert, forPlayer);
}

bool SaveSize(const WindowGeometry& window, std::string* forPlayer)
{
    const int32_t left = std::max(window.Left(), 10);
    const int32_t top = std::max(window.Top(), 50);
    DatabaseRecord row;
    row.Column("left", left);
    row.Column("top", top);
    row.Column("width", window.Width());
    row.Column("height", window.Height());
    return StoreFirstRow("MainWindow", row.Columns(), row, forPlayer);
}

void SetSize(WindowGeometry& window)
{
    auto database = RequireDatabase();
    try {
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
    } catch (const ReadError& error) {
        // The window keeps the place and size of its layout.
        modLog::Log(std::string("Window place not read, ") + error.what());
    }
}

bool SavePreferences(int32_t promptBeforeExit, int32_t showSplashScreen, std::string* forPlayer)
{
    DatabaseRecord row;
    row.Column("promptbeforeexit", std::to_string(promptBeforeExit));
    row.Column("showsplashscreen", std::to_string(showSplashScreen));
    return StoreFirstRow("GeneralPreferences",
                         {{"promptbeforeexit", promptBeforeExit}, {"showsplashscreen", showSplashScreen}},
                         row, forPlayer);
}

namespace {

// The columns of the table in their order; none when there is no such table.
std::vector<std::string> TableColumns(Database& database, const std::string& table)
{
    std::vector<std::string> names;
    auto records = database.SQLSelect("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    for (; IsValidRSwRecord(records); records->MoveNext())
        names.push_back(records->Field("name").StringValue());
    return names;
}

bool SameName(const std::string& a, const char* b)
{
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

std::string SavedGamesCount(size_t count)
{
    if (count == 0)
        return "it held none, so none was removed";
    return "the update removed " + std::to_string(count) +
           (count == 1 ? " saved game" : " saved games") + " that this version cannot open";
}

// The update of an old table. False, with the database's error set, when a statement failed;
// ReadError when the saved games cannot be read.
bool ReplaceOldSavedGames(Database& database, size_t& removed)
{
    std::vector<int32_t> saves;
    {
        auto records = database.SQLSelect("SELECT SaveID FROM SavedGames");
        if (!records && database.Error())
            return false;
        for (; IsValidRSwRecord(records); records->MoveNext())
            saves.push_back(records->Field("SaveID").IntegerValue());
    } // the cursor is closed before the table is dropped
    for (const int32_t saveID : saves) {
        if (!DeleteGame(saveID))
            return false;
        YieldToScheduler();
    }
    removed = saves.size();
    return database.SQLExecute("DROP TABLE SavedGames") &&
           database.SQLExecute("CREATE TABLE SavedGames (SaveID integer PRIMARY KEY,Year integer, "
                               "Month integer, Day integer, Hour integer, Minute integer, "
                               "Second integer, SideToPlay integer)");
}

} // namespace

namespace {

enum class Layout { Current, Old, Unknown };

// The layout of SavedGames: current (with Year, or no table at all), the old one exactly, or one
// that no version of the game made.
Layout SavedGamesLayout(Database& database)
{
    const std::vector<std::string> columns = TableColumns(database, "SavedGames");
    if (columns.empty() || std::any_of(columns.begin(), columns.end(),
                                       [](const std::string& name) { return SameName(name, "Year"); }))
        return Layout::Current;
    return std::equal(columns.begin(), columns.end(), std::begin(kOldSavedGamesColumns),
                      std::end(kOldSavedGamesColumns), SameName)
               ? Layout::Old
               : Layout::Unknown;
}

} // namespace

bool ApplyNecessaryUpdates(std::string* forPlayer)
{
    std::string told;
    bool done = false;
    const std::string untouched = " The table of saved games in game.data was left as it is: no "
                                  "saved game was removed.";
    try {
        auto database = RequireDatabase();
        // The layout is read before anything is written: a current file (a read-only one
        // among them) has nothing to update and nothing to tell.
        const Layout layout = SavedGamesLayout(*database);
        if (layout == Layout::Current) {
            // Current already, or no table at all: only the indexes may be missing, and a
            // file that refuses them is read without them.
            AddSavedGameIndexes(*database);
            if (forPlayer)
                forPlayer->clear();
            return true;
        }
        if (layout == Layout::Unknown) {
            // Not a table this game ever made: its rows may be saves all the same, and they
            // are not this update's to delete.
            modLog::Log("Saved games not updated, SavedGames has an unknown layout");
            told = "The table of saved games in game.data is not laid out as any version of "
                   "Dunsmarrow lays it out, so it was left as it is: no saved game was "
                   "removed. Its saved games may not open.";
        } else {
            // The whole update is one transaction: a crash part-way leaves the old table as it
            // was, so the next start tries again instead of taking a half-made table for
            // current.
            Database::Transaction update(*database);
            size_t removed = 0;
            if (update.Active() && SavedGamesLayout(*database) != Layout::Old) {
                // Another copy of the game updated the file in the meantime.
                if (forPlayer)
                    forPlayer->clear();
                return true;
            }
            if (update.Active() && ReplaceOldSavedGames(*database, removed)) {
                AddSavedGameIndexes(*database);
                if (update.Commit()) {
                    done = true;
                    told = "The saved games in game.data were made by an older version of "
                           "Dunsmarrow, and their table has been brought up to date: " +
                           SavedGamesCount(removed) + ".";
                }
            }
            if (!done) {
                modLog::Log("Saved games not updated, " + database->ErrorMessage());
                told = database->ErrorForPlayer() + untouched;
            }
        }
    } catch (const ReadError& error) {
        modLog::Log(std::string("Saved games not updated, ") + error.what());
        told = error.ForPlayer() + untouched;
    } catch (const std::exception& error) {
        modLog::Log(std::string("Saved games not updated, ") + error.what());
    }
    if (forPlayer)
        *forPlayer = told;
    return done;
}

bool DeleteGame(int32_t saveID, std::string* forPlayer)
{
    auto database = RequireDatabase();
    bool deleted = false;
    {
        // All six tables or none: a number whose rows were left in one table would hand them
        // to the next save that took the number.
        Database::Transaction deletion(*database);
        deleted = deletion.Active();
        for (const char* table : SavedGameTables) {
            deleted = deleted && database->SQLExecute("DELETE FROM " + std::string(table) +
                                                          " WHERE SaveID = ?",
                                                      {int64_t{saveID}});
        }
        deleted = deleted && deletion.Commit();
    } // a transaction left uncommitted rolls back, keeping the error
    if (deleted) {
        database->Commit();
    } else {
        modLog::Log("Saved game " + std::to_string(saveID) + " not deleted, " + database->ErrorMessage());
    }
    if (forPlayer)
        *forPlayer = deleted ? std::string() : database->ErrorForPlayer();
    return deleted;
}

} // namespace modDatabase
