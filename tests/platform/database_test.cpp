// The encrypted database layer: connecting, bound values, readings of fields, editing rows,
// transactions, and that the file on disk is enciphered.
#include "support/DamagedFile.h"
#include "support/TempDatabase.h"
#include "platform/Database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

using testsupport::TempDatabase;

namespace {

// Three rows whose Count values 1, 2 and 3 let the tests pick rows by number.
const char* const kNumbers = R"SQL(
CREATE TABLE Numbers (Name text, Value real, Count integer);
INSERT INTO Numbers VALUES ('one', 1.5, 1);
INSERT INTO Numbers VALUES ('two', 2.5, 2);
INSERT INTO Numbers VALUES ('three', 3.5, 3);
)SQL";

int64_t CountRows(Database& db, const std::string& table)
{
    // Gives -1 when the select itself fails, telling a failure apart from an empty table, which
    // counts 0.
    auto records = db.SQLSelect("SELECT count(*) FROM " + table);
    return records ? records->IdxField(0).Int64Value() : -1;
}

TEST(DatabaseConnect, RefusesWhatIsNotTheGameDatabase)
{
    TempDatabase temp;
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    const QString folder = temp.Folder();
    // An empty file, for the case where nothing in the file is a database.
    QFile empty(folder + "/empty.data");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    {
        // A database of another key stands in for a foreign file.
        std::string failure;
        // The failure text goes into failure, so a refused create says why.
        ASSERT_TRUE(Database::CreateEncrypted(folder + "/other.data", "another key", "CREATE TABLE T (a integer);", &failure))
            << failure;
    }
    struct Case {
        const char* name;
        QString path;
        std::string key;
    };
    // Each case fails for its own reason: no file, a wrong or empty key on the good file, an empty
    // file, or a database enciphered under another key.
    const Case cases[] = {
        {"missing file", folder + "/missing.data", TempDatabase::Key()},
        {"wrong key", temp.Path(), "not the key"},
        {"empty key", temp.Path(), ""},
        {"empty file", folder + "/empty.data", TempDatabase::Key()},
        {"file of another key", folder + "/other.data", TempDatabase::Key()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db;
        EXPECT_FALSE(db.Connect(c.path, c.key));
        EXPECT_FALSE(db.IsConnected());
        EXPECT_TRUE(db.Error());
        EXPECT_FALSE(db.ErrorMessage().empty());
        // Once the connect has failed, a select gives nullptr rather than rows.
        EXPECT_EQ(db.SQLSelect("SELECT 1"), nullptr);
    }
    // The failed connects must leave the disk as they found it: no file is made for the missing
    // path and the empty file is not written to.
    EXPECT_FALSE(QFileInfo::exists(folder + "/missing.data")) << "a failed connect created a file";
    EXPECT_EQ(QFileInfo(folder + "/empty.data").size(), 0);

    Database db;
    // The good file with the right key connects, so the refusals above came from the cases alone.
    EXPECT_TRUE(db.Connect(temp.Path(), TempDatabase::Key())) << db.ErrorMessage();
    EXPECT_FALSE(db.Error());
}

TEST(DatabaseConnect, WrittenFileIsEnciphered)
{
    TempDatabase temp;
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    {
        // The connection is released when db leaves the braces, before the file is read from disk.
        auto db = temp.Open();
        ASSERT_TRUE(db->IsConnected());
        DatabaseRecord row;
        row.Column("left", 120);
        row.Column("top", 80);
        ASSERT_TRUE(db->InsertRecord("MainWindow", row)) << db->ErrorMessage();
    }
    QFile file(temp.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // More than 1024 bytes were written, so what follows looks at a real database file and not an
    // empty one.
    ASSERT_GT(bytes.size(), 1024);
    // "SQLite format 3" opens every plain SQLite file; an enciphered one must show neither it nor
    // the name of a table written to it.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("MainWindow")) << "table names readable on disk";
    // CreateEncrypted refuses a path that already holds a file.
    EXPECT_FALSE(Database::CreateEncrypted(temp.Path(), TempDatabase::Key(), "")) << "overwrote a file";
}

TEST(DatabaseValues, BoundValuesComeBackExactly)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current,
                      "CREATE TABLE V (i integer, d real, t text, n text, b integer);");
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    // Values with no exact decimal form, a tiny one and the largest double, each to come back with
    // the same bits.
    const double doubles[] = {0.1, 1.0 / 3.0, -77.27680206298828, 39.85875947854826, 1e-300,
                              std::numeric_limits<double>::max()};
    // Quotes, a semicolon and a comment marker: bound as a value, it is stored and matched as
    // plain text and changes nothing in the statement.
    const std::string hostile = "O'Neil'); DROP TABLE V; --";
    for (const double d : doubles) {
        // 9007199254740993 is 2^53 + 1, which no double holds, so it comes back right only if kept
        // as a 64-bit integer; monostate binds NULL, and true is stored as 1.
        ASSERT_TRUE(db->SQLExecute("INSERT INTO V VALUES (?, ?, ?, ?, ?)",
                                   {int64_t{9007199254740993}, d, hostile, std::monostate{}, true}))
            << db->ErrorMessage();
    }
    // The string is bound again to find the rows, so the match goes by its exact text.
    auto records = db->SQLSelect("SELECT * FROM V WHERE t = ? ORDER BY rowid", {hostile});
    ASSERT_TRUE(records);
    for (const double d : doubles) {
        ASSERT_FALSE(records->AtEnd());
        EXPECT_EQ(records->Field("d").DoubleValue(), d);
        EXPECT_EQ(records->Field("i").Int64Value(), 9007199254740993);
        EXPECT_EQ(records->Field("t").StringValue(), hostile);
        EXPECT_TRUE(records->Field("n").IsNull());
        EXPECT_EQ(records->Field("b").Value(), SqlValue(int64_t{1}));
        records->MoveNext();
    }
    EXPECT_TRUE(records->AtEnd());
    records->MoveNext(); // past the end stays at the end rather than starting over
    EXPECT_TRUE(records->AtEnd());
}

