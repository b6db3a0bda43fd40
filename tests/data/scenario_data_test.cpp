// The shipped game.data and the rules that check the scenario before it is compiled.

#include "../../tools/scenario/Scenario.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace {

// The scenario's sources in the source tree.
QString ScenarioDir() { return testsupport::SourceDir() + QStringLiteral("/data/scenario"); }

std::string ShippedKey()
{
    // The environment variable takes precedence. game.key in the run folder is read only when the
    // variable is unset or empty, and a key that is still empty is passed on as it is.
    std::string key = qEnvironmentVariable("DUNSMARROW_DB_KEY").toStdString();
    if (key.empty()) {
        QFile f(testsupport::RunDir() + QStringLiteral("/game.key"));
        if (f.open(QIODevice::ReadOnly))
            key = f.readAll().trimmed().toStdString();
    }
    return key;
}

// Rows each table should hold, counted from the sources: one INSERT statement per row.
std::map<std::string, long long> ExpectedRows()
{
    std::map<std::string, long long> rows;
    // Each table starts at zero, so a table with no INSERT lines stays in the map and must come
    // out empty.
    for (const std::string& t : scenario::ElevenTables())
        rows[t] = 0;
    for (const std::string& name : scenario::ScriptFiles()) {
        std::string text;
        EXPECT_TRUE(scenario::ReadTextFile(ScenarioDir() + "/" + QString::fromStdString(name), text));
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            for (auto& [table, n] : rows)
                if (line.rfind("INSERT INTO " + table + " ", 0) == 0)
                    ++n;
    }
    std::string tsv;
    EXPECT_TRUE(scenario::ReadTextFile(ScenarioDir() + "/portraits.tsv", tsv));
    // Every newline in portraits.tsv counts as one Portraits row, so any other newline-ended line
    // in that file would count as well.
    rows["Portraits"] = static_cast<long long>(std::count(tsv.begin(), tsv.end(), '\n'));
    return rows;
}

TEST(ShippedGameData, OpensWithTheKeyAndHoldsEveryTable)
{
    const QString path = testsupport::RunDir() + QStringLiteral("/game.data");
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly)) << "game.data is not in the runnable folder";
    // An unenciphered SQLite file begins with this text within its first 16 bytes.
    EXPECT_FALSE(raw.read(16).startsWith("SQLite format 3")) << "game.data must be enciphered";
    raw.close();

    // A copy: tests never touch the shipped file.
    QTemporaryDir tmp;
    const QString copy = tmp.filePath(QStringLiteral("game.data"));
    ASSERT_TRUE(QFile::copy(path, copy));
    Database db;
    ASSERT_TRUE(db.Connect(copy, ShippedKey())) << db.ErrorMessage();
    const auto expected = ExpectedRows();
    // at throws if a table is absent from the map; the bounds check that the counting itself
    // worked.
    EXPECT_GT(expected.at("InitialUnits"), 100);
    EXPECT_EQ(expected.at("GeneralPreferences"), 1);
    for (const auto& [table, rows] : expected) {
        // Each table is counted under its quoted name; a missing table makes the select fail.
        auto rs = db.SQLSelect("SELECT COUNT(*) FROM " + QuoteIdentifier(table));
        ASSERT_TRUE(rs) << table << " is missing";
        EXPECT_EQ(rs->IdxField(0).Int64Value(), rows) << table;
    }
    auto prefs = db.SQLSelect("SELECT promptbeforeexit, showsplashscreen FROM GeneralPreferences");
    ASSERT_TRUE(prefs && !prefs->AtEnd());
    EXPECT_EQ(prefs->IdxField(0).IntegerValue(), 1);
    EXPECT_EQ(prefs->IdxField(1).IntegerValue(), 1);
    // The layout of the saved games is the current one: adding Year again must fail.
    EXPECT_FALSE(db.SQLExecute("ALTER TABLE SavedGames ADD Year integer"));
    // The shipped file must pass the same rules as a freshly compiled one.
    EXPECT_TRUE(scenario::Validate(db).empty());
}

TEST(ShippedGameData, AWrongKeyDoesNotOpenIt)
{
    QTemporaryDir tmp;
    const QString copy = tmp.filePath(QStringLiteral("game.data"));
    ASSERT_TRUE(QFile::copy(testsupport::RunDir() + QStringLiteral("/game.data"), copy));
    Database db;
    // An altered key must not open the file; here it is the shipped key with one more character.
    EXPECT_FALSE(db.Connect(copy, ShippedKey() + "x"));
}

