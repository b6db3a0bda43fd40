// Saved games: a battle written to the six saved-game tables comes back whole (every stored
// value of every unit, legs in order, retreat plans, orders issued again, clock, marks and
// side); the night after a restore; a save the database refuses part-way leaves nothing; save
// numbers; deleting; a restore that cannot read the save whole leaves the battle alone and names
// what it could not read; both wait for a running tick.

#include "BattleFixture.h"

#include "battleflow/BattleOutcome.h"

#include "engine/clsSituation.h"
#include "engine/clsTheater.h"
#include "foundation/modDatabase.h"
#include "support/DamagedFile.h"
#include "support/test_support.h"
#include "units/UnitCodes.h"
#include "units/clsOrders.h"
#include "units/clsRetreatPlan.h"
#include "units/clsUnitObject.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

using namespace battletest;

namespace {

const char* const kSavedTables[] = {"SavedGames",        "SavedUnits",
                                    "SavedWaypoints",    "SavedRetreatPlans",
                                    "SavedRetreatPlanWaypoints", "SavedOrders"};

modGIS::PolarCoordinate Point(double north, double east)
{
    return {kLatitude + north, kLongitude + east};
}

modGIS::Waypoint Leg(const modGIS::PolarCoordinate& from, const modGIS::PolarCoordinate& to,
                     double terrain)
{
    modGIS::Waypoint leg;
    leg.Origin = from;
    leg.Destination = to;
    leg.TerrainFactor = terrain;
    return leg;
}

const char* EchelonText(int32_t echelon)
{
    static const char* const names[] = {"Battalion", "Brigade", "Division", "Corps", "Army"};
    return names[echelon - 1];
}

// A unit whose every stored value is one no setter would give it: doubles without a short
// decimal form, a supply above 1, odd codes, a name with a quote in it.
std::shared_ptr<clsUnitObject> OddUnit(Battlefield& map, int32_t side, int32_t type,
                                       int32_t echelon, int32_t id, const std::string& name,
                                       const modGIS::PolarCoordinate& at)
{
    auto unit = std::make_shared<clsUnitObject>(&map, side, type, echelon, at.Longitude,
                                                at.Latitude);
    const double k = id;
    clsUnitObject::StoredFields f = unit->Stored();
    f.Heading = 17 + id % 300;
    f.Speed = 5.0 / 3 + k;
    f.WaypointTotalTime = 0.1 + 0.2 + k;
    f.GeoEntityID = side;
    f.ID = id;
    f.CommanderName = "Col. O'Hara of " + name;
    f.EchelonName = EchelonText(echelon);
    f.ParentUnitID = id / 10;
    f.WeaponRange = 0.4 + 1.0 / (3 * k);
    f.Operability = 0.9 - 1e-13 * k;
    f.SensorRange = 2.0 / 7;
    f.CCC = 0.8 + 1.0 / 11 / k;
    f.Type = type;
    f.Men = 1000 + id;
    f.Supply = 1.0 + 1.0 / k; // as stored, unclamped
    f.Name = name;
    f.Fatigue = 1.0 / 9 + 1e-9 * k;
    f.Dead = 123 + id;
    f.Posture = 3 + id % 5;
    f.SpeedPercentage = 0.7 + 1.0 / 13;
    f.AimPoint = Point(1.0 / 97, -1.0 / 89);
    f.ROE = id % 3;
    f.AimPointSet = id % 2 == 1;
    f.ArtilleryPieces = 6 + id % 4;
    f.Orders = 1 + id % 7;
    f.ShellType = 1 + id % 2;
    f.Aggression = 1.0 / 3 + k;
    f.RetreatCount = id % 4;
    f.ArtilleryLoadingSeconds = 12.5 + 1.0 / 7;
    f.Visible = id % 2 == 0;
    f.ArtilleryRounds = 71 + id % 5;
    f.InfantryCavalryRounds = 33 + id % 5;
    unit->Restore(f);
    return unit;
}

void ExpectSameFields(const clsUnitObject::StoredFields& a, const clsUnitObject::StoredFields& b)
{
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(Heading);
    SAME(Speed);
    SAME(WaypointTotalTime);
    SAME(GeoEntityID);
    SAME(ID);
    SAME(CommanderName);
    SAME(EchelonName);
    SAME(ParentUnitID);
    SAME(WeaponRange);
    SAME(Operability);
    SAME(SensorRange);
    SAME(CCC);
    SAME(Type);
    SAME(Men);
    SAME(Supply);
    SAME(Name);
    SAME(Fatigue);
    SAME(Dead);
    SAME(Posture);
    SAME(SpeedPercentage);
    SAME(AimPoint.Latitude);
    SAME(AimPoint.Longitude);
    SAME(ROE);
    SAME(AimPointSet);
    SAME(ArtilleryPieces);
    SAME(Orders);
    SAME(ShellType);
    SAME(Aggression);
    SAME(RetreatCount);
    SAME(ArtilleryLoadingSeconds);
    SAME(Visible);
    SAME(ArtilleryRounds);
    SAME(InfantryCavalryRounds);
#undef SAME
}

void ExpectSameLegs(const std::vector<modGIS::Waypoint>& a, const std::vector<modGIS::Waypoint>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("leg " + std::to_string(i));
        EXPECT_EQ(a[i].Origin.Latitude, b[i].Origin.Latitude);
        EXPECT_EQ(a[i].Origin.Longitude, b[i].Origin.Longitude);
        EXPECT_EQ(a[i].Destination.Latitude, b[i].Destination.Latitude);
        EXPECT_EQ(a[i].Destination.Longitude, b[i].Destination.Longitude);
        EXPECT_EQ(a[i].TerrainFactor, b[i].TerrainFactor);
    }
}

std::vector<modGIS::Waypoint> PlanLegs(const clsRetreatPlan& plan)
{
    std::vector<modGIS::Waypoint> legs;
    for (int32_t i = 0; i <= plan.WaypointCount(); ++i) {
        legs.push_back(plan.Waypoint(i));
    }
    return legs;
}