TEST(DatabaseValues, FieldReadings)
{
    struct Case {
        SqlValue value;
        int32_t integer;
        double real;
        std::string text;
        bool boolean;
    };
    // IntegerValue cuts a real toward zero and caps at int32's largest; text is read from its
    // leading number, after spaces and with an exponent, so " 3.75 miles" gives 3 and 3.75 and
    // "-.5e1 yards" gives -5, while text with no leading number, "nan" and "-Inf" included, reads
    // as 0. BooleanValue is true for a nonzero number, a nonzero number in text, or "True", and
    // false for null, zero and other words.
    const Case cases[] = {
        {std::monostate{}, 0, 0.0, "", false},
        {int64_t{42}, 42, 42.0, "42", true},
        {int64_t{0}, 0, 0.0, "0", false},
        {int64_t{5000000000}, std::numeric_limits<int32_t>::max(), 5e9, "5000000000", true},
        {2.9, 2, 2.9, "2.9", true},
        {-2.9, -2, -2.9, "-2.9", true},
        {std::string("17"), 17, 17.0, "17", true},
        {std::string(" 3.75 miles"), 3, 3.75, " 3.75 miles", true},
        {std::string("-0.5"), 0, -0.5, "-0.5", true},
        {std::string("True"), 0, 0.0, "True", true},
        {std::string("false"), 0, 0.0, "false", false},
        {std::string("Union"), 0, 0.0, "Union", false},
        {std::string("Infantry"), 0, 0.0, "Infantry", false}, // not "inf"inity
        {std::string("nan"), 0, 0.0, "nan", false},
        {std::string("-Inf"), 0, 0.0, "-Inf", false},
        {std::string("-.5e1 yards"), -5, -5.0, "-.5e1 yards", true},
        {std::string(""), 0, 0.0, "", false},
    };
    for (const Case& c : cases) {
        const FieldValue field(c.value);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(field.IntegerValue(), c.integer);
        EXPECT_DOUBLE_EQ(field.DoubleValue(), c.real);
        EXPECT_EQ(field.StringValue(), c.text);
        EXPECT_EQ(field.BooleanValue(), c.boolean);
    }
    // A double written as text comes back bit for bit.
    const double third = 1.0 / 3.0;
    // A double turned to text and read back keeps all its bits, so StringValue writes enough
    // digits for 1/3.
    EXPECT_EQ(FieldValue(SqlValue(FieldValue(SqlValue(third)).StringValue())).DoubleValue(), third);
}