// One compiled copy of the shipped scenario; each case breaks it inside a transaction that is
// rolled back afterwards.
class ScenarioRules : public ::testing::Test {
protected:
    // Compiles once for every case in the suite, with the key "rules-test". Compile problems
    // become test failures, and s_compiled tells each case whether there is a database to test.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        std::vector<std::string> problems;
        s_compiled = scenario::Compile(ScenarioDir(), s_dir->filePath(QStringLiteral("game.data")), "rules-test", problems);
        for (const std::string& p : problems)
            ADD_FAILURE() << p;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // The folder is held by pointer so it lives until TearDownTestSuite deletes it.
    static inline QTemporaryDir* s_dir = nullptr;
    static inline bool s_compiled = false;
};

TEST_F(ScenarioRules, TheShippedScenarioPasses)
{
    ASSERT_TRUE(s_compiled);
    Database db;
    ASSERT_TRUE(db.Connect(s_dir->filePath(QStringLiteral("game.data")), "rules-test"));
    const std::vector<std::string> problems = scenario::Validate(db);
    // The message is built only on failure, when problems is non-empty, so front is read only
    // then.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

struct BrokenCase {
    const char* what;
    const char* sql;
    const char* expected; // a problem containing this text (it names the row)
    // A second text that must appear in the same problem, usually the rule's wording.
    const char* expected2;
};

TEST_F(ScenarioRules, EachBrokenRowIsRejectedAndNamed)
{
    ASSERT_TRUE(s_compiled);
    // Each case changes the compiled data with one statement; the expected texts name the row, by
    // ID or rowid, and the rule broken.
    const BrokenCase cases[] = {
        {"arrival at the morning mark", "UPDATE Appearance SET Date = '1863-07-02 07:50:00' WHERE ID = 1500", "(ID 1500)", "outside 08:00:00"},
        {"arrival in the night", "UPDATE Appearance SET Date = '1863-07-01 21:00:00' WHERE ID = 1500", "(ID 1500)", "never be read"},
        {"date without leading zeros", "UPDATE Appearance SET Date = '1863-7-2 09:00:00' WHERE ID = 1500", "(ID 1500)", "not 'YYYY-MM-DD HH:MM:SS'"},
        {"arrival off the map", "UPDATE Appearance SET Longitude = -77.30 WHERE ID = 1500", "(ID 1500)", "outside the map"},
        {"unit arriving twice", "INSERT INTO Appearance SELECT * FROM Appearance WHERE ID = 1500", "(ID 1500)", "arrives twice"},
        {"unit that never arrives", "DELETE FROM Appearance WHERE ID = 1500", "(ID 1500)", "never arrives"},
        {"no men", "UPDATE InitialUnits SET Men = 0 WHERE ID = 1111", "(ID 1111)", "Men must be above 0"},
        {"artillery without guns", "UPDATE InitialUnits SET ArtilleryPieces = 0 WHERE ID = 1190", "(ID 1190)", "without guns"},
        {"own parent", "UPDATE InitialUnits SET ParentUnitID = ID WHERE ID = 1100", "(ID 1100)", "its own parent"},
        {"parent loop", "UPDATE InitialUnits SET ParentUnitID = 1110 WHERE ID = 1100", "(ID 1100)", "loops"},
        {"missing parent", "UPDATE InitialUnits SET ParentUnitID = 9999 WHERE ID = 1111", "(ID 1111)", "is no unit"},
        {"commander without portrait", "UPDATE InitialUnits SET CommanderName = 'Col. Nobody' WHERE ID = 1111", "(ID 1111)", "no portrait entry"},
        {"bad portrait file", "UPDATE Portraits SET PortraitFile = 'Thornbury.bmp' WHERE rowid = 3", "Portraits row 3", "capital letters"},
        {"army commander not first", "UPDATE Portraits SET CommanderName = 'Gen. Somebody Else' WHERE rowid = 1", "Portraits row 1", "army commander"},
        {"range beyond a mile", "UPDATE Orders SET Range = 1.5 WHERE rowid = 1", "Orders row 1 ", "range must be"},
        {"move order without a first point",
         "UPDATE Orders SET Move1Latitude = -1, Move2Latitude = -1, Move3Latitude = -1, Move4Latitude = -1 "
         "WHERE rowid = (SELECT o.rowid FROM Orders o JOIN InitialUnits u ON u.ID = o.ID WHERE u.Type = 1 ORDER BY o.rowid LIMIT 1)",
         "Orders row", "needs a first move point"},
        {"move point off the map", "UPDATE Orders SET Move1Longitude = -78 WHERE rowid = 1", "Orders row 1 ", "outside the map"},
        {"order before its unit arrives", "UPDATE Orders SET Date = '1863-07-01 08:05:00' WHERE ID = 1310", "(ID 1310, 1863-07-01 08:05:00)", "has not arrived"},
        {"order at night", "UPDATE Orders SET Date = '1863-07-02 06:00:00' WHERE rowid = 1", "Orders row 1 ", "outside 08:00:00"},
        {"fire support before any enemy",
         "UPDATE Appearance SET Date = '1863-07-01 16:00:00' WHERE ID IN (SELECT ID FROM InitialUnits WHERE GeoEntityID = 2)",
         "(ID 1790, 1863-07-01 10:00:00)", "before any enemy"},
        {"Confederates winning before they fight",
         "UPDATE Appearance SET Latitude = 39.80, Longitude = -77.21 WHERE ID IN (SELECT ID FROM InitialUnits WHERE GeoEntityID = 2)",
         "Appearance: ", "mean distance"},
        {"a saved game shipped", "INSERT INTO SavedGames VALUES (1, 1863, 7, 1, 9, 0, 0, 1)", "SavedGames", "ship empty"},
        {"a window row shipped", "INSERT INTO MainWindow VALUES (10, 50, 800, 600)", "MainWindow", "empty"},
    };
    Database db;
    ASSERT_TRUE(db.Connect(s_dir->filePath(QStringLiteral("game.data")), "rules-test"));
    for (const BrokenCase& c : cases) {
        // Each change runs inside its own transaction, so the next case starts from the compiled
        // data.
        Database::Transaction undo(db);
        // The change must succeed as SQL, or the case would test nothing; ASSERT ends the whole
        // test here.
        ASSERT_TRUE(db.SQLExecute(c.sql)) << c.what << ": " << db.ErrorMessage();
        const std::vector<std::string> problems = scenario::Validate(db);
        // A case passes if any single problem holds both texts.
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(c.expected) != std::string::npos && p.find(c.expected2) != std::string::npos;
        });
        EXPECT_TRUE(found) << c.what << ": " << (problems.empty() ? std::string("no problem reported") : problems.front());
        undo.Rollback();
    }
    // A final validation shows that every rollback restored the data.
    EXPECT_TRUE(scenario::Validate(db).empty()) << "the cases must leave the database as it was";
}

