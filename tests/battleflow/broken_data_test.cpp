// The shipped tables with one thing broken: a battle that cannot be set up says why and goes no
// further; a row the game cannot use is reported once and left out while the rest of the battle
// goes on; a saved game holding a value the game cannot hold is not restored and the battle in
// play stays as it was. None of it writes to the game database.

#include "BattleFixture.h"

#include "battleflow/HeadlessRun.h"
#include "foundation/modDatabase.h"
#include "support/BrokenGameData.h"
#include "support/DamagedFile.h"
#include "support/GameFolder.h"
#include "units/clsUnitObject.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

using namespace battletest;

namespace {

using testsupport::Breakage;
using testsupport::Sql;

// The battle's game thread computes nothing.
void UseStubThread(Battle& battle)
{
    battle.SetGameThreadFactory([](std::shared_ptr<Semaphore> semaphore, Battlefield& on) {
        return std::unique_ptr<clsGameThread>(
            std::make_unique<StubGameThread>(std::move(semaphore), on));
    });
}

// The shipped battle on a copy of game.data, with a game thread that computes nothing.
struct ShippedBattle {
    ShippedBattle()
    {
        battle.SetLockstep(true);
        UseStubThread(battle);
    }

    bool Break(const Breakage& breakage)
    {
        Database& database = *modDatabase::GameDatabase();
        const bool broken = breakage(database);
        EXPECT_TRUE(broken) << database.ErrorMessage();
        return broken;
    }
    QByteArray Hash() const { return testsupport::FileHash(folder.Path(QStringLiteral("game.data"))); }
    // The clock at 10:00 of the first day, with the arrivals and scheduled orders due by then.
    void PlayToTen()
    {
        battle.SetGameDate(At(1, 10, 0, 0));
        battle.CheckForNewUnits();
        battle.CheckForNewOrders();
    }
    int32_t Units()
    {
        BattleLock lock(map.BattleMutex());
        return map.Roster().UnitObjectCount() + 1;
    }
    std::shared_ptr<clsUnitObject> Unit(int32_t id)
    {
        BattleLock lock(map.BattleMutex());
        return map.Roster().FindUnit(id);
    }

    GameFolder folder;
    Battlefield map;
    HeadlessScreen screen;
    Battle battle{map, screen};
};

// A small scenario's battle, set up and running at the top speed, with a game thread that
// computes nothing.
struct RunningBattle {
    explicit RunningBattle(const std::string& rows)
        : database(testsupport::TempDatabase::SavedGamesLayout::Current, std::string(kScenarioTables) + rows)
    {
        EXPECT_TRUE(database.Valid()) << database.Failure();
        EXPECT_TRUE(database.OpenAsGameDatabase());
        battle.SetLockstep(true);
        UseStubThread(battle);
        open = battle.Open();
        EXPECT_TRUE(open) << battle.SetUpFailure();
        battle.RespondToGoStop(true);
    }