TEST(DatabaseRecords, ColumnsByNameAndPosition)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, kNumbers);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    // Count is bound to 2 to get the single 'two' row, and Value is renamed Amount.
    auto records = db->SQLSelect("SELECT Name, Value AS Amount FROM Numbers WHERE Count = ?", {2});
    ASSERT_TRUE(records);
    EXPECT_EQ(records->FieldCount(), 2);
    // Column names match without regard to case.
    EXPECT_EQ(records->Field("name").StringValue(), "two");
    EXPECT_EQ(records->Field("AMOUNT").DoubleValue(), 2.5);
    EXPECT_EQ(records->IdxField(0).StringValue(), "two");
    EXPECT_EQ(records->IdxField(1).DoubleValue(), 2.5);
    // The renamed column is known only by its alias; a name or position the select lacks throws
    // MissingColumnError.
    EXPECT_THROW(records->Field("Value"), MissingColumnError);
    EXPECT_THROW(records->IdxField(2), MissingColumnError);
    records->MoveNext();
    EXPECT_TRUE(records->AtEnd());
    // After the last row, reading any field throws rather than giving an empty value.
    EXPECT_THROW(records->Field("Name"), DatabaseError);

    // No rows is not a failure: the record set exists and stands at its end, while a missing table
    // gives nullptr and sets Error.
    auto none = db->SQLSelect("SELECT * FROM Numbers WHERE Count > 10");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->AtEnd());
    EXPECT_EQ(db->SQLSelect("SELECT * FROM NoSuchTable"), nullptr);
    EXPECT_TRUE(db->Error());
}

TEST(DatabaseRecords, EditUpdatesOnlyTheCurrentRow)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current,
                      std::string(kNumbers) + "INSERT INTO Numbers VALUES ('two', 2.5, 2);");
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    {
        // Two rows with the same values: only the one the record set stands on changes.
        auto records = db->SQLSelect("SELECT Count AS c, Name FROM Numbers WHERE Name = 'two'");
        ASSERT_TRUE(records);
        // Edit, SetField and Update change the current row through the alias c, which stands for
        // Count.
        records->Edit();
        records->SetField("c", 20);
        // A column that is not in the select cannot be set.
        EXPECT_THROW(records->SetField("Value", 1.0), MissingColumnError);
        EXPECT_TRUE(records->Update()) << db->ErrorMessage();
        EXPECT_EQ(records->Field("c").IntegerValue(), 20);
    }
    auto counts = db->SQLSelect("SELECT Count FROM Numbers ORDER BY rowid");
    std::vector<int32_t> seen;
    for (; !counts->AtEnd(); counts->MoveNext())
        seen.push_back(counts->IdxField(0).IntegerValue());
    // Only the first 'two' by rowid took 20; the duplicate added last still holds 2.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 20, 3, 2}));

    auto total = db->SQLSelect("SELECT max(Count) FROM Numbers");
    ASSERT_TRUE(total);
    // A row made by an aggregate maps to no row of the table, so it cannot be edited.
    EXPECT_THROW(total->Edit(), DatabaseError);
    auto joined = db->SQLSelect("SELECT a.Name, b.Count FROM Numbers a, Numbers b LIMIT 1");
    ASSERT_TRUE(joined);
    // With the table joined to itself, Field("Name") still finds the one Name column in the
    // select.
    EXPECT_EQ(joined->Field("Name").StringValue(), "one");
}