std::shared_ptr<clsOrders> MarchOrder(int32_t id)
{
    clsOrders::Values values;
    values.Date = "1863-07-02 13:00:00";
    values.Echelon = "B";
    values.CommanderName = "Gen. Test";
    values.ID = id;
    values.Moves = {Point(0.004, 0.006), Point(0.008, 0.002)}; // the last two stay unused
    values.Heading = 90;
    values.Range = 0.75;
    values.Engage = 1;
    return std::make_shared<clsOrders>(values);
}

// The headless screen, remembering the messages and the side marks it was asked to show.
class SavesScreen : public HeadlessScreen {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowSideToPlay(int32_t side) override { sides.push_back(side); }
    std::vector<std::string> messages;
    std::vector<int32_t> sides;
};

class SavesTest : public BattleFixture {
protected:
    void SetUp() override
    {
        SetUpBattle("", &m_saves);
        m_battle->Open();
        DrainDispatches();
    }

    // Four units with something of everything, the Confederacy to play, the clock at
    // 14:05:09.5 on 2 July:
    // 11 Union infantry, three legs and a retreat plan of two legs, no order;
    // 22 Confederate artillery (the player's side) holding an order;
    // 33 Union cavalry holding a march order (the computer's side) and a retreat plan;
    // 44 Union headquarters with a retreat plan that has no legs left.
    void SetUpWorld()
    {
        Battlefield& map = *m_map;
        auto a = OddUnit(map, 1, UnitType::Infantry, 2, 11, "First Brigade", Point(0, 0));
        a->SetWaypoints({Leg(Point(0, 0), Point(0.001, 0.002), 0.9),
                         Leg(Point(0.001, 0.002), Point(0.003, 0.001), 1.0 / 3),
                         Leg(Point(0.003, 0.001), Point(0.002, -0.004), 0.2)});
        a->SetRetreatPlan(std::make_shared<clsRetreatPlan>(
            kLatitude + 1.0 / 300, kLongitude - 1.0 / 700, PostureCode::Attacking, 2,
            std::vector<modGIS::Waypoint>{Leg(Point(0.01, 0), Point(0.02, 0), 0.45),
                                          Leg(Point(0.02, 0), Point(0.02, 0.01), 0.55)}));
        auto b = OddUnit(map, 2, UnitType::Artillery, 1, 22, "Second Battery", Point(-0.01, 0.01));
        auto c = OddUnit(map, 1, UnitType::Cavalry, 2, 33, "Third Cavalry", Point(0.005, -0.01));
        auto d = OddUnit(map, 1, UnitType::Headquarters, 3, 44, "Fourth Division", Point(0.01, 0.01));
        d->SetRetreatPlan(std::make_shared<clsRetreatPlan>(kLatitude, kLongitude, 6, 2,
                                                           std::vector<modGIS::Waypoint>{}));
        map.Roster().SideToPlay(1);
        b->IssueOrders(MarchOrder(22));
        map.Roster().SideToPlay(2);
        c->IssueOrders(MarchOrder(33));
        c->SetRetreatPlan(std::make_shared<clsRetreatPlan>(kLatitude, kLongitude, 5, 2,
                                                           std::vector<modGIS::Waypoint>{Leg(Point(0, 0), Point(0.001, 0), 0.5)}));
        for (const auto& unit : {a, b, c, d}) {
            map.Roster().PushUnit(unit);
        }
        m_battle->SetGameDate(DateTime::FromFields(1863, 7, 2, 14, 5, 9).AddMilliseconds(500));
        DrainDispatches();
    }

    // Rows of that save in the table; -1 when the table cannot be read.
    int64_t Rows(const char* table, int32_t saveID)
    {
        auto rows = modDatabase::GameDatabase()->SQLSelect(
            "SELECT count(*) FROM " + std::string(table) + " WHERE SaveID = ?1", {int64_t{saveID}});
        return rows && !rows->AtEnd() ? rows->IdxField(0).Int64Value() : -1;
    }

    // Something else in play: another clock, the Union's side, one other unit fighting in a
    // situation.
    void PlaySomethingElse()
    {
        m_battle->SetGameDate(DateTime::FromFields(1863, 7, 3, 9, 0, 0));
        m_map->Roster().SideToPlay(1);
        auto lock = m_map->Roster().LockUnits();
        m_map->Roster().DeleteAllUnits();
        m_map->Roster().UnlockUnits(lock);
        auto other = OddUnit(*m_map, 2, UnitType::Infantry, 2, 99, "Other Brigade", Point(0, 0));
        m_map->Roster().PushUnit(other);
        auto situation = std::make_shared<clsSituation>(m_map.get());
        situation->PushUnit(other);
        other->SetSituation(situation);
        m_map->PushSituation(situation);
    }

    SavesScreen m_saves;
};