    testsupport::TempDatabase database;
    Battlefield map;
    HeadlessScreen screen{60};
    Battle battle{map, screen};
    bool open = false;
};

TEST(BrokenScenario, ABattleThatCannotBeSetUpSaysWhyAndGoesNoFurther)
{
    for (const testsupport::UnplayableScenario& c : testsupport::UnplayableScenarios()) {
        SCOPED_TRACE(c.name);
        ShippedBattle shipped;
        ASSERT_TRUE(shipped.Break(c.breakage));
        const QByteArray before = shipped.Hash();

        EXPECT_FALSE(shipped.battle.Open());
        ASSERT_EQ(shipped.screen.Messages().size(), 1u);
        const std::string& message = shipped.screen.Messages()[0];
        EXPECT_EQ(message.rfind(std::string("The battle could not be set up: ") + c.says, 0), 0u) << message;
        EXPECT_EQ(shipped.battle.SetUpFailure(), message);
        EXPECT_EQ(shipped.battle.GameThread(), nullptr);
        EXPECT_EQ(shipped.Units(), 0);
        EXPECT_EQ(shipped.Hash(), before) << "nothing is written";
    }
}

TEST(BrokenScenario, ARowThatCannotBeUsedIsReportedOnceAndLeftOut)
{
    int32_t shippedUnits = 0;
    {
        ShippedBattle shipped;
        ASSERT_TRUE(shipped.battle.Open());
        EXPECT_TRUE(shipped.screen.Messages().empty());
        shipped.PlayToTen();
        shippedUnits = shipped.Units();
        ASSERT_NE(shipped.Unit(1790), nullptr);
        ASSERT_TRUE(shipped.Unit(2111)->HasOrders());
    }

    // The horse artillery 1790 arrives in the opening deployment; Faulconer's Brigade 2111 is
    // ordered forward at 08:30.
    const char* const kFirstOrder = " WHERE ID = 2111 AND Date = '1863-07-01 08:30:00';";
    const struct {
        const char* name;
        std::string sql;
        const char* says;
        int32_t leftOutUnit; // 0: every unit comes
        bool orderLeftOut;   // 2111 gets no order at 08:30
        size_t rows = 1;     // rows left out
    } cases[] = {
        {"a date that is no date", "UPDATE Appearance SET Date = 'garbage' WHERE ID = 1790;",
         "Appearance, the arrival of unit 1790 dated garbage: Date 'garbage' is not a date", 1790, false},
        {"an impossible date", "UPDATE Appearance SET Date = '1863-06-31 08:00:00' WHERE ID = 1790;",
         "Date '1863-06-31 08:00:00' is not a date", 1790, false},
        {"an arrival before the battle",
         "UPDATE Appearance SET Date = '1863-07-01 07:50:00' WHERE ID = 1790;",
         "Appearance, the arrival of unit 1790 dated 1863-07-01 07:50:00: it is dated before the "
         "battle; the first arrivals are those after 1863-07-01 07:50:00",
         1790, false},
        {"a unit that arrives twice",
         "INSERT INTO Appearance SELECT ID, '1863-07-01 09:00:00', Longitude, Latitude, Heading "
         "FROM Appearance WHERE ID = 1790;",
         "Appearance, the arrival of unit 1790 dated 1863-07-01 09:00:00: the unit already "
         "arrives 1863-07-01 08:00:00",
         0, false},
        {"negative men", "UPDATE InitialUnits SET Men = -5000 WHERE ID = 1790;",
         "InitialUnits, unit 1790 (Horse Artillery Brigade): Men is -5000; it must be 0 or more",
         1790, false},
        {"a unit that cannot march", "UPDATE InitialUnits SET Speed = 0 WHERE ID = 1790;",
         "InitialUnits, unit 1790 (Horse Artillery Brigade): Speed is 0; it must be above 0", 1790,
         false},
        {"a place far off the map", "UPDATE Appearance SET Longitude = 1e308 WHERE ID = 1790;",
         "Longitude 1e+308 is far outside the map", 1790, false},
        {"no place", "UPDATE Appearance SET Latitude = NULL WHERE ID = 1790;", "Latitude is empty",
         1790, false},
        {"an endless speed", "UPDATE InitialUnits SET Speed = 9e999 WHERE ID = 1790;",
         "Speed is not a finite number", 1790, false},
        // 1790's three orders are then for a unit that never comes, and are told too.
        {"an arrival of a unit that does not exist",
         "UPDATE Appearance SET ID = 424242 WHERE ID = 1790;", "no unit 424242 in InitialUnits",
         1790, false, 4},
        {"an order to march off the map", "UPDATE Orders SET Move1Latitude = 1e308" + std::string(kFirstOrder),
         "Orders, the order to unit 2111 dated 1863-07-01 08:30:00: Move1Latitude 1e+308 is far outside the map",
         0, true},
        {"an order to fire beyond the map", "UPDATE Orders SET Range = 1e308" + std::string(kFirstOrder),
         "Range is 1e+308; it must be", 0, true},
        {"an order with a gap in its route",
         "UPDATE Orders SET Move2Latitude = Move1Latitude, Move2Longitude = Move1Longitude, "
         "Move1Latitude = -1" + std::string(kFirstOrder),
         "Move1 is no point, but a later move point is set", 0, true},
        {"an order for a unit that does not exist", "UPDATE Orders SET ID = 424242" + std::string(kFirstOrder),
         "Orders, the order to unit 424242 dated 1863-07-01 08:30:00: no unit 424242 in InitialUnits",
         0, true},
        {"an order for a unit that never comes",
         "INSERT INTO InitialUnits SELECT 4243, GeoEntityID, Type, Echelon, CCC, Aggression, "
         "CommanderName, Name, Men, ArtilleryPieces, ParentUnitID, SensorRange, Speed FROM "
         "InitialUnits WHERE ID = 2111; UPDATE Orders SET ID = 4243" + std::string(kFirstOrder),
         "Orders, the order to unit 4243 dated 1863-07-01 08:30:00: unit 4243 never arrives", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedBattle shipped;
        ASSERT_TRUE(shipped.Break(Sql(c.sql)));
        const QByteArray before = shipped.Hash();

        ASSERT_TRUE(shipped.battle.Open());
        ASSERT_EQ(shipped.screen.Messages().size(), 1u);
        const std::string& message = shipped.screen.Messages()[0];
        EXPECT_EQ(message.rfind(c.rows == 1 ? "A row of the scenario cannot be used and is left out of the battle:\n"
                                            : "Rows of the scenario that cannot be used are left out of the battle:\n",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(shipped.battle.LeftOutRows().size(), c.rows) << message;

        shipped.PlayToTen();
        EXPECT_EQ(shipped.screen.Messages().size(), 1u) << "reported once";
        EXPECT_EQ(shipped.Units(), shippedUnits - (c.leftOutUnit != 0 ? 1 : 0));
        if (c.leftOutUnit != 0) {
            EXPECT_EQ(shipped.Unit(c.leftOutUnit), nullptr);
        }
        EXPECT_EQ(shipped.Unit(2111)->HasOrders(), !c.orderLeftOut);
        EXPECT_EQ(shipped.Hash(), before) << "nothing is written";
    }
}

// A run that cannot start says why, in the words the player is told: a battle that cannot be
// set up, a game.data that cannot be opened.
TEST(BrokenScenario, TheHeadlessRunnerFailsWithThePlayersMessage)
{
    const auto script = [](const char* sql) {
        return [sql](const QString&) { return modDatabase::GameDatabase()->ExecuteScript(sql); };
    };
    const struct {
        const char* name;
        std::function<bool(const QString& path)> breakage;
        const char* begins;
        const char* says;
    } cases[] = {
        {"a scenario table missing", script("DROP TABLE Appearance;"),
         "The battle could not be set up: the table Appearance is missing.", ""},
        {"its first page damaged",
         [](const QString& path) {
             modDatabase::CloseGameDatabase();
             return testsupport::DamagePage(path, 1);
         },
         "cannot open the game database: ", " cannot be read with the key in game.key"},
        {"a view in place of a saved-game table",
         script("DROP TABLE SavedUnits; CREATE VIEW SavedUnits AS SELECT * FROM SavedWaypoints;"),
         "cannot open the game database: ", "a view in place of the table SavedUnits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        ASSERT_TRUE(c.breakage(folder.Path(QStringLiteral("game.data"))));
        modDatabase::CloseGameDatabase();

        HeadlessRunOptions options;
        options.days = 1;
        options.runFolder = folder.Path(QStringLiteral("."));
        const HeadlessRunResult result = RunHeadlessBattle(options);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failure.rfind(c.begins, 0), 0u) << result.failure;
        EXPECT_NE(result.failure.find(c.says), std::string::npos) << result.failure;
        EXPECT_EQ(result.ticks, 0);
    }
}

// A page of the file that cannot be read, in a small scenario with an index of its own: the
// set-up reads every page the battle may read later and refuses the battle naming the table;
// the saved games' pages are no part of setting up a battle.
TEST(DamagedScenario, APageThatCannotBeReadEndsTheSetUpNamingItsTable)
{
    const struct {
        const char* page; // a table or index, whose root (and only) page is damaged
        const char* table; // nullptr: the battle is set up
    } cases[] = {
        {"InitialUnits", "InitialUnits"},
        {"Appearance", "Appearance"},
        {"Orders", "Orders"},
        {"AppearanceByDate", "Appearance"}, // the arrivals of a tick may be looked up through it
        {"GeneralPreferences", "GeneralPreferences"},
        {"SavedUnits", nullptr},
        {"SavedGames", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        testsupport::TempDatabase database(
            testsupport::TempDatabase::SavedGamesLayout::Current,
            std::string(kScenarioTables) + UnitRow(1, 1, 1, 2, -1, "First") +
                ArrivalRow("1", "1863-07-01 08:00:00") + OrderRow(1, "1863-07-01 09:00:00") +
                "CREATE INDEX AppearanceByDate ON Appearance (Date);");
        ASSERT_TRUE(database.Valid()) << database.Failure();
        int page = 0;
        {
            const std::unique_ptr<Database> connection = database.Open();
            page = testsupport::RootPage(*connection, c.page);
        }
        ASSERT_GT(page, 0);
        ASSERT_TRUE(testsupport::DamagePage(database.Path(), page));
        ASSERT_TRUE(database.OpenAsGameDatabase());

        Battlefield map;
        HeadlessScreen screen;
        Battle battle(map, screen);
        UseStubThread(battle);
        if (c.table == nullptr) {
            EXPECT_TRUE(battle.Open()) << battle.SetUpFailure();
            continue;
        }
        EXPECT_FALSE(battle.Open());
        EXPECT_EQ(battle.SetUpFailure(), std::string("The battle could not be set up: the table ") +
                                             c.table + " cannot be read. game.data is damaged.");
        ASSERT_EQ(screen.Messages().size(), 1u);
    }
}

// A read that fails while the battle runs (here another program holds the file) is never
// taken for a window without rows: the player is told once for each table, and the clock runs
// on once the message is read.
TEST(DamagedScenario, AReadThatFailsDuringTheBattleIsToldOnce)
{
    RunningBattle run(UnitRow(1, 1, 1, 2, -1, "First") + UnitRow(2, 1, 1, 2, -1, "Second") +
                      UnitRow(3, 1, 1, 2, -1, "Third") + ArrivalRow("1", "1863-07-01 08:00:00") +
                      ArrivalRow("2", "1863-07-01 09:00:00") + ArrivalRow("3", "1863-07-01 10:00:00") +
                      OrderRow(1, "1863-07-01 09:00:00"));
    ASSERT_TRUE(run.open);

    const std::unique_ptr<Database> holder = run.database.Open();
    ASSERT_TRUE(holder->SQLExecute("BEGIN EXCLUSIVE"));
    modDatabase::GameDatabase()->SetBusyWait(0);
    run.battle.SetGameDate(At(1, 8, 59, 0));
    run.battle.RunGame(); // to 09:00:12, with an arrival and an order due
    run.battle.RunGame();
    const std::string held = " game.data is in use by another program, perhaps another copy of "
                             "Dunsmarrow. Try again in a moment.";
    EXPECT_EQ(run.screen.Messages(),
              (std::vector<std::string>{
                  "The table Appearance cannot be read: reinforcements due by 1863-07-01 "
                  "09:00:12 may not come." + held,
                  "The table Orders cannot be read: orders due by 1863-07-01 09:00:12 may not be "
                  "given." + held}));
    EXPECT_TRUE(run.screen.TimerOn()) << "the clock runs on";

    ASSERT_TRUE(holder->SQLExecute("ROLLBACK"));
    run.battle.SetGameDate(At(1, 9, 59, 0));
    run.battle.RunGame();
    BattleLock lock(run.map.BattleMutex());
    EXPECT_NE(run.map.Roster().FindUnit(3), nullptr) << "the reads go on once the file is free";
}

// A scenario table that another program takes out of the file while the battle runs is told as
// a read that failed, never taken for a window without rows.
TEST(DamagedScenario, ATableGoneDuringTheBattleIsTold)
{
    const std::string laidOut = " game.data is not laid out as this version of Dunsmarrow expects (table ";
    const struct {
        const char* change;
        std::string says;
    } cases[] = {
        {"DROP TABLE Appearance", "The table Appearance cannot be read: reinforcements due by "
                                  "1863-07-01 09:00:12 may not come." + laidOut + "Appearance)."},
        {"DROP TABLE Orders", "The table Orders cannot be read: orders due by 1863-07-01 09:00:12 "
                              "may not be given." + laidOut + "Orders)."},
        {"DROP TABLE InitialUnits",
         "The table InitialUnits cannot be read: reinforcements due by 1863-07-01 09:00:12 may "
         "not come." + laidOut + "InitialUnits)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        RunningBattle run(UnitRow(10, 1, 100, 3, -1, "Headquarters") + UnitRow(1, 1, 1, 2, -1, "First") +
                          ArrivalRow("1", "1863-07-01 08:00:00") + ArrivalRow("10", "1863-07-01 09:00:00") +
                          OrderRow(1, "1863-07-01 09:00:00"));
        ASSERT_TRUE(run.open);
        const auto other = run.database.Open();
        ASSERT_TRUE(other->SQLExecute(c.change)) << other->ErrorMessage();
        run.battle.SetGameDate(At(1, 8, 59, 0));
        run.battle.RunGame(); // to 09:00:12, with an arrival and an order due
        EXPECT_EQ(run.screen.Messages(), std::vector<std::string>{c.says});
    }

    // The pace of a headquarters is looked up by a column that InitialUnits no longer has.
    RunningBattle run(UnitRow(1, 1, 1, 2, -1, "First") + ArrivalRow("1", "1863-07-01 08:00:00"));
    const auto other = run.database.Open();
    ASSERT_TRUE(other->ExecuteScript("DROP TABLE InitialUnits; CREATE TABLE InitialUnits (ID integer, "
                                     "Echelon integer, Speed double);"))
        << other->ErrorMessage();
    try {
        run.battle.LoadSpeed(10);
        ADD_FAILURE() << "taken for a headquarters without brigades";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.Table(), "InitialUnits");
    }
}

// Every page of the shipped game.data damaged in turn: the battle is either refused at set-up
// with a message, or fought exactly as from the undamaged file, never changed in silence.
// Set-up is checked page by page; the pages it accepts are then damaged all at once and the
// battle fought once: no read of the whole battle touched any of them (a read that fails is
// told), so each of them alone leaves the battle as it was.
TEST(DamagedScenario, EachPageOfTheShippedFileIsRefusedAtSetUpOrChangesNothing)
{
    const int pages = testsupport::PageCount(testsupport::RunDir() + QStringLiteral("/game.data"));
    ASSERT_GT(pages, 20);
    std::vector<int> accepted;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        QTemporaryDir folder;
        const QString data = folder.filePath(QStringLiteral("game.data"));
        ASSERT_TRUE(QFile::copy(testsupport::RunDir() + QStringLiteral("/game.data"), data));
        ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(QFile::copy(testsupport::RunDir() + QStringLiteral("/game.key"),
                                folder.filePath(QStringLiteral("game.key"))));
        ASSERT_TRUE(testsupport::DamagePage(data, page));
        if (!modDatabase::OpenGameDatabase(folder.path())) {
            continue; // the program says so when it opens the file
        }
        {
            Battlefield map;
            HeadlessScreen screen;
            Battle battle(map, screen);
            UseStubThread(battle);
            if (battle.Open()) {
                EXPECT_TRUE(screen.Messages().empty());
                accepted.push_back(page);
            } else {
                EXPECT_NE(battle.SetUpFailure().find("cannot be read. game.data is damaged."),
                          std::string::npos)
                    << battle.SetUpFailure();
            }
        }
        modDatabase::CloseGameDatabase();
    }
    // The scenario's pages are read at set-up; the saved games' (empty as shipped) are not.
    EXPECT_LT(accepted.size(), static_cast<size_t>(pages) / 2);
    EXPECT_GE(accepted.size(), 11u) << "the saved-game tables and their indexes";

    GameFolder folder;
    modDatabase::CloseGameDatabase();
    for (const int page : accepted) {
        ASSERT_TRUE(testsupport::DamagePage(folder.Path(QStringLiteral("game.data")), page));
    }
    HeadlessRunOptions options;
    options.runFolder = folder.Path(QStringLiteral("."));
    const HeadlessRunResult result = RunHeadlessBattle(options);
    ASSERT_TRUE(result.ok) << result.failure;
    EXPECT_TRUE(result.messages.empty()) << result.messages.front();
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  static_cast<unsigned long long>(result.checksum));
    EXPECT_STREQ(checksum, "70861cdba62fda08") << "the shipped battle, as the runner fights it";
}

TEST(BrokenSave, ASaveHoldingWhatTheGameCannotHoldIsNotRestored)
{
    ShippedBattle shipped;
    ASSERT_TRUE(shipped.battle.Open());
    // Past 08:30: Confederate brigades march on their orders, so the save has legs and orders.
    shipped.battle.SetGameDate(At(1, 8, 31, 0));
    shipped.battle.CheckForNewUnits();
    shipped.battle.CheckForNewOrders();
    const int32_t whole = shipped.battle.SaveGame();
    ASSERT_GT(whole, 0);

    const std::string firstUnit =
        " WHERE SaveID = {id} AND rowid = (SELECT rowid FROM SavedUnits WHERE SaveID = {id} ORDER BY rowid LIMIT 1);";
    const struct {
        const char* name;
        std::string sql; // {id} stands for the save's number
        const char* says;
    } cases[] = {
        {"no year", "UPDATE SavedGames SET Year = NULL WHERE SaveID = {id};",
         "the game's clock and side: Year is empty"},
        {"month 13", "UPDATE SavedGames SET Month = 13 WHERE SaveID = {id};",
         "Month is 13; it must be 12 or less"},
        {"the largest year", "UPDATE SavedGames SET Year = 2147483647 WHERE SaveID = {id};",
         "Year is 2147483647; it must be 9999 or less"},
        {"31 June", "UPDATE SavedGames SET Month = 6, Day = 31 WHERE SaveID = {id};",
         "the date 1863-06-31 does not exist"},
        {"the largest second", "UPDATE SavedGames SET Second = 2147483647 WHERE SaveID = {id};",
         "Second is 2147483647; it must be 59 or less"},
        {"no side", "UPDATE SavedGames SET SideToPlay = NULL WHERE SaveID = {id};", "SideToPlay is empty"},
        {"negative men", "UPDATE SavedUnits SET Men = -5000" + firstUnit, "Men is -5000; it must be 0 or more"},
        {"more dead than men", "UPDATE SavedUnits SET Dead = Men + 1" + firstUnit, "Dead is "},
        {"far off the map", "UPDATE SavedUnits SET Latitude = 1e308" + firstUnit,
         "Latitude 1e+308 is too far from the map for the game to hold"},
        {"an endless longitude", "UPDATE SavedUnits SET Longitude = -9e999" + firstUnit,
         "Longitude is not a finite number"},
        {"fatigue that is no number", "UPDATE SavedUnits SET Fatigue = 'tired'" + firstUnit,
         "Fatigue 'tired' is not a number"},
        {"a leg off the map", "UPDATE SavedWaypoints SET DestinationLongitude = 1e308 WHERE SaveID = {id};",
         "DestinationLongitude 1e+308 is too far from the map"},
        {"an order off the map", "UPDATE SavedOrders SET Move1Latitude = 1e308 WHERE SaveID = {id};",
         "Move1Latitude 1e+308 is far outside the map"},
        {"a retreat off the map",
         "INSERT INTO SavedRetreatPlans SELECT SaveID, ID, 6, 1, 1e308, 0 FROM SavedUnits" + firstUnit,
         "RetreatPointLatitude 1e+308 is too far from the map"},
    };

    // Something else in play when the restores are tried.
    shipped.PlayToTen();
    const int32_t units = shipped.Units();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A save of its own for each case, broken in one place.
        const int32_t saveID = shipped.battle.SaveGame();
        ASSERT_GT(saveID, 0);
        std::string sql = c.sql;
        for (size_t at = sql.find("{id}"); at != std::string::npos; at = sql.find("{id}")) {
            sql.replace(at, 4, std::to_string(saveID));
        }
        ASSERT_TRUE(shipped.Break(Sql(sql)));
        const QByteArray before = shipped.Hash();

        try {
            shipped.battle.RestoreGame(saveID);
            ADD_FAILURE() << "the broken save was restored";
        } catch (const SavedGameError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("Saved game " + std::to_string(saveID) + " could not be read: ", 0), 0u)
                << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
        EXPECT_EQ(shipped.battle.GameDate(), At(1, 10, 0, 0));
        EXPECT_EQ(shipped.Units(), units);
        EXPECT_EQ(shipped.Hash(), before) << "nothing is written";
    }
    // The save left whole comes back.
    EXPECT_TRUE(shipped.battle.RestoreGame(whole));
    EXPECT_EQ(shipped.battle.GameDate(), At(1, 8, 31, 0));
}

} // namespace
