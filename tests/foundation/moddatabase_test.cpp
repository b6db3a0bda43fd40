// The game database module: opening with the key setting, the settings tables, the update of
// the saved-game table's layout and the deletion of a saved game.
#include "foundation/modDatabase.h"
#include "support/DamagedFile.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using testsupport::TempDatabase;
using Layout = TempDatabase::SavedGamesLayout;

namespace {

// Index 0 is the list of saves and 1 to 5 are the unit tables; loops over this array choose their
// range by that split.
const char* const kSavedTables[] = {"SavedGames",        "SavedUnits",
                                    "SavedWaypoints",    "SavedRetreatPlans",
                                    "SavedRetreatPlanWaypoints", "SavedOrders"};

// Rows of saves 1, 2 and 3 in the five unit tables; SavedGames rows are added per layout.
std::string UnitRows()
{
    // Writes one row with ID 7 for each of saves 1 to 3 in each of the five unit tables: fifteen
    // statements in all.
    std::string sql;
    for (int save = 1; save <= 3; ++save) {
        for (int t = 1; t < 6; ++t) {
            sql += "INSERT INTO " + std::string(kSavedTables[t]) + " (SaveID, ID) VALUES (" +
                   std::to_string(save) + ", 7);\n";
        }
    }
    return sql;
}

// Returns the first column of the first row, or -1 when the query fails, as it does when the table
// is absent.
int64_t Count(const std::string& sql)
{
    auto records = modDatabase::GameDatabase()->SQLSelect(sql);
    return records ? records->IdxField(0).Int64Value() : -1;
}

// The table name and save number are spliced into the SQL, so only the fixed names above are
// passed.
int64_t RowsOfSave(const std::string& table, int save)
{
    return Count("SELECT count(*) FROM " + table + " WHERE SaveID = " + std::to_string(save));
}

// Holds the geometry in plain fields so that SaveSize and SetSize can be checked against values
// compared with ==.
struct Window : modDatabase::WindowGeometry {
    int32_t left = 0, top = 0, width = 0, height = 0;
    Window(int32_t l, int32_t t, int32_t w, int32_t h) : left(l), top(t), width(w), height(h) {}
    int32_t Left() const override { return left; }
    int32_t Top() const override { return top; }
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    void SetLeft(int32_t v) override { left = v; }
    void SetTop(int32_t v) override { top = v; }
    void SetWidth(int32_t v) override { width = v; }
    void SetHeight(int32_t v) override { height = v; }
    bool operator==(const Window& o) const
    {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

// Lets gtest print a Window in failure messages and in PrintToString.
std::ostream& operator<<(std::ostream& out, const Window& w)
{
    return out << w.left << "," << w.top << " " << w.width << "x" << w.height;
}

// The MainWindow row as stored, read without SetSize's own clamping.
Window StoredWindow()
{
    // Reads the columns straight from the table, so a test sees what SaveSize wrote; it returns -1
    // in every field when there is no row.
    auto row = modDatabase::GameDatabase()->SQLSelect("SELECT left, top, width, height FROM MainWindow");
    if (!modDatabase::IsValidRSwRecord(row))
        return Window(-1, -1, -1, -1);
    return Window(row->IdxField(0).IntegerValue(), row->IdxField(1).IntegerValue(),
                  row->IdxField(2).IntegerValue(), row->IdxField(3).IntegerValue());
}

// The table's columns in their order.
std::vector<std::string> Columns(const std::string& table)
{
    std::vector<std::string> names;
    auto records = modDatabase::GameDatabase()->SQLSelect("PRAGMA table_info(" + table + ")");
    for (; modDatabase::IsValidRSwRecord(records); records->MoveNext())
        names.push_back(records->Field("name").StringValue());
    return names;
}

bool HasColumn(const std::string& table, const std::string& column)
{
    const std::vector<std::string> names = Columns(table);
    return std::find(names.begin(), names.end(), column) != names.end();
}

// The reads of a restore that would scan a whole table or sort its rows: a save's units, then
// each unit's rows in the four other tables, all in the order they were written.
std::vector<std::string> UnindexedReads(Database& database)
{
    // Each step of a query plan without "USING INDEX", such as a full scan or a temporary sort for
    // ORDER BY, is collected, as is any plan that fails to prepare; an empty result means every
    // read is served by an index.
    std::vector<std::string> reads = {"SELECT * FROM SavedUnits WHERE SaveID = 1 ORDER BY rowid"};
    // Starting at 2 skips SavedGames and SavedUnits, which the read above already covers.
    for (int t = 2; t < 6; ++t) {
        reads.push_back("SELECT * FROM " + std::string(kSavedTables[t]) +
                        " WHERE SaveID = 1 AND ID = 7 ORDER BY rowid");
    }
    std::vector<std::string> slow;
    for (const std::string& read : reads) {
        auto plan = database.SQLSelect("EXPLAIN QUERY PLAN " + read);
        if (!plan)
            slow.push_back(read + ": " + database.ErrorMessage());
        for (; modDatabase::IsValidRSwRecord(plan); plan->MoveNext()) {
            const std::string step = plan->Field("detail").StringValue();
            if (step.find("USING INDEX") == std::string::npos)
                slow.push_back(step);
        }
    }
    return slow;
}

TEST(ModDatabaseOpen, OnlyTheRightKeyOnAnExistingDatabaseOpens)
{
    TempDatabase temp;
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    ASSERT_TRUE(temp.OpenAsGameDatabase());
    ASSERT_NE(modDatabase::GameDatabase(), nullptr);
    EXPECT_EQ(modDatabase::GetDatabaseFolderItem(temp.Folder()), temp.Path());

    // The environment variable takes precedence over game.key, and a failed open leaves no
    // connection, even after an earlier successful one.
    qputenv("DUNSMARROW_DB_KEY", "wrong key");
    EXPECT_FALSE(modDatabase::OpenGameDatabase(temp.Folder()));
    EXPECT_EQ(modDatabase::GameDatabase(), nullptr);

    // Without the environment the key comes from game.key beside the program, blanks trimmed.
    qunsetenv("DUNSMARROW_DB_KEY");
    QFile keyFile(temp.Folder() + "/game.key");
    // With the variable unset and game.key removed, there is no key and opening fails.
    ASSERT_TRUE(keyFile.remove());
    EXPECT_FALSE(modDatabase::OpenGameDatabase(temp.Folder()));
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    // Surrounding spaces and the newline must be trimmed for the key to match.
    keyFile.write(QByteArray::fromStdString("  " + TempDatabase::Key() + " \n"));
    keyFile.close();
    EXPECT_EQ(modDatabase::DatabaseKey(temp.Folder()), TempDatabase::Key());
    EXPECT_TRUE(modDatabase::OpenGameDatabase(temp.Folder()));

    QTemporaryDir elsewhere;
    EXPECT_TRUE(modDatabase::DatabaseKey(elsewhere.path()).empty()) << "no game.key there";
    qputenv("DUNSMARROW_DB_KEY", QByteArray::fromStdString(TempDatabase::Key()));
    EXPECT_FALSE(modDatabase::OpenGameDatabase(elsewhere.path())) << "no game.data there";
    // A failed open must not leave an empty game.data behind.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("game.data"))) << "opening created a file";
    QFile empty(elsewhere.filePath("game.data"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(modDatabase::OpenGameDatabase(elsewhere.path())) << "an empty file is no game database";
    // The empty file is refused and not written to.
    EXPECT_EQ(QFileInfo(elsewhere.filePath("game.data")).size(), 0);
    qunsetenv("DUNSMARROW_DB_KEY");

    // After all these failures, a good folder still opens.
    EXPECT_TRUE(modDatabase::OpenGameDatabase(temp.Folder()));
    modDatabase::CloseGameDatabase();
    EXPECT_EQ(modDatabase::GameDatabase(), nullptr);
}

TEST(ModDatabaseOpen, ThePlayerIsToldWhatIsWrongWithWhichFile)
{
    // Each breaks a working folder (game.data with its game.key) in one way.
    using Breakage = std::function<bool(const TempDatabase&)>;
    // Truncates the file, then succeeds only when every byte was written.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    // Builds a breakage that replaces game.data's contents with the given bytes.
    auto replaceData = [write](const QByteArray& bytes) {
        return [write, bytes](const TempDatabase& temp) { return write(temp.Path(), bytes); };
    };
    // Fixed filler placed after SQLite's 16-byte header, so the file looks like a database but is
    // not the game's.
    QByteArray random(3000, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        Breakage breakage;
        const char* told; // after "game.data in the folder "…"" unless it names another file
    };
    const Case cases[] = {
        {"no game.data", [](const TempDatabase& temp) { return QFile::remove(temp.Path()); },
         "game.data is missing from the folder"},
        {"a folder named game.data",
         [](const TempDatabase& temp) { return QFile::remove(temp.Path()) && QDir().mkdir(temp.Path()); },
         " is not a file."},
        {"no game.key",
         [](const TempDatabase& temp) { return QFile::remove(temp.Folder() + "/game.key"); },
         "game.key is missing from the folder"},
        {"an empty game.key", [write](const TempDatabase& temp) { return write(temp.Folder() + "/game.key", ""); },
         "holds no key"},
        {"the wrong key",
         [write](const TempDatabase& temp) { return write(temp.Folder() + "/game.key", "not-the-key"); },
         " cannot be read with the key in game.key: either that key is not the one the file was "
         "made with, or the file is damaged."},
        {"an empty game.data", replaceData(""), " is empty."},
        {"a text file", replaceData(QByteArray("Orders for the morning:\n").repeated(60)),
         " holds text, not the game's data."},
        {"another program's database", replaceData(QByteArray("SQLite format 3\0", 16) + random),
         " is a database of some other program"},
        {"cut short part-way through a page",
         [](const TempDatabase& temp) { return QFile(temp.Path()).resize(1500); }, " is incomplete"},
        {"its first page damaged", [](const TempDatabase& temp) { return testsupport::DamagePage(temp.Path(), 1); },
         " cannot be read with the key in game.key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase temp;
        // The key comes from game.key, the way a player's folder supplies it, and not from the
        // environment.
        ASSERT_TRUE(temp.Valid() && temp.WriteKeyFile()) << temp.Failure();
        ASSERT_TRUE(c.breakage(temp));
        std::string told;
        // The second argument receives the message meant for the player.
        EXPECT_FALSE(modDatabase::OpenGameDatabase(temp.Folder(), &told));
        EXPECT_EQ(modDatabase::GameDatabase(), nullptr);
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        // The folder is named, so that the player finds the file.
        EXPECT_NE(told.find(QDir::toNativeSeparators(temp.Folder()).toStdString()), std::string::npos) << told;
    }
}

TEST(ModDatabaseOpen, AFileMadeToRunItsOwnSqlIsRefused)
{
    // A shared game.data whose table is a view would run the view's query, and a trigger its
    // statements, inside the game. The connection allows none of SQLite's less common functions
    // either, but such a file is not opened at all.
    const char* const kPortraitsView =
        "DROP TABLE Portraits; CREATE VIEW Portraits AS SELECT hex(fts3_tokenizer('simple')) AS "
        "CommanderName, '' AS PortraitFile;";
    struct Case {
        const char* name;
        std::string sql;
        const char* told;
    };
    const Case cases[] = {
        {"a view in place of a scenario table", kPortraitsView, "a view in place of the table Portraits"},
        {"a view in place of a saved-game table",
         "DROP TABLE SavedUnits; CREATE VIEW savedunits AS SELECT * FROM SavedWaypoints;",
         "a view in place of the table savedunits"},
        {"a trigger",
         "CREATE TRIGGER Stamp AFTER INSERT ON SavedGames BEGIN UPDATE MainWindow SET left = 0; END;",
         "the trigger \"Stamp\""},
        // SQLite reads a table's definition without asking what it may call, then computes its
        // defaults and checks on every insert: a save would write what they give into the file.
        {"a default computed by SQL",
         "DROP TABLE SavedUnits; CREATE TABLE SavedUnits (SaveID integer, Name text, "
         "Leak text DEFAULT (hex(fts3_tokenizer('simple'))));",
         "a default computed by SQL for the column Leak of the table SavedUnits"},
        {"a check computed by SQL",
         "DROP TABLE SavedGames; CREATE TABLE SavedGames (SaveID integer, Year integer, "
         "CHECK (length(hex(randomblob(8))) > 0));",
         "a check computed by SQL on the table SavedGames"},
        {"an index on an expression",
         "CREATE INDEX Leaky ON SavedOrders (hex(SaveID));",
         "an index of the table SavedOrders on an expression"},
        {"a partial index",
         "CREATE INDEX Leaky ON SavedOrders (SaveID) WHERE abs(SaveID) > 0;",
         "an index of the table SavedOrders limited by SQL"},
        {"a virtual table in place of a game table",
         "DROP TABLE Portraits; CREATE VIRTUAL TABLE Portraits USING fts3(CommanderName, PortraitFile);",
         "a virtual table in place of the table Portraits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra SQL is run on the shipped layout when the file is built, so each file differs
        // from a good one in a single way.
        TempDatabase temp(Layout::Shipped, c.sql);
        ASSERT_TRUE(temp.Valid() && temp.WriteKeyFile()) << temp.Failure();
        std::string told;
        EXPECT_FALSE(modDatabase::OpenGameDatabase(temp.Folder(), &told));
        EXPECT_EQ(modDatabase::GameDatabase(), nullptr);
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        // Every refusal in this group also warns that the file may be harmful.
        EXPECT_NE(told.find("may have been made to harm your computer"), std::string::npos) << told;
    }
    // A view of the file's own beside the game's tables is never read by the game, and plain
    // defaults compute nothing.
    TempDatabase harmless(Layout::Shipped,
                          "CREATE VIEW Notes AS SELECT 1 AS Note;"
                          "DROP TABLE SavedOrders; CREATE TABLE SavedOrders (SaveID integer DEFAULT 0, "
                          "ID integer DEFAULT -1.5e3, Echelon text DEFAULT 'Brigade''s', "
                          "Note blob DEFAULT x'00ff', Other DEFAULT NULL, Word DEFAULT nothing);");
    // Literal defaults, whether numbers, quoted text with an escaped quote, a blob, NULL or a bare
    // word, are accepted, as is a view the game never reads.
    ASSERT_TRUE(harmless.Valid() && harmless.WriteKeyFile()) << harmless.Failure();
    std::string told;
    EXPECT_TRUE(modDatabase::OpenGameDatabase(harmless.Folder(), &told)) << told;
    modDatabase::CloseGameDatabase();
}

TEST(ModDatabaseKey, ComposedTheTraditionalWay)
{
    // The build's default key setting, from the pieces documented beside ComposeKey.
    EXPECT_EQ(modDatabase::ComposeKey("Dunsmarrow", 0, "Gun4Section", 2, 98, 49, 71), "Dun4b1G");
    EXPECT_EQ(modDatabase::ComposeKey("D", 0, "Gun", 9, 0, 49, 200), "D1");
}

TEST(ModDatabaseSettings, WindowPlaceIsClampedAndKeptInOneRow)
{
    TempDatabase temp;
    ASSERT_TRUE(temp.Valid() && temp.OpenAsGameDatabase()) << temp.Failure();

    Window untouched(300, 300, 850, 700);
    // With no stored row, SetSize leaves the window as it was.
    modDatabase::SetSize(untouched);
    EXPECT_EQ(untouched, Window(300, 300, 850, 700)) << "no stored row";

    struct Case {
        Window saved;
        Window stored;
    };
    // Left is raised to at least 10 and top to at least 50, while larger values and the sizes pass
    // through: (3, 20) is stored as (10, 50).
    const Case cases[] = {
        {{3, 20, 900, 720}, {10, 50, 900, 720}},   // inserts the row
        {{120, 80, 1024, 768}, {120, 80, 1024, 768}}, // edits it
        {{-40, 0, 850, 700}, {10, 50, 850, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.saved));
        modDatabase::SaveSize(c.saved);
        // The first save inserts the row and each later one edits it, so the table never holds
        // more than one row.
        EXPECT_EQ(Count("SELECT count(*) FROM MainWindow"), 1);
        EXPECT_EQ(StoredWindow(), c.stored) << "the row itself holds the clamped place";
        Window restored(0, 0, 0, 0);
        modDatabase::SetSize(restored);
        EXPECT_EQ(restored, c.stored);
    }

    // A stored place off the screen's top-left is brought back on reading.
    ASSERT_TRUE(modDatabase::GameDatabase()->SQLExecute("UPDATE MainWindow SET left = 0, top = 0"));
    Window restored(0, 0, 0, 0);
    modDatabase::SetSize(restored);
    EXPECT_EQ(restored, Window(10, 50, 850, 700));
}

TEST(ModDatabaseSettings, PreferencesInsertThenEdit)
{
    TempDatabase temp;
    ASSERT_TRUE(temp.Valid() && temp.OpenAsGameDatabase()) << temp.Failure();
    // The first pass inserts the preferences row and the second edits it; the count stays at one.
    for (const auto& [prompt, splash] : {std::pair{1, 0}, std::pair{0, 1}}) {
        modDatabase::SavePreferences(prompt, splash);
        auto records = modDatabase::GameDatabase()->SQLSelect("SELECT * FROM GeneralPreferences");
        ASSERT_TRUE(modDatabase::IsValidRSwRecord(records));
        EXPECT_EQ(records->Field("promptbeforeexit").IntegerValue(), prompt);
        EXPECT_EQ(records->Field("showsplashscreen").IntegerValue(), splash);
        // The record set is released before the next query on the same connection.
        records.reset();
        EXPECT_EQ(Count("SELECT count(*) FROM GeneralPreferences"), 1);
    }
    EXPECT_FALSE(modDatabase::IsValidRSwRecord(nullptr));
    // An empty result counts as invalid just like a null one; MainWindow has no rows in a fresh
    // file.
    EXPECT_FALSE(modDatabase::IsValidRSwRecord(
        modDatabase::GameDatabase()->SQLSelect("SELECT * FROM MainWindow")));
}

TEST(ModDatabaseSettings, WithoutConnectionTheyThrow)
{
    // Without a connection, the settings and deletion calls throw NilObjectError, while
    // ApplyNecessaryUpdates returns false instead.
    modDatabase::CloseGameDatabase();
    Window window(1, 2, 3, 4);
    EXPECT_THROW(modDatabase::SaveSize(window), NilObjectError);
    EXPECT_THROW(modDatabase::SetSize(window), NilObjectError);
    EXPECT_THROW(modDatabase::SavePreferences(1, 1), NilObjectError);
    EXPECT_THROW(modDatabase::DeleteGame(1), NilObjectError);
    EXPECT_FALSE(modDatabase::ApplyNecessaryUpdates());
}

TEST(ModDatabaseSavedGames, DeleteGameRemovesOneSaveFromAllSixTables)
{
    // Saves 1 and 2 are listed and save 3 has only unit rows.
    TempDatabase temp(Layout::Current,
                      UnitRows() + "INSERT INTO SavedGames (SaveID, Year) VALUES (1, 1863);"
                                   "INSERT INTO SavedGames (SaveID, Year) VALUES (2, 1863);");
    ASSERT_TRUE(temp.Valid() && temp.OpenAsGameDatabase()) << temp.Failure();
    modDatabase::DeleteGame(1);
    // Deleting a save that has no rows neither throws nor touches the others.
    modDatabase::DeleteGame(99); // no rows: nothing changes
    for (const char* table : kSavedTables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(RowsOfSave(table, 1), 0);
        EXPECT_EQ(RowsOfSave(table, 2), 1);
    }
}

// Damages the only page of the table in the file, as a bad sector would.
bool DamageTable(const TempDatabase& temp, const std::string& table)
{
    // A root page of 0 or less means the table was not found, and nothing is damaged.
    const int page = testsupport::RootPage(*temp.Open(), table);
    return page > 0 && testsupport::DamagePage(temp.Path(), page);
}

TEST(ModDatabaseSavedGames, LayoutUpdate)
{
    // answer is what ApplyNecessaryUpdates returns; tableAfter is whether SavedGames has a Year
    // column, false also when the table is absent; savedGamesAfter is Count's result, -1 when the
    // table is absent.
    struct Case {
        const char* name;
        Layout layout;
        std::string rows;
        bool answer;
        bool tableAfter;
        int64_t savedGamesAfter;
        // Saves whose rows remain in the unit tables afterwards.
        std::vector<int> savesKept;
        // What the player is told; empty when nothing.
        const char* told;
    };
    const std::string twoSaves = "INSERT INTO SavedGames (SaveID, Month) VALUES (1, 7);"
                                 "INSERT INTO SavedGames (SaveID, Month) VALUES (2, 7);";
    const Case cases[] = {
        {"current layout: nothing changes", Layout::Current,
         "INSERT INTO SavedGames (SaveID, Year) VALUES (1, 1863);", true, true, 1, {1, 2, 3}, ""},
        // Save 3 has unit rows but is not listed in SavedGames: its rows stay.
        {"old layout: listed saves go", Layout::Old, twoSaves, true, true, 0, {3},
         "the update removed 2 saved games"},
        {"old layout without saves", Layout::Old, "", true, true, 0, {1, 2, 3},
         "it held none, so none was removed"},
        {"no table: nothing is created", Layout::Missing, "", true, false, -1, {1, 2, 3}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase temp(c.layout, UnitRows() + c.rows);
        ASSERT_TRUE(temp.Valid() && temp.OpenAsGameDatabase()) << temp.Failure();
        // Starting from a non-empty string proves the call sets the message, clearing it when
        // there is nothing to tell.
        std::string told = "not set";
        EXPECT_EQ(modDatabase::ApplyNecessaryUpdates(&told), c.answer);
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        // find("") always succeeds, so this line is what checks that an empty expectation really
        // means an empty message.
        EXPECT_EQ(told.empty(), std::string(c.told).empty()) << told;
        EXPECT_EQ(HasColumn("SavedGames", "Year"), c.tableAfter);
        if (c.tableAfter) {
            // Made anew in the current layout, not the old table with Year tacked on at the end.
            EXPECT_EQ(Columns("SavedGames"), (std::vector<std::string>{"SaveID", "Year", "Month", "Day", "Hour",
                                                                      "Minute", "Second", "SideToPlay"}));
        }
        EXPECT_EQ(Count("SELECT count(*) FROM SavedGames"), c.savedGamesAfter);
        for (int save = 1; save <= 3; ++save) {
            const bool kept = std::find(c.savesKept.begin(), c.savesKept.end(), save) != c.savesKept.end();
            EXPECT_EQ(RowsOfSave("SavedUnits", save), kept ? 1 : 0) << "save " << save;
            EXPECT_EQ(RowsOfSave("SavedOrders", save), kept ? 1 : 0) << "save " << save;
        }
        // The updated file's unit tables must serve a restore's reads through indexes.
        EXPECT_EQ(UnindexedReads(*modDatabase::GameDatabase()), std::vector<std::string>{});
        EXPECT_TRUE(modDatabase::ApplyNecessaryUpdates(&told)) << "a second start finds it current";
        EXPECT_EQ(told, "") << "and has nothing to tell";
    }
}

// A current file has nothing to update: it is not written to, so a file that cannot be written
// at the moment (another program is writing it) is no reason to tell the player anything.
TEST(ModDatabaseSavedGames, ACurrentFileThatCannotBeWrittenHasNothingToTell)
{
    TempDatabase temp(Layout::Shipped);
    ASSERT_TRUE(temp.Valid() && temp.OpenAsGameDatabase()) << temp.Failure();
    // A short busy wait keeps the locked case fast; the second connection's BEGIN IMMEDIATE holds
    // the write lock during the call.
    modDatabase::GameDatabase()->SetBusyWait(10);
    auto writer = temp.Open();
    ASSERT_TRUE(writer->SQLExecute("BEGIN IMMEDIATE"));
    std::string told = "not asked";
    EXPECT_TRUE(modDatabase::ApplyNecessaryUpdates(&told));
    EXPECT_EQ(told, "");
    // Releases the write lock so the temporary file can be closed.
    writer->SQLExecute("ROLLBACK");
}

TEST(ModDatabaseSavedGames, ATableWithoutYearThatIsNotTheOldLayoutKeepsItsSaves)
{
    // Only a table exactly as older versions made it is theirs to update. Any other keeps every
    // saved game and is left as it is, so the next start tells the player again.
    const std::string oldColumns = "SaveID integer PRIMARY KEY, Month integer, Day integer, Hour integer, "
                                   "Minute integer, Second integer, SideToPlay integer";
    struct Case {
        const char* name;
        std::string table;
        bool damaged;  // the table's page overwritten
        const char* told;
    };
    const Case cases[] = {
        {"a column more", "CREATE TABLE SavedGames (" + oldColumns + ", Notes text);", false,
         "not laid out as any version of Dunsmarrow lays it out"},
        {"a column less", "CREATE TABLE SavedGames (SaveID integer PRIMARY KEY, Month integer);",
         false, "not laid out as any version of Dunsmarrow lays it out"},
        {"another key", "CREATE TABLE SavedGames (GameNumber integer, Month integer, Day integer, "
                        "Hour integer, Minute integer, Second integer, SideToPlay integer);",
         false, "not laid out as any version of Dunsmarrow lays it out"},
        {"the old layout, damaged", "CREATE TABLE SavedGames (" + oldColumns + ");", true,
         "game.data is damaged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is made by the case's own SQL on a file without SavedGames; two rows are given
        // only rowids.
        TempDatabase temp(Layout::Missing, UnitRows() + c.table +
                                               "INSERT INTO SavedGames (rowid) VALUES (1);"
                                               "INSERT INTO SavedGames (rowid) VALUES (2);");
        ASSERT_TRUE(temp.Valid()) << temp.Failure();
        // The columns are read through a separate connection before any damage, to compare with
        // the table afterwards.
        const std::vector<std::string> before = [&] {
            auto database = temp.Open();
            std::vector<std::string> names;
            auto records = database->SQLSelect("PRAGMA table_info(SavedGames)");
            for (; records && !records->AtEnd(); records->MoveNext())
                names.push_back(records->Field("name").StringValue());
            return names;
        }();
        // Only the damaged case overwrites the table's page.
        ASSERT_TRUE(!c.damaged || DamageTable(temp, "SavedGames"));
        ASSERT_TRUE(temp.OpenAsGameDatabase());
        std::string told;
        // Every case refuses the update and says that no saved game was removed.
        EXPECT_FALSE(modDatabase::ApplyNecessaryUpdates(&told));
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("no saved game was removed"), std::string::npos) << told;
        EXPECT_EQ(Columns("SavedGames"), before) << "the table is left as it was";
        if (!c.damaged)
            EXPECT_EQ(Count("SELECT count(*) FROM SavedGames"), 2);
        for (int save = 1; save <= 3; ++save)
            EXPECT_EQ(RowsOfSave("SavedUnits", save), 1) << "save " << save;
    }
}

TEST(ModDatabaseSavedGames, ADeleteThatATableRefusesDeletesNothing)
{
    // Save 1's orders lie on a damaged page: none of save 1 goes, and the player hears why.
    TempDatabase temp(Layout::Current,
                      UnitRows() + "INSERT INTO SavedGames (SaveID, Year) VALUES (1, 1863);");
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    // Damages the SavedOrders page, which holds save 1's order row, before the game's connection
    // opens.
    ASSERT_TRUE(DamageTable(temp, "SavedOrders"));
    ASSERT_TRUE(temp.OpenAsGameDatabase());
    std::string told;
    EXPECT_FALSE(modDatabase::DeleteGame(1, &told));
    EXPECT_EQ(told, "game.data is damaged.");
    // Checks the first five tables, which excludes the damaged SavedOrders; save 1 keeps its row
    // in each of them, so the deletion is all or nothing.
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(kSavedTables[t]);
        EXPECT_EQ(RowsOfSave(kSavedTables[t], 1), 1);
    }
}

TEST(ModDatabaseSavedGames, TheShippedLayoutIsIndexedFromTheStart)
{
    TempDatabase temp(Layout::Shipped);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    // A freshly shipped file needs no update for its restore reads to use indexes.
    EXPECT_EQ(UnindexedReads(*temp.Open()), std::vector<std::string>{});
}

} // namespace