TEST_F(SavesTest, ARestoredGameIsTheSavedOne)
{
    SetUpWorld();
    std::vector<clsUnitObject::StoredFields> fields;
    std::vector<std::vector<modGIS::Waypoint>> legs;
    std::vector<modGIS::PolarCoordinate> positions;
    for (int32_t i = 0; i <= m_map->Roster().UnitObjectCount(); ++i) {
        fields.push_back(m_map->Roster().UnitObject(i)->Stored());
        legs.push_back(m_map->Roster().UnitObject(i)->Waypoints());
        positions.push_back(m_map->Roster().UnitObject(i)->PolarCoordinate());
    }
    const std::shared_ptr<clsOrders> savedOrder = m_map->Roster().FindUnit(33)->HeldOrders();

    ASSERT_EQ(m_battle->SaveGame(), 1);
    EXPECT_TRUE(m_saves.messages.empty());
    // Rows: a game, four units, three legs and the two of each march, two plans with legs and
    // one without, the plans' two legs and one, two orders.
    const std::pair<const char*, int64_t> expectedRows[] = {
        {"SavedGames", 1}, {"SavedUnits", 4}, {"SavedWaypoints", 3 + 2 + 2},
        {"SavedRetreatPlans", 3}, {"SavedRetreatPlanWaypoints", 3}, {"SavedOrders", 2}};
    for (const auto& [table, count] : expectedRows) {
        EXPECT_EQ(Rows(table, 1), count) << table;
    }
    {
        // Unused move points keep their -1 through the save.
        auto order = modDatabase::GameDatabase()->SQLSelect(
            "SELECT * FROM SavedOrders WHERE ID = 33");
        ASSERT_TRUE(modDatabase::IsValidRSwRecord(order));
        EXPECT_EQ(order->Field("Move3Latitude").DoubleValue(), -1);
        EXPECT_EQ(order->Field("Move4Longitude").DoubleValue(), -1);
    }

    PlaySomethingElse();
    const long repaints = m_saves.Repaints();
    ASSERT_TRUE(m_battle->RestoreGame(1));

    const DateTime saved = DateTime::FromFields(1863, 7, 2, 14, 5, 9); // the fraction is gone
    EXPECT_EQ(m_battle->GameDate(), saved);
    EXPECT_EQ(m_battle->LastCheckedUnits(), saved);
    EXPECT_EQ(m_battle->LastCheckedOrders(), saved);
    EXPECT_EQ(m_battle->LastCheckedDayChange(), At(2, 8, 0, 0)) << "the saved day began at 08:00";
    EXPECT_EQ(m_map->Roster().SideToPlay(), 2);
    EXPECT_EQ(m_saves.sides, std::vector<int32_t>{2});
    EXPECT_EQ(m_saves.ShownClock(), saved);
    EXPECT_EQ(m_saves.WeatherClock(), saved);
    EXPECT_FALSE(m_map->Ground().MapDirty());
    EXPECT_EQ(m_saves.Repaints(), repaints + 1);
    EXPECT_EQ(m_map->Theater().NumberOfSituations(), -1);

    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 3);
    for (int32_t i = 0; i <= 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(fields[i].ID));
        const clsUnitObject& unit = *m_map->Roster().UnitObject(i);
        ExpectSameFields(unit.Stored(), fields[i]);
        EXPECT_EQ(unit.Latitude(), positions[i].Latitude);
        EXPECT_EQ(unit.Longitude(), positions[i].Longitude);
        ExpectSameLegs(unit.Waypoints(), legs[i]);
        EXPECT_FALSE(unit.IsEngaged());
    }
    const clsUnitObject& a = *m_map->Roster().UnitObject(0);
    ASSERT_TRUE(a.HasRetreatPlan());
    const clsRetreatPlan& plan = *a.RetreatPlan();
    EXPECT_EQ(plan.RetreatPoint().Latitude, kLatitude + 1.0 / 300);
    EXPECT_EQ(plan.RetreatPoint().Longitude, kLongitude - 1.0 / 700);
    EXPECT_EQ(plan.Movement(), PostureCode::Attacking);
    EXPECT_EQ(plan.RetreatReason(), 2);
    ExpectSameLegs(PlanLegs(plan), {Leg(Point(0.01, 0), Point(0.02, 0), 0.45),
                                    Leg(Point(0.02, 0), Point(0.02, 0.01), 0.55)});
    EXPECT_FALSE(a.HasOrders());

    // The player's guns ignore their saved order; the computer's cavalry takes its order again
    // (dropping its plan) and says so; a plan without legs comes back without legs.
    EXPECT_FALSE(m_map->Roster().UnitObject(1)->HasOrders());
    const clsUnitObject& c = *m_map->Roster().UnitObject(2);
    ASSERT_TRUE(c.HasOrders());
    const clsOrders& order = *c.HeldOrders();
    EXPECT_EQ(order.Date(), savedOrder->Date());
    EXPECT_EQ(order.Echelon(), "B");
    EXPECT_EQ(order.Heading(), 90);
    EXPECT_EQ(order.Range(), 0.75);
    EXPECT_EQ(order.Engage(), 1);
    EXPECT_EQ(order.NumberOfMoves(), 1);
    EXPECT_FALSE(c.HasRetreatPlan());
    const clsUnitObject& d = *m_map->Roster().UnitObject(3);
    ASSERT_TRUE(d.HasRetreatPlan());
    EXPECT_EQ(d.RetreatPlan()->RetreatPoint().Latitude, kLatitude);
    EXPECT_EQ(d.RetreatPlan()->RetreatPoint().Longitude, kLongitude);
    EXPECT_EQ(d.RetreatPlan()->Movement(), 6);
    EXPECT_EQ(d.RetreatPlan()->RetreatReason(), 2);
    EXPECT_EQ(d.RetreatPlan()->WaypointCount(), -1);
    EXPECT_EQ(DrainDispatches(), std::vector<std::string>{"Sir, Third Cavalry received orders."});
}

// A restore hands every row to the unit of its own save whose ID it holds: rows of another save
// are not read, however damaged; a row added for a unit joins that unit.
TEST_F(SavesTest, EveryRowGoesToItsOwnUnitOfItsOwnSave)
{
    SetUpWorld();
    std::vector<std::vector<modGIS::Waypoint>> legs;
    for (int32_t i = 0; i <= m_map->Roster().UnitObjectCount(); ++i) {
        legs.push_back(m_map->Roster().UnitObject(i)->Waypoints());
    }
    ASSERT_EQ(m_battle->SaveGame(), 1);
    ASSERT_EQ(m_battle->SaveGame(), 2);
    Database& database = *modDatabase::GameDatabase();
    const modGIS::Waypoint added = Leg(Point(0.01, 0.01), Point(0.011, 0.01), 0.5);
    ASSERT_TRUE(database.ExecuteScript(
        "INSERT INTO SavedWaypoints (SaveID, ID, DestinationLatitude) VALUES (2, 11, 1e999);"
        "INSERT INTO SavedWaypoints (SaveID, ID) VALUES (2, 999);"
        "INSERT INTO SavedUnits (SaveID, ID) VALUES (2, 11);"));
    ASSERT_TRUE(database.SQLExecute(
        "INSERT INTO SavedWaypoints (SaveID, ID, OriginLatitude, OriginLongitude, "
        "DestinationLatitude, DestinationLongitude, TerrainFactor) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {int64_t{1}, 44.0, added.Origin.Latitude, added.Origin.Longitude,
         added.Destination.Latitude, added.Destination.Longitude, added.TerrainFactor}));
    legs[3].push_back(added);

    PlaySomethingElse();
    ASSERT_TRUE(m_battle->RestoreGame(1));
    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 3);
    for (int32_t i = 0; i <= 3; ++i) {
        SCOPED_TRACE("unit " + std::to_string(m_map->Roster().UnitObject(i)->ID()));
        ExpectSameLegs(m_map->Roster().UnitObject(i)->Waypoints(), legs[i]);
    }
}