TEST(DatabaseRecords, AStatementRunAgainReadsTheTableAsItIsNow)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, kNumbers);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    // ?1 is a numbered parameter, filled from the first bound value.
    const std::string byCount = "SELECT * FROM Numbers WHERE Count >= ?1 ORDER BY rowid";

    // The same text open twice at once, with other values: each reads its own rows.
    auto fromOne = db->SQLSelect(byCount, {1});
    auto fromThree = db->SQLSelect(byCount, {3});
    ASSERT_TRUE(fromOne && fromThree);
    EXPECT_EQ(fromThree->Field("Name").StringValue(), "three");
    fromOne->MoveNext();
    EXPECT_EQ(fromOne->Field("Name").StringValue(), "two");
    fromThree->MoveNext();
    EXPECT_TRUE(fromThree->AtEnd());
    // Both are released before the table is altered; an open record set holds its table, as the
    // next test shows for DROP TABLE.
    fromOne.reset();
    fromThree.reset();

    // The table gains a column and a row: the same select sees both, the values in line with
    // their names, and its rows can still be edited.
    ASSERT_TRUE(db->SQLExecute("ALTER TABLE Numbers ADD Colour text DEFAULT 'red'"));
    ASSERT_TRUE(db->SQLExecute("INSERT INTO Numbers VALUES ('four', 4.5, 4, 'blue')"));
    auto rows = db->SQLSelect(byCount, {4});
    ASSERT_TRUE(rows && !rows->AtEnd()) << db->ErrorMessage();
    // Four columns now, Colour included, with the new row's values under their own names.
    EXPECT_EQ(rows->FieldCount(), 4);
    EXPECT_EQ(rows->Field("Name").StringValue(), "four");
    EXPECT_EQ(rows->Field("Colour").StringValue(), "blue");
    rows->Edit();
    rows->SetField("Colour", std::string("green"));
    EXPECT_TRUE(rows->Update()) << db->ErrorMessage();
    rows.reset();
    auto colour = db->SQLSelect("SELECT Colour FROM Numbers WHERE Name = 'four'");
    ASSERT_TRUE(colour && !colour->AtEnd());
    EXPECT_EQ(colour->IdxField(0).StringValue(), "green");
}

TEST(DatabaseRecords, OpenRecordSetHoldsTheTableUntilReleased)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, kNumbers);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    auto records = db->SQLSelect("SELECT * FROM Numbers");
    ASSERT_TRUE(records);
    EXPECT_FALSE(db->SQLExecute("DROP TABLE Numbers")); // a cursor still stands on the table
    records.reset();
    // Once the record set is released, the drop goes through.
    EXPECT_TRUE(db->SQLExecute("DROP TABLE Numbers")) << db->ErrorMessage();

    // A record set may outlive its connection without harm.
    auto late = db->SQLSelect("SELECT * FROM MainWindow");
    // The connection closes under the record set, and stepping it afterwards ends it quietly
    // instead of failing.
    db->Close();
    late->MoveNext();
    EXPECT_TRUE(late->AtEnd());
}

TEST(DatabaseStatements, OneStatementWithItsValues)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, kNumbers);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    // Two statements in one call are refused, as is any count of values that does not match the
    // one placeholder; none of these runs, so the table keeps its three rows.
    EXPECT_FALSE(db->SQLExecute("DELETE FROM Numbers WHERE Count = ?; DROP TABLE Numbers", {1}));
    EXPECT_FALSE(db->SQLExecute("DELETE FROM Numbers WHERE Count = ?", {}));
    EXPECT_FALSE(db->SQLExecute("DELETE FROM Numbers WHERE Count = ?", {1, 2}));
    EXPECT_EQ(CountRows(*db, "Numbers"), 3);
    EXPECT_TRUE(db->SQLExecute("DELETE FROM Numbers WHERE Count = ?", {1}));
    EXPECT_FALSE(db->Error());
    EXPECT_EQ(CountRows(*db, "Numbers"), 2);
    // ExecuteScript, unlike SQLExecute, runs several statements in one call.
    EXPECT_TRUE(db->ExecuteScript("DELETE FROM Numbers; INSERT INTO Numbers VALUES ('x', 0, 9);"));
    EXPECT_EQ(CountRows(*db, "Numbers"), 1);
}