// A copy of the shipped scenario's sources.
void CopyScenario(const QTemporaryDir& src)
{
    // Copies each script file and the portrait table into the given folder, so a test can change
    // the copy.
    for (const std::string& name : scenario::ScriptFiles())
        ASSERT_TRUE(QFile::copy(ScenarioDir() + "/" + QString::fromStdString(name), src.filePath(QString::fromStdString(name))));
    ASSERT_TRUE(QFile::copy(ScenarioDir() + "/portraits.tsv", src.filePath(QStringLiteral("portraits.tsv"))));
}

TEST(ScenarioCompiler, ASqlErrorLeavesNoFile)
{
    QTemporaryDir src, out;
    CopyScenario(src);
    QFile orders(src.filePath(QStringLiteral("orders.sql")));
    ASSERT_TRUE(orders.open(QIODevice::Append));
    // Appends an INSERT of a single value to the orders script; compiling must then fail with a
    // problem mentioning SQL.
    orders.write("INSERT INTO Orders VALUES ('1863-07-01 09:00:00');\n");
    orders.close();
    std::vector<std::string> problems;
    const QString target = out.filePath(QStringLiteral("game.data"));
    EXPECT_FALSE(scenario::Compile(src.path(), target, "k", problems));
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("SQL"), std::string::npos) << problems.front();
    // After a failed compile, neither the target nor its .tmp sibling may remain.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
}

// A schema whose table lacks a column the checks read: the build is refused with the column named,
// and leaves no file behind.
TEST(ScenarioCompiler, ATableWithoutAColumnTheChecksReadLeavesNoFile)
{
    QTemporaryDir src, out;
    CopyScenario(src);
    std::string schema;
    ASSERT_TRUE(scenario::ReadTextFile(src.filePath(QStringLiteral("schema.sql")), schema));
    // Renames Heading to Bearing where a column list ends with Latitude and Heading; exactly one
    // problem, naming Heading, is expected.
    const std::string column = "Latitude real, Heading integer);";
    const size_t at = schema.find(column);
    ASSERT_NE(at, std::string::npos);
    schema.replace(at, column.size(), "Latitude real, Bearing integer);");
    QFile file(src.filePath(QStringLiteral("schema.sql")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(schema.c_str());
    file.close();

    std::vector<std::string> problems;
    const QString target = out.filePath(QStringLiteral("game.data"));
    EXPECT_FALSE(scenario::Compile(src.path(), target, "k", problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().find("Heading"), std::string::npos) << problems.front();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
}

} // namespace