// Rows that the game never writes are damage to the file: the save is refused by its number,
// naming what is wrong, and the battle in play stays as it was.
TEST_F(SavesTest, ASaveWithRowsTheGameNeverWritesIsRefused)
{
    const struct {
        const char* sql; // run with ?1 the save's number
        const char* says;
    } cases[] = {
        {"DELETE FROM SavedUnits WHERE SaveID = ?1", "it has no units"},
        {"UPDATE SavedUnits SET ID = 11 WHERE SaveID = ?1 AND ID = 22",
         "two units have the ID 11: First Brigade and Second Battery"},
        {"INSERT INTO SavedWaypoints SELECT SaveID, 999, OriginLatitude, OriginLongitude, "
         "DestinationLatitude, DestinationLongitude, TerrainFactor FROM SavedWaypoints "
         "WHERE SaveID = ?1 AND ID = 11",
         "a row of SavedWaypoints with the ID 999 belongs to no unit of the save"},
        {"UPDATE SavedWaypoints SET ID = '11x' WHERE SaveID = ?1",
         "a row of SavedWaypoints with the ID '11x' belongs to no unit"},
        {"UPDATE SavedWaypoints SET ID = 11.5 WHERE SaveID = ?1",
         "a row of SavedWaypoints with the ID 11.5 belongs to no unit"},
        {"UPDATE SavedWaypoints SET ID = NULL WHERE SaveID = ?1",
         "a row of SavedWaypoints with no ID belongs to no unit"},
        {"UPDATE SavedRetreatPlans SET ID = 999 WHERE SaveID = ?1 AND ID = 44",
         "a row of SavedRetreatPlans with the ID 999 belongs to no unit"},
        {"UPDATE SavedRetreatPlanWaypoints SET ID = 999 WHERE SaveID = ?1 AND ID = 33",
         "a row of SavedRetreatPlanWaypoints with the ID 999 belongs to no unit"},
        {"UPDATE SavedOrders SET ID = 999 WHERE SaveID = ?1 AND ID = 22",
         "a row of SavedOrders with the ID 999 belongs to no unit"},
        {"INSERT INTO SavedRetreatPlans SELECT * FROM SavedRetreatPlans WHERE SaveID = ?1 AND ID = 44",
         "the retreat plan of Fourth Division (unit 44): the unit has a second plan"},
        {"INSERT INTO SavedOrders SELECT * FROM SavedOrders WHERE SaveID = ?1 AND ID = 33",
         "the order of Third Cavalry (unit 33): the unit has a second order"},
        {"DELETE FROM SavedRetreatPlans WHERE SaveID = ?1 AND ID = 11",
         "the retreat route of First Brigade (unit 11): it has no plan"},
        // A leg rated 0 would be marched on the spot for ever.
        {"UPDATE SavedWaypoints SET TerrainFactor = 0 WHERE SaveID = ?1",
         "the route of First Brigade (unit 11): TerrainFactor is 0"},
        {"UPDATE SavedRetreatPlanWaypoints SET TerrainFactor = 0 WHERE SaveID = ?1 AND ID = 33",
         "the retreat route of Third Cavalry (unit 33): TerrainFactor is 0"},
        // Anywhere the game can hold is a place; beyond that, and no number, is not.
        {"UPDATE SavedWaypoints SET DestinationLongitude = 1e6 WHERE SaveID = ?1 AND ID = 11",
         "the route of First Brigade (unit 11): DestinationLongitude 1000000 is too far from the "
         "map"},
        {"UPDATE SavedUnits SET Latitude = -1e999 WHERE SaveID = ?1 AND ID = 22",
         "Latitude is not a finite number"},
        {"UPDATE SavedRetreatPlans SET RetreatPointLatitude = 1e9 WHERE SaveID = ?1 AND ID = 11",
         "the retreat plan of First Brigade (unit 11): RetreatPointLatitude 1000000000 is too far"},
    };
    SetUpWorld();
    std::vector<int32_t> saves;
    for (size_t i = 0; i < std::size(cases); ++i) {
        saves.push_back(m_battle->SaveGame());
    }
    const int32_t whole = m_battle->SaveGame();
    PlaySomethingElse();
    const DateTime clock = m_battle->GameDate();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].sql);
        ASSERT_TRUE(modDatabase::GameDatabase()->SQLExecute(cases[i].sql, {int64_t{saves[i]}}));
        try {
            m_battle->RestoreGame(saves[i]);
            ADD_FAILURE() << "the save opened";
        } catch (const SavedGameError& error) {
            const std::string message = error.ForPlayer();
            EXPECT_EQ(message.rfind("Saved game " + std::to_string(saves[i]) + " could not be read: ", 0), 0u)
                << message;
            EXPECT_NE(message.find(cases[i].says), std::string::npos) << message;
        }
        EXPECT_EQ(m_battle->GameDate(), clock);
        ASSERT_EQ(m_map->Roster().UnitObjectCount(), 0);
        EXPECT_EQ(m_map->Roster().UnitObject(0)->ID(), 99);
    }
    // A place a hundred map widths west, which the game still holds, is no damage.
    ASSERT_TRUE(modDatabase::GameDatabase()->SQLExecute(
        "INSERT INTO SavedWaypoints SELECT SaveID, ID, OriginLatitude, OriginLongitude, "
        "DestinationLatitude, -87.0, TerrainFactor FROM SavedWaypoints WHERE SaveID = ?1 AND ID = 11 "
        "LIMIT 1",
        {int64_t{whole}}));
    ASSERT_TRUE(m_battle->RestoreGame(whole));
    const clsUnitObject& first = *m_map->Roster().FindUnit(11);
    EXPECT_EQ(first.Waypoint(first.WaypointCount()).Destination.Longitude, -87.0);
}