TEST(DatabaseTransactions, AllOrNothing)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, kNumbers);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    // Counts through a second connection, which sees only what has been committed to the file.
    auto reopenCount = [&] {
        Database other;
        EXPECT_TRUE(other.Connect(temp.Path(), TempDatabase::Key()));
        return CountRows(other, "Numbers");
    };
    {
        // An inner commit leaves the commit to the outer transaction, which here gives up.
        Database::Transaction outer(*db);
        ASSERT_TRUE(outer.Active());
        {
            Database::Transaction inner(*db);
            db->SQLExecute("DELETE FROM Numbers");
            // The inner Commit reports success but writes nothing while the outer transaction
            // stands.
            EXPECT_TRUE(inner.Commit());
        }
        db->Commit(); // inside a transaction: nothing is written yet
        // The delete is seen on this connection; when outer leaves the braces without a commit,
        // all of it is undone, so the file still holds 3 rows.
        EXPECT_EQ(CountRows(*db, "Numbers"), 0);
    }
    EXPECT_EQ(reopenCount(), 3);
    {
        Database::Transaction outer(*db);
        {
            // The inner transaction ends without a Commit, which undoes only its own delete; the
            // outer one then commits the delete of Count 2, leaving 2 rows.
            Database::Transaction inner(*db);
            db->SQLExecute("DELETE FROM Numbers WHERE Count = 1");
        } // rolled back
        db->SQLExecute("DELETE FROM Numbers WHERE Count = 2");
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(reopenCount(), 2);

    db->Commit(); // outside a transaction: nothing to do, and no error
    EXPECT_FALSE(db->Error());
    // A BEGIN run as plain SQL is also ended by Commit, which writes the delete of every row.
    ASSERT_TRUE(db->SQLExecute("BEGIN"));
    db->SQLExecute("DELETE FROM Numbers");
    db->Commit();
    EXPECT_FALSE(db->Error());
    EXPECT_EQ(reopenCount(), 0);
}


// A table of more rows than a page holds: its rows span several pages, with the root page over
// them, so that damage to a later page is met after the first rows have been read.
std::string ManyRows(const std::string& table, int rows)
{
    // Each row repeats a long sentence, so 200 of them fill several pages.
    std::string sql = "CREATE TABLE " + table + " (Name text);\n";
    for (int i = 0; i < rows; ++i)
        sql += "INSERT INTO " + table + " VALUES ('row " + std::to_string(i) + " of a table long enough to fill pages');\n";
    return sql;
}

TEST(DatabaseReadErrors, ADamagedPageIsAnErrorNamingTheTableNeverTheEndOfTheRows)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, ManyRows("Long", 200) + kNumbers);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    int numbersPage = 0;
    {
        auto db = temp.Open();
        numbersPage = testsupport::RootPage(*db, "Numbers");
        ASSERT_GT(numbersPage, 0);
    }
    // The last page of the long table's rows: the rows before it are read first.
    const int lastLongPage = numbersPage - 1;
    ASSERT_TRUE(testsupport::DamagePage(temp.Path(), lastLongPage));
    // Numbers is damaged at its root page, so even its first row cannot be read.
    ASSERT_TRUE(testsupport::DamagePage(temp.Path(), numbersPage));

    auto db = temp.Open();
    ASSERT_TRUE(db->IsConnected());
    // Stepping onto the damaged page throws: it is not the end of the rows.
    auto rows = db->SQLSelect("SELECT * FROM Long ORDER BY rowid");
    ASSERT_TRUE(rows);
    int read = 0;
    try {
        // Counting the rows read shows that some came before the damage, neither none nor all 200.
        for (; !rows->AtEnd(); rows->MoveNext())
            ++read;
        FAIL() << "all " << read << " rows read past the damaged page";
    } catch (const ReadError& error) {
        // The error names the table and carries both a sentence for the log and a short one for
        // the player.
        EXPECT_EQ(error.Table(), "Long");
        EXPECT_NE(std::string(error.what()).find("the table Long cannot be read"), std::string::npos) << error.what();
        EXPECT_EQ(error.ForPlayer(), "game.data is damaged.");
        EXPECT_TRUE(db->Error());
    }
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 200);
    rows.reset();
    // A first row that cannot be read throws from the select itself.
    try {
        // The table name is quoted in the SQL, yet the error still names Numbers; the throw comes
        // from the select, before any record set exists.
        db->SQLSelect("SELECT * FROM \"Numbers\" WHERE Count > ?1", {int64_t{0}});
        FAIL() << "the damaged table read as rows";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.Table(), "Numbers");
    }
    // A table that is not there is still told apart: no rows, no throw.
    EXPECT_EQ(db->SQLSelect("SELECT * FROM NoSuchTable"), nullptr);
    EXPECT_TRUE(db->Error());
}