TEST_F(SavesTest, AfterARestoreTheNightFallsAtTwentyOClock)
{
    SetUpWorld(); // saved at 14:05:09 on 2 July
    ASSERT_EQ(m_battle->SaveGame(), 1);
    PlaySomethingElse();
    ASSERT_TRUE(m_battle->RestoreGame(1));

    std::vector<DateTime> evenings;
    std::string report;
    m_saves.SetOnStatus([&] {
        evenings.push_back(m_battle->GameDate());
        BattleLock battle(m_map->BattleMutex());
        const BattleOutcome::Outcome outcome = BattleOutcome::Judge(*m_map, m_battle->GameDate());
        report = BattleOutcome::StatusText(outcome.Winner, outcome.Day, outcome.ObjectiveThreatened);
    });
    m_saves.SetSpeedSetting(60); // 72 s a tick
    for (int tick = 0; tick < 400 && evenings.empty(); ++tick) {
        m_battle->RunGame();
    }
    // The first tick past 20:00:00 of the saved day brings the night, reported as day 2.
    ASSERT_EQ(evenings.size(), 1u);
    EXPECT_GT(evenings[0], At(2, 20, 0, 0));
    EXPECT_LE(evenings[0], At(2, 20, 1, 12));
    EXPECT_EQ(report.rfind("After 2 days of fighting", 0), 0u) << report;
    EXPECT_EQ(m_battle->LastCheckedDayChange(), At(3, 8, 0, 0));
    EXPECT_LT(m_battle->GameDate(), At(3, 8, 1, 12));
}

TEST_F(SavesTest, SaveNumbersFollowTheLargest)
{
    // An empty roster still takes a number: the save is its game row alone.
    EXPECT_EQ(m_battle->SaveGame(), 1);
    EXPECT_EQ(Rows("SavedUnits", 1), 0);
    SetUpWorld();
    EXPECT_EQ(m_battle->SaveGame(), 2);
    EXPECT_EQ(m_battle->SaveGame(), 3);
    modDatabase::DeleteGame(3);
    EXPECT_EQ(m_battle->SaveGame(), 3);
    modDatabase::DeleteGame(1);
    EXPECT_EQ(m_battle->SaveGame(), 4);
    // Rows that an older version's delete left behind under a number: the next save passes it,
    // so that they never join a game of their own.
    ASSERT_TRUE(modDatabase::GameDatabase()->SQLExecute("INSERT INTO SavedOrders (SaveID, ID) VALUES (9, 1)"));
    EXPECT_EQ(m_battle->SaveGame(), 10);
    EXPECT_EQ(Rows("SavedOrders", 9), 1);
}

TEST_F(SavesTest, ARefusedRowLeavesNothingOfTheSave)
{
    SetUpWorld();
    ASSERT_EQ(m_battle->SaveGame(), 1);
    std::vector<int64_t> firstSave;
    for (const char* table : kSavedTables) {
        firstSave.push_back(Rows(table, 1));
    }
    for (const char* refused : kSavedTables) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(
            "CREATE TABLE Away AS SELECT * FROM " + std::string(refused) + " ORDER BY rowid; DROP TABLE " +
            std::string(refused) + ";"));
        m_saves.messages.clear();
        EXPECT_EQ(m_battle->SaveGame(), 0);
        ASSERT_EQ(m_saves.messages.size(), 1u);
        // In the player's words, naming the table; the database's own text is for the log.
        EXPECT_EQ(m_saves.messages[0].rfind("The game was not saved. game.data ", 0), 0u)
            << m_saves.messages[0];
        EXPECT_NE(m_saves.messages[0].find(refused), std::string::npos) << m_saves.messages[0];
        EXPECT_EQ(m_saves.messages[0].find("no such table"), std::string::npos) << m_saves.messages[0];
        ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(
            "CREATE TABLE " + std::string(refused) + " AS SELECT * FROM Away ORDER BY rowid; DROP TABLE Away;"));
        for (size_t t = 0; t < std::size(kSavedTables); ++t) {
            EXPECT_EQ(Rows(kSavedTables[t], 2), 0) << kSavedTables[t];
            EXPECT_EQ(Rows(kSavedTables[t], 1), firstSave[t]) << kSavedTables[t];
        }
        // The roster lock was let go: the roster takes a unit again.
        m_map->Roster().PushUnit(OddUnit(*m_map, 1, UnitType::Infantry, 2, 55, "Late", Point(0, 0)));
    }
}

TEST_F(SavesTest, ABusyDatabaseIsWaitedForAndOtherwiseToldInPlainWords)
{
    SetUpWorld();
    ASSERT_EQ(m_battle->SaveGame(), 1);
    // Another program writing the same file: its write transaction stands open from `begun`
    // until `release` is given or `atMost` has passed.
    struct OtherWriter {
        std::promise<void> begun;
        std::promise<void> release;
        std::thread thread;
    };
    const auto startOtherWriter = [this](OtherWriter& writer, std::chrono::milliseconds atMost) {
        std::future<void> release = writer.release.get_future();
        writer.thread = std::thread([this, &writer, atMost, release = std::move(release)] {
            const std::unique_ptr<Database> other = m_database->Open();
            {
                Database::Transaction writing(*other);
                EXPECT_TRUE(writing.Active()) << other->ErrorMessage();
                EXPECT_TRUE(other->SQLExecute("DELETE FROM SavedOrders WHERE SaveID = 1"));
                writer.begun.set_value();
                release.wait_for(atMost);
            } // rolled back
        });
        writer.begun.get_future().wait();
    };

    // A short write is waited for, and the save goes through.
    OtherWriter brief;
    startOtherWriter(brief, std::chrono::milliseconds(300));
    EXPECT_EQ(m_battle->SaveGame(), 2);
    brief.thread.join();
    EXPECT_TRUE(m_saves.messages.empty());

    // One that outlasts the wait: the save gives up, writes nothing and says why.
    modDatabase::GameDatabase()->SetBusyWait(100);
    OtherWriter lasting;
    startOtherWriter(lasting, std::chrono::minutes(1));
    EXPECT_EQ(m_battle->SaveGame(), 0);
    lasting.release.set_value();
    lasting.thread.join();
    ASSERT_EQ(m_saves.messages.size(), 1u);
    EXPECT_EQ(m_saves.messages[0],
              "The game was not saved. game.data is in use by another program, perhaps another "
              "copy of Dunsmarrow. Try again in a moment.");
    for (const char* table : kSavedTables) {
        EXPECT_EQ(Rows(table, 3), 0) << table;
    }
    EXPECT_EQ(m_battle->SaveGame(), 3) << "the number was not used up";
}

TEST_F(SavesTest, DeletingRemovesOneGameFromEveryTable)
{
    SetUpWorld();
    ASSERT_EQ(m_battle->SaveGame(), 1);
    ASSERT_EQ(m_battle->SaveGame(), 2);
    modDatabase::DeleteGame(1);
    for (const char* table : kSavedTables) {
        EXPECT_EQ(Rows(table, 1), 0) << table;
        EXPECT_GT(Rows(table, 2), 0) << table;
    }

    // The deleted game cannot be restored: the battle stays as it is, and only a map already
    // marked dirty is repainted.
    PlaySomethingElse();
    const DateTime clock = m_battle->GameDate();
    m_map->Ground().MapDirty(false);
    const long repaints = m_saves.Repaints();
    EXPECT_FALSE(m_battle->RestoreGame(1));
    EXPECT_EQ(m_battle->GameDate(), clock);
    EXPECT_EQ(m_map->Roster().SideToPlay(), 1);
    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 0);
    EXPECT_EQ(m_map->Roster().UnitObject(0)->ID(), 99);
    EXPECT_TRUE(m_saves.sides.empty());
    EXPECT_EQ(m_saves.Repaints(), repaints);
}

// Copies the table without one of its columns, rows in their order; the original is kept as Old.
void DropColumn(const std::string& table, const std::string& column)
{
    Database& database = *modDatabase::GameDatabase();
    std::string kept;
    {
        auto columns = database.SQLSelect("PRAGMA table_info(" + table + ")");
        while (modDatabase::IsValidRSwRecord(columns)) {
            const std::string name = columns->Field("name").StringValue();
            if (name != column) {
                kept += (kept.empty() ? "" : ", ") + name;
            }
            columns->MoveNext();
        }
    }
    ASSERT_TRUE(database.ExecuteScript("CREATE TABLE Old AS SELECT * FROM " + table + " ORDER BY rowid; DROP TABLE " + table + "; CREATE TABLE " +
                                       table + " AS SELECT " + kept + " FROM Old ORDER BY rowid;"));
}

void PutColumnBack(const std::string& table)
{
    ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript("DROP TABLE " + table +
                                                           "; CREATE TABLE " + table + " AS SELECT * FROM Old ORDER BY rowid; DROP TABLE Old;"));
}

TEST_F(SavesTest, ASaveThatCannotBeReadWholeLeavesTheBattleAloneAndSaysWhatFailed)
{
    SetUpWorld();
    ASSERT_EQ(m_battle->SaveGame(), 1);
    PlaySomethingElse();
    const DateTime clock = m_battle->GameDate();
    const struct {
        const char* table;
        const char* column;
        const char* named; // what the error names
    } cases[] = {
        {"SavedGames", "SideToPlay", "the game's clock and side"},
        {"SavedUnits", "Name", "a unit's row"},
        {"SavedWaypoints", "TerrainFactor", "the route of First Brigade (unit 11)"},
        {"SavedRetreatPlans", "Movement", "the retreat plan of First Brigade (unit 11)"},
        {"SavedRetreatPlanWaypoints", "DestinationLatitude",
         "the retreat route of First Brigade (unit 11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        DropColumn(c.table, c.column);
        try {
            m_battle->RestoreGame(1);
            ADD_FAILURE() << "the restore went through";
        } catch (const SavedGameError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("Saved game 1 could not be read: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
            EXPECT_NE(message.find(c.column), std::string::npos) << message;
        }
        PutColumnBack(c.table);
        EXPECT_EQ(m_battle->GameDate(), clock);
        EXPECT_EQ(m_map->Roster().SideToPlay(), 1);
        ASSERT_EQ(m_map->Roster().UnitObjectCount(), 0);
        EXPECT_EQ(m_map->Roster().UnitObject(0)->ID(), 99);
        EXPECT_EQ(m_map->Theater().NumberOfSituations(), 0);
    }
    // A table of the save that the file lacks is no table without rows.
    for (const char* table : kSavedTables) {
        SCOPED_TRACE(table);
        const std::string name = table;
        ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(
            "CREATE TABLE Away AS SELECT * FROM " + name + " ORDER BY rowid; DROP TABLE " + name + ";"));
        try {
            m_battle->RestoreGame(1);
            ADD_FAILURE() << "the restore went through";
        } catch (const SavedGameError& error) {
            EXPECT_EQ(error.ForPlayer(), "Saved game 1 could not be read: game.data is not laid out as "
                                         "this version of Dunsmarrow expects (table " +
                                             std::string(table) + ").");
        }
        ASSERT_TRUE(modDatabase::GameDatabase()->ExecuteScript(
            "CREATE TABLE " + name + " AS SELECT * FROM Away ORDER BY rowid; DROP TABLE Away;"));
        EXPECT_EQ(m_map->Roster().UnitObject(0)->ID(), 99);
    }
    // Whole again, the save opens.
    EXPECT_TRUE(m_battle->RestoreGame(1));
    EXPECT_EQ(m_map->Roster().UnitObjectCount(), 3);
}

// A unit whose last man fell stays on the roster, and so it comes back from a save: every man
// of it dead, its place and its route as they were.
TEST_F(SavesTest, AUnitThatLostItsLastManComesBackSo)
{
    SetUpWorld();
    {
        clsUnitObject& fallen = *m_map->Roster().FindUnit(22);
        clsUnitObject::StoredFields f = fallen.Stored();
        f.Dead = f.Men;
        fallen.Restore(f);
    }
    const clsUnitObject::StoredFields saved = m_map->Roster().FindUnit(22)->Stored();
    ASSERT_EQ(m_battle->SaveGame(), 1);
    PlaySomethingElse();
    ASSERT_TRUE(m_battle->RestoreGame(1));
    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 3);
    const std::shared_ptr<clsUnitObject> fallen = m_map->Roster().FindUnit(22);
    ASSERT_TRUE(fallen);
    EXPECT_EQ(fallen->Stored().Dead, fallen->Stored().Men);
    ExpectSameFields(fallen->Stored(), saved);
}