TEST(DatabaseReadErrors, AFileHeldByAnotherProgramIsAnErrorForThePlayer)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, kNumbers);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto reader = temp.Open();
    ASSERT_TRUE(reader->IsConnected());
    // Another program writing: it holds the file's exclusive lock until it commits.
    auto holder = temp.Open();
    ASSERT_TRUE(holder->SQLExecute("BEGIN EXCLUSIVE"));
    // A short busy wait, so the reader gives up soon instead of waiting out the lock.
    reader->SetBusyWait(10);
    try {
        reader->SQLSelect("SELECT * FROM Numbers");
        FAIL() << "a held file read as rows";
    } catch (const ReadError& error) {
        // The low byte of an extended SQLite result code is its primary code, here the busy one.
        EXPECT_EQ(error.Code() & 0xff, 5 /* SQLITE_BUSY */);
        // rfind from position 0 checks that the message starts with these words.
        EXPECT_EQ(error.ForPlayer().rfind("game.data is in use by another program", 0), 0u) << error.ForPlayer();
    }
    // SQLite's own list of the tables is no table of the game's to name.
    try {
        reader->SQLSelect("SELECT name FROM sqlite_master");
        FAIL() << "a held file read as rows";
    } catch (const ReadError& error) {
        // A read of SQLite's own table names no game table, and the error says what was being read
        // instead.
        EXPECT_EQ(error.Table(), "");
        EXPECT_EQ(error.Subject(), "the file's list of its tables");
    }
    // The holder ends its transaction, releasing the lock.
    holder->SQLExecute("ROLLBACK");
}

TEST(DatabaseAuthorizer, TheFileRunsOnlyTheFunctionsTheGameCalls)
{
    // A view of a crafted file that calls a function the game never does.
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current,
                      std::string(kNumbers) +
                          "CREATE VIEW Leaky AS SELECT hex(randomblob(8)) AS Name;"
                          "CREATE VIEW Counted AS SELECT count(*) AS Total, max(Count) AS Most, "
                          "typeof(Name) AS Kind FROM Numbers;");
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    auto db = temp.Open();
    ASSERT_TRUE(db->IsConnected());
    try {
        // Reading the view runs hex and randomblob, which the file may not call; the error names
        // the view and carries SQLite's authorization code.
        db->SQLSelect("SELECT * FROM Leaky");
        FAIL() << "the view ran a function the game does not allow";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.Table(), "Leaky");
        EXPECT_EQ(error.Code() & 0xff, 23 /* SQLITE_AUTH */) << error.what();
    }
    // count, max and typeof in the other view are allowed, so it reads its total of 3.
    auto counted = db->SQLSelect("SELECT * FROM Counted");
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->Field("Total").IntegerValue(), 3);
    // Adding a column, as the saved-game layout update does, is allowed.
    EXPECT_TRUE(db->SQLExecute("ALTER TABLE Numbers ADD Year integer")) << db->ErrorMessage();
}

} // namespace