TEST_F(SavesTest, SavingAndRestoringWaitForARunningTick)
{
    SetUpWorld();
    ASSERT_EQ(m_battle->SaveGame(), 1);
    // Back to the afternoon of the save, so that no night falls in the ticks below.
    ASSERT_TRUE(m_battle->RestoreGame(1));
    m_battle->SetLockstep(false);
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"save", [this] { m_battle->SaveGame(); }},
        {"restore", [this] { m_battle->RestoreGame(1); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        m_stub->Hold();
        const int ticks = m_stub->Ticks();
        m_battle->RunGame();
        while (m_stub->Ticks() == ticks) {
            std::this_thread::yield(); // the game thread has taken the tick and holds it
        }
        std::atomic<bool> done{false};
        std::thread userInterface([&] {
            operation();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done.load()) << "it went ahead while the tick was still running";
        m_stub->Release();
        userInterface.join();
        EXPECT_TRUE(done.load());
    }
}

// Two units with legs, one with a retreat plan: a save writes several rows to most tables.
void PushSmallBattle(Battlefield& map)
{
    auto a = OddUnit(map, 1, UnitType::Infantry, 2, 11, "First Brigade", Point(0, 0));
    a->SetWaypoints({Leg(Point(0, 0), Point(0.001, 0.002), 0.9),
                     Leg(Point(0.001, 0.002), Point(0.003, 0.001), 0.5)});
    a->SetRetreatPlan(std::make_shared<clsRetreatPlan>(
        kLatitude, kLongitude, PostureCode::Attacking, 2,
        std::vector<modGIS::Waypoint>{Leg(Point(0.01, 0), Point(0.02, 0), 0.45)}));
    auto b = OddUnit(map, 2, UnitType::Cavalry, 2, 22, "Second Cavalry", Point(0.005, -0.01));
    b->SetWaypoints({Leg(Point(0.005, -0.01), Point(0.006, -0.01), 0.7)});
    map.Roster().PushUnit(a);
    map.Roster().PushUnit(b);
}

// The rows one save of PushSmallBattle writes to each saved-game table.
const std::pair<const char*, int64_t> kSmallBattleRows[] = {
    {"SavedGames", 1}, {"SavedUnits", 2}, {"SavedWaypoints", 2 + 1},
    {"SavedRetreatPlans", 1}, {"SavedRetreatPlanWaypoints", 1}};

constexpr const char* kWriterFolder = "DUNSMARROW_TEST_SAVE_WRITER_FOLDER";

// One copy of the game for SavesFromSeveralCopies: saves a small battle again and again into the
// game.data of the folder it is given, printing each save number it gets. Runs only when that
// test starts it.
TEST(SaveWriter, DISABLED_SavesIntoTheGivenFile)
{
    const QString folder = qEnvironmentVariable(kWriterFolder);
    const int saves = qEnvironmentVariableIntValue("DUNSMARROW_TEST_SAVE_WRITER_SAVES");
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(modDatabase::OpenGameDatabase(folder));
    // The copies take turns with the file as fast as they can, far more often than players
    // save: a wait that no load on the machine outlasts keeps the test about lost saves and
    // numbers, not about how long a turn takes.
    modDatabase::GameDatabase()->SetBusyWait(120000);
    {
        Battlefield map;
        PushSmallBattle(map);
        SavesScreen screen;
        Battle battle(map, screen);
        for (int i = 0; i < saves; ++i) {
            std::printf("saved %d\n", battle.SaveGame());
        }
        std::fflush(stdout);
        EXPECT_TRUE(screen.messages.empty()) << screen.messages.front();
    }
    modDatabase::CloseGameDatabase();
}

// Copies of the game with lock folders of their own can save into one game.data at the same
// time: every save is written whole under a number of its own.
TEST(SavesFromSeveralCopies, NoSaveIsLostAndNoNumberIsTakenTwice)
{
    constexpr int kCopies = 3;
    constexpr int kSaves = 60;
    testsupport::TempDatabase temp;
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    ASSERT_TRUE(temp.WriteKeyFile());
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        auto copy = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kWriterFolder, temp.Folder());
        env.insert("DUNSMARROW_TEST_SAVE_WRITER_SAVES", QString::number(kSaves));
        copy->setProcessEnvironment(env);
        copy->start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SaveWriter.DISABLED_SavesIntoTheGivenFile",
                     "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(copy->waitForStarted(10000));
        copies.push_back(std::move(copy));
    }
    std::vector<int> numbers;
    for (const auto& copy : copies) {
        ASSERT_TRUE(copy->waitForFinished(600000));
        const QByteArray output = copy->readAllStandardOutput();
        EXPECT_EQ(copy->exitCode(), 0) << output.toStdString() << copy->readAllStandardError().toStdString();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("saved ")) {
                numbers.push_back(line.mid(6).toInt());
            }
        }
    }
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kCopies * kSaves));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.front(), 1) << "a refused save answers 0";
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end())
        << "a number was given twice";
    EXPECT_EQ(numbers.back(), kCopies * kSaves);

    // Every save is whole.
    const std::unique_ptr<Database> database = temp.Open();
    for (const auto& [table, rows] : kSmallBattleRows) {
        SCOPED_TRACE(table);
        auto counts = database->SQLSelect("SELECT count(*), count(DISTINCT SaveID), "
                                          "-max(-SaveID), max(SaveID) FROM " + std::string(table));
        ASSERT_TRUE(modDatabase::IsValidRSwRecord(counts)) << database->ErrorMessage();
        EXPECT_EQ(counts->IdxField(0).Int64Value(), rows * kCopies * kSaves);
        EXPECT_EQ(counts->IdxField(1).Int64Value(), kCopies * kSaves);
        EXPECT_EQ(counts->IdxField(2).Int64Value(), 1);
        EXPECT_EQ(counts->IdxField(3).Int64Value(), kCopies * kSaves);
    }
}

// Everything a restored battle holds that a save keeps, as text (doubles to the bit).
std::string Snapshot(const Battlefield& map)
{
    std::ostringstream text;
    text << std::hexfloat;
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const clsUnitObject& unit = *map.Roster().UnitObject(i);
        const clsUnitObject::StoredFields f = unit.Stored();
        text << f.ID << ' ' << f.Name << ' ' << f.Men << ' ' << f.Dead << ' ' << f.Fatigue << ' '
             << f.Supply << ' ' << unit.Latitude() << ' ' << unit.Longitude() << " legs";
        for (const modGIS::Waypoint& leg : unit.Waypoints()) {
            text << ' ' << leg.Destination.Latitude << ' ' << leg.Destination.Longitude << ' '
                 << leg.TerrainFactor;
        }
        if (unit.HasRetreatPlan()) {
            text << " plan " << unit.RetreatPlan()->RetreatPoint().Latitude;
            for (const modGIS::Waypoint& leg : PlanLegs(*unit.RetreatPlan())) {
                text << ' ' << leg.Destination.Longitude;
            }
        }
        text << (unit.HasOrders() ? " order " + unit.HeldOrders()->Date() : std::string()) << '\n';
    }
    return text.str();
}

// One byte of one page damaged, anywhere in a file with a few saves: each save either opens as
// it was saved or is refused by its number with a message; none opens short. Some damage leaves
// other saves to open.
TEST(DamagedSaves, NoDamagedPageLosesPartOfASaveInSilence)
{
    testsupport::TempDatabase temp(testsupport::TempDatabase::SavedGamesLayout::Shipped);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    ASSERT_TRUE(temp.OpenAsGameDatabase());
    Battlefield map;
    SavesScreen screen;
    Battle battle(map, screen);
    constexpr int kSaves = 3;
    std::vector<std::string> saved;
    {
        BattleLock lock(map.BattleMutex());
        for (int32_t id = 1; id <= 24; ++id) {
            auto unit = OddUnit(map, 1 + id % 2, UnitType::Infantry, 2, id, "Brigade " + std::to_string(id),
                                Point(0.001 * id, -0.001 * id));
            for (int leg = 0; leg < 3; ++leg) {
                unit->PushWaypoint(Leg(Point(0.001 * leg, 0), Point(0.001 * leg + 0.001, 0.0005 * id), 0.5));
            }
            if (id % 3 == 0) {
                unit->SetRetreatPlan(std::make_shared<clsRetreatPlan>(
                    kLatitude, kLongitude, 5, 2,
                    std::vector<modGIS::Waypoint>{Leg(Point(0, 0), Point(0.002, 0.001 * id), 0.4)}));
            }
            map.Roster().PushUnit(unit);
        }
    }
    for (int save = 1; save <= kSaves; ++save) {
        {
            BattleLock lock(map.BattleMutex());
            map.Roster().UnitObject(save)->SetMen(2000 + save); // each save its own
        }
        ASSERT_EQ(battle.SaveGame(), save);
        ASSERT_TRUE(battle.RestoreGame(save));
        saved.push_back(Snapshot(map));
    }
    modDatabase::CloseGameDatabase();

    int refused = 0;
    int pagesWithSomeSavesOpen = 0;
    const int pages = testsupport::PageCount(temp.Path());
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(temp.Path(), folder.filePath(QStringLiteral("game.data"))));
        ASSERT_TRUE(QFile::copy(temp.Folder() + QStringLiteral("/game.key"), folder.filePath(QStringLiteral("game.key"))));
        ASSERT_TRUE(testsupport::DamagePage(folder.filePath(QStringLiteral("game.data")), page));
        if (!modDatabase::OpenGameDatabase(folder.path())) {
            continue; // refused at the door, with its own message
        }
        int opened = 0;
        for (int save = 1; save <= kSaves; ++save) {
            try {
                if (battle.RestoreGame(save)) {
                    EXPECT_EQ(Snapshot(map), saved[save - 1]) << "save " << save << " opened otherwise";
                    ++opened;
                } else {
                    ADD_FAILURE() << "save " << save << " was taken for no save";
                }
            } catch (const SavedGameError& error) {
                ++refused;
                EXPECT_EQ(error.ForPlayer().rfind("Saved game " + std::to_string(save) + " could not be read", 0), 0u)
                    << error.ForPlayer();
            }
        }
        pagesWithSomeSavesOpen += opened > 0 && opened < kSaves ? 1 : 0;
        modDatabase::CloseGameDatabase();
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(pagesWithSomeSavesOpen, 0) << "a damaged save leaves the others to open";
}

// The layout of the saved-game tables as game.data ships them holds every value a unit writes.
TEST(SavedUnitRows, TheShippedLayoutKeepsEveryValue)
{
    QFile schemaFile(testsupport::SourceDir() + QStringLiteral("/data/scenario/schema.sql"));
    ASSERT_TRUE(schemaFile.open(QIODevice::ReadOnly));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("game.data"));
    std::string failure;
    ASSERT_TRUE(Database::CreateEncrypted(path, "shipped-layout",
                                          schemaFile.readAll().toStdString(), &failure))
        << failure;
    Database database;
    ASSERT_TRUE(database.Connect(path, "shipped-layout"));

    Battlefield map;
    for (const int32_t id : {7, 8}) { // one of each boolean value
        SCOPED_TRACE(id);
        auto unit = OddUnit(map, 2, UnitType::Artillery, 1, id, "Battery", Point(0.002, 0.003));
        unit->SetWaypoints({Leg(Point(0, 0), Point(0.001, 0.001), 1.0 / 3)});
        ASSERT_TRUE(unit->Save(id, database)) << database.ErrorMessage();

        auto row = database.SQLSelect("SELECT * FROM SavedUnits WHERE SaveID = ?1", {int64_t{id}});
        ASSERT_TRUE(modDatabase::IsValidRSwRecord(row));
        // X and Y are not read: the position gives the design pixels.
        ASSERT_TRUE(database.SQLExecute("UPDATE SavedUnits SET X = 1, Y = 2"));
        row = database.SQLSelect("SELECT * FROM SavedUnits WHERE SaveID = ?1", {int64_t{id}});
        auto restored = std::make_shared<clsUnitObject>(&map, 1, 1, 1, 0.0, 0.0);
        restored->Restore(*row);
        ExpectSameFields(restored->Stored(), unit->Stored());
        EXPECT_EQ(restored->Latitude(), unit->Latitude());
        EXPECT_EQ(restored->Longitude(), unit->Longitude());
        EXPECT_EQ(restored->X(), unit->X());
        EXPECT_EQ(restored->Y(), unit->Y());

        auto leg = database.SQLSelect("SELECT * FROM SavedWaypoints WHERE SaveID = ?1", {int64_t{id}});
        ASSERT_TRUE(modDatabase::IsValidRSwRecord(leg));
        ExpectSameLegs({clsUnitObject::RestoreLeg(*leg)}, unit->Waypoints());
    }
}

} // namespace
