// Arrivals: the unit each row places, its dispatch, and rows that cannot be placed.

#include "BattleFixture.h"

#include "foundation/App.h"
#include "foundation/modLog.h"
#include "units/clsUnitObject.h"

#include <QFile>
#include <QTemporaryDir>

using namespace battletest;

namespace {

// Tests how the battle turns scenario rows into units. Each test builds rows with the fixture's
// SQL helpers and sets up a battle over a temporary database. It then calls Open, CheckForNewUnits
// or CreateUnits, and reads the roster while holding the battle mutex. Dispatches come from the
// headless screen. Rows that cannot be used show up in LeftOutRows or, with debug on, in a log
// file the test reads back. The last two tests give the scenario only the reserve row and compare
// CreateUnits against a built-in order of battle.
class ArrivalsTest : public BattleFixture {};

// Expected values for one arrival. Entry i is matched to roster unit i and to the screen's
// dispatch i, so the cases must stay in row order.
struct ArrivalCase {
    int id;
    int type;
    int posture;      // after arrival
    double baseSpeed; // a headquarters takes its first brigade's
    const char* dispatch;
};

// Every row is dated 07:59, so Open alone places the units and no tick is run.
TEST_F(ArrivalsTest, EachRowPlacesOneReadyUnitAndAnnouncesIt)
{
    // Arguments of UnitRow are id, side, type, echelon, parent and name, then men, speed and guns.
    // The defaults are 1000 men, speed 5 and no guns.
    std::string sql;
    // Headquarters 10 commands a division headquarters 20 (not a brigade), then brigades 11 and 12.
    sql += UnitRow(10, 1, 100, 3, -1, "Union Division HQ");
    // This headquarters has no subordinates, so it keeps its own default speed of 5.
    sql += UnitRow(20, 1, 100, 3, 10, "Union Second HQ");
    // Speed 14 comes out as the base speed of headquarters 10. Its first child, 20, is a
    // headquarters and is passed over, so brigade 11 is the first brigade it finds.
    sql += UnitRow(11, 1, 2, 2, 10, "Union Cavalry", 800, 14);
    sql += UnitRow(12, 1, 1, 2, 10, "Union Infantry", 1200, 5);
    // Parent 40 has no row. Its artillery type is the only case expected to arrive with posture 1
    // rather than 6.
    sql += UnitRow(30, 3, 3, 2, 40, "Rebel Guns", 300, 7, 12); // side 3 counts as Confederate
    sql += UnitRow(31, 2, 1, 2, 40, "Rebel Infantry");
    // Unit 31 is listed twice, so set-up keeps one row and reports the other. Heading 45 is read
    // back as each unit's heading.
    for (const char* id : {"10", "20", "11", "12", "30", "31", "31"}) {
        sql += ArrivalRow(id, "1863-07-01 07:59:00", 45);
    }
    SetUpBattle(sql);
    m_battle->Open();

    const ArrivalCase cases[] = {
        {10, 100, 6, 14, "Sir, Union forces, Union Division HQ, have arrived on the battlefield."},
        {20, 100, 6, 5, "Sir, Union forces, Union Second HQ, have arrived on the battlefield."},
        {11, 2, 6, 14, "Sir, Union forces, Union Cavalry, have arrived on the battlefield."},
        {12, 1, 6, 5, "Sir, Union forces, Union Infantry, have arrived on the battlefield."},
        {30, 3, 1, 7, "Sir, Confederate forces, Rebel Guns, have arrived on the battlefield."},
        {31, 1, 6, 5, "Sir, Confederate forces, Rebel Infantry, have arrived on the battlefield."},
    };
    // Dispatches are in arrival order, with the welcome appended after them.
    const std::vector<std::string> shown = m_screen.Dispatches();
    ASSERT_EQ(shown.size(), 7u) << "six arrivals and the welcome";
    EXPECT_EQ(shown.back(), "Sir, welcome to Dunsmarrow ...");
    // A unit comes once: the second row of 31 is left out, and the player is told.
    ASSERT_EQ(m_battle->LeftOutRows().size(), 1u);
    // The text names the rejected row's date and the date already kept. Here both are the same
    // moment.
    EXPECT_NE(m_battle->LeftOutRows()[0].find("arrival of unit 31 dated 1863-07-01 07:59:00: the "
                                              "unit already arrives 1863-07-01 07:59:00"),
              std::string::npos)
        << m_battle->LeftOutRows()[0];

    // The roster is read only while holding the battle mutex, as in every test here.
    BattleLock lock(m_map->BattleMutex());
    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 5) << "six units";
    for (int i = 0; i < 6; ++i) {
        const ArrivalCase& c = cases[i];
        SCOPED_TRACE(c.id);
        const auto unit = m_map->Roster().UnitObject(i);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->ID(), c.id);
        EXPECT_EQ(unit->Type(), c.type);
        EXPECT_EQ(shown[i], c.dispatch);
        EXPECT_EQ(unit->Posture(), c.posture);
        EXPECT_DOUBLE_EQ(unit->BaseSpeed(), c.baseSpeed);
        // Type, posture and base speed vary by case. The values from here down are the same for
        // every arrival.
        EXPECT_EQ(unit->SpeedPercentage(), 0) << "an arrival stands until it gets orders";
        EXPECT_EQ(unit->Heading(), 45);
        EXPECT_DOUBLE_EQ(unit->WeaponRange(), 0.4);
        EXPECT_DOUBLE_EQ(unit->Supply(), 1);
        EXPECT_DOUBLE_EQ(unit->Fatigue(), 0.1);
        EXPECT_DOUBLE_EQ(unit->Operability(), 0.9);
        EXPECT_EQ(unit->ROE(), 2);
        EXPECT_TRUE(unit->IsVisible());
        // The position is exactly the arrival row's point, kLongitude and kLatitude.
        EXPECT_DOUBLE_EQ(unit->Longitude(), kLongitude);
        EXPECT_DOUBLE_EQ(unit->Latitude(), kLatitude);
    }
    // Index 4 is unit 30, given side 3 in its row. It is stored as 2, the side of unit 31.
    EXPECT_EQ(m_map->Roster().UnitObject(4)->GeoEntityID(), 2);
    // Placing units marks the ground for a repaint.
    EXPECT_TRUE(m_map->Ground().MapDirty());
}

// The log goes to a temporary folder, and debug mode is on so that skipped rows are written to it.
TEST_F(ArrivalsTest, ARowThatCannotBePlacedIsLoggedAndNeverTriedAgain)
{
    QTemporaryDir logFolder;
    const QString logPath = logFolder.filePath("log.txt");
    modLog::SetLogFile(logPath);
    App::SetDebug(true);

    std::string sql;
    sql += UnitRow(1, 1, 1, 2, -1, "First");
    sql += UnitRow(2, 1, 1, 2, -1, "Second");
    sql += ArrivalRow("1", "1863-07-01 09:00:00");
    // "''" goes into the SQL as an empty string. "NULL" below gives no value at all. Both count as
    // rows without a unit ID.
    sql += ArrivalRow("''", "1863-07-01 09:00:00");   // an empty ID
    sql += ArrivalRow("NULL", "1863-07-01 09:00:00"); // no ID at all
    sql += ArrivalRow("77", "1863-07-01 09:00:00");   // no unit of that ID
    sql += ArrivalRow("2", "1863-07-01 09:00:00");
    SetUpBattle(sql);
    m_battle->Open();

    // Minute 0 reaches every row, dated 09:00. Minutes 1 and 2 find nothing new, which shows the
    // bad rows were dropped rather than retried. The log counts below would be higher if they were
    // retried.
    for (int minute : {0, 1, 2}) {
        // The mark is cleared before each check so that the assertion below sees only that check's
        // placements.
        m_map->Ground().MapDirty(false);
        m_battle->SetGameDate(DateTime::FromFields(1863, 7, 1, 9, minute, 0));
        m_battle->CheckForNewUnits();
        // Each check records the date it ran at, so the next one starts from there.
        EXPECT_EQ(m_battle->LastCheckedUnits(), m_battle->GameDate());
        // Only the window that held the rows asks for a repaint.
        EXPECT_EQ(m_map->Ground().MapDirty(), minute == 0) << minute;
    }
    // Logging and debug are switched off before the file is read, so no further lines are added.
    App::SetDebug(false);
    modLog::SetLogFile(QString());

    {
        BattleLock lock(m_map->BattleMutex());
        ASSERT_EQ(m_map->Roster().UnitObjectCount(), 1) << "the two good rows, once each";
        EXPECT_EQ(m_map->Roster().UnitObject(0)->ID(), 1);
        EXPECT_EQ(m_map->Roster().UnitObject(1)->ID(), 2);
    }
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The empty ID and the NULL ID each log once, giving 2. Unit 77 has no InitialUnits row,
    // giving 1.
    EXPECT_EQ(text.count("Arrival skipped: a row without a unit ID"), 2) << text.toStdString();
    EXPECT_EQ(text.count("Arrival skipped: no unit 77"), 1) << text.toStdString();
}

// A unit with two rows in one window: the set-up keeps the earlier date and tells the player the
// other is left out, and play places the unit by the row kept, though the other comes first in
// the table.
TEST_F(ArrivalsTest, AUnitThatArrivesTwiceComesByTheRowThePlayerWasToldOf)
{
    // The 09:30 row, heading 270, comes first in the table. The 09:10 row, heading 45, comes
    // second.
    std::string sql = UnitRow(5, 1, 1, 2, -1, "Fifth");
    sql += ArrivalRow("5", "1863-07-01 09:30:00", 270);
    sql += ArrivalRow("5", "1863-07-01 09:10:00", 45);
    SetUpBattle(sql);
    ASSERT_TRUE(m_battle->Open()) << m_battle->SetUpFailure();
    ASSERT_EQ(m_battle->LeftOutRows().size(), 1u);
    EXPECT_NE(m_battle->LeftOutRows()[0].find("arrival of unit 5 dated 1863-07-01 09:30:00: the "
                                              "unit already arrives 1863-07-01 09:10:00"),
              std::string::npos)
        << m_battle->LeftOutRows()[0];

    // 09:40 is past both dates, so one check could reach either row. The heading shows which one
    // placed the unit.
    m_battle->SetGameDate(At(1, 9, 40, 0));
    m_battle->CheckForNewUnits();
    BattleLock lock(m_map->BattleMutex());
    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 0) << "one unit";
    EXPECT_EQ(m_map->Roster().UnitObject(0)->Heading(), 45) << "placed by the 09:10 row";
}

// The scenario holds only the reserve row, so CreateUnits places the built-in order of battle.
TEST_F(ArrivalsTest, TheBuiltInOrderOfBattlePlacesTwentyEightUnits)
{
    SetUpBattle("");
    m_battle->CreateUnits();

    BattleLock lock(m_map->BattleMutex());
    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 27);
    int union_ = 0;
    for (int i = 0; i <= m_map->Roster().UnitObjectCount(); ++i) {
        const auto unit = m_map->Roster().UnitObject(i);
        union_ += unit->GeoEntityID() == 1 ? 1 : 0;
        // Built-in units start at posture 1 and hidden, unlike scenario arrivals.
        EXPECT_EQ(unit->Posture(), 1) << unit->ID();
        EXPECT_FALSE(unit->IsVisible()) << unit->ID();
    }
    EXPECT_EQ(union_, 14);
    // The first unit stands at map pixel (270, 235).
    EXPECT_NEAR(m_map->Ground().LongitudeAsX(m_map->Roster().UnitObject(0)->Longitude()), 270, 1e-6);
    EXPECT_NEAR(m_map->Ground().LatitudeAsY(m_map->Roster().UnitObject(0)->Latitude()), 235, 1e-6);
    // Unit 2006 is a Confederate artillery battalion. Its guns reach 1, not the 0.4 of the other
    // units, and it has ROE 0.
    const auto guns = m_map->Roster().FindUnit(2006);
    ASSERT_NE(guns, nullptr);
    EXPECT_EQ(guns->EchelonName(), "Battalion");
    EXPECT_DOUBLE_EQ(guns->WeaponRange(), 1);
    EXPECT_EQ(guns->ROE(), 0);
    // The corps headquarters is recorded as its own parent.
    EXPECT_EQ(m_map->Roster().FindUnit(1009)->ParentUnitID(), 1009);
    EXPECT_EQ(m_map->Roster().FindUnit(1009)->EchelonName(), "Corps");
}

TEST_F(ArrivalsTest, TheBuiltInOrderOfBattleGivesEveryUnitItsValues)
{
    struct Row {
        int id, side, type;
        const char* echelon;
        int parent, men, guns;
        double ccc, aggression;
        int heading, roe;
        double weaponRange;
        const char* commander;
        const char* name;
    };
    // Rows follow the roster's order, not ID order: 1008 follows 1013, and 2005 to 2008 follow
    // 2013. Union units face 270 and Confederate units face 90, except 2009, which faces 270.
    const Row rows[] = {
        {1000, 1, 100, "Division", 1009, 100, 0, 0.9, 1.1, 270, 0, 0.4, "Gen. Elias Thorne", "Thorne's Division"},
        {1001, 1, 2, "Brigade", 1000, 1612, 4, 0.7, 1, 270, 1, 0.4, "Col. Nathan Brisk", "Brisk's Cavalry Brigade"},
        {1002, 1, 2, "Brigade", 1000, 1234, 4, 0.7, 1, 270, 1, 0.4, "Col. Owen Stallard", "Stallard's Cavalry Brigade"},
        {1003, 1, 2, "Brigade", 1000, 1922, 4, 0.7, 1, 270, 1, 0.4, "Col. Ransom Vail", "Vail's Cavalry Brigade"},
        {1004, 1, 1, "Brigade", 1000, 1829, 0, 0.8, 1.1, 270, 1, 0.4, "Col. Silas Merriweather", "Merriweather's Brigade"},
        {1005, 1, 1, "Brigade", 1000, 2020, 0, 0.8, 1, 270, 1, 0.4, "Col. Jonas Pell", "Pell's Brigade"},
        {1009, 1, 100, "Corps", 1009, 100, 0, 0.9, 1, 270, 0, 0.4, "Gen. Horace Quillen", "Quillen's Corps"},
        {1010, 1, 1, "Brigade", 1009, 1198, 0, 0.9, 1, 270, 1, 0.4, "Col. Abner Stroud", "Stroud's Brigade"},
        {1011, 1, 1, "Brigade", 1009, 1387, 0, 0.8, 1, 270, 1, 0.4, "Col. Levi Hatchett", "Hatchett's Brigade"},
        {1012, 1, 1, "Brigade", 1009, 1314, 0, 0.7, 1, 270, 1, 0.4, "Col. Caleb Winterbourne", "Winterbourne's Brigade"},
        {1013, 1, 1, "Brigade", 1009, 1950, 0, 0.8, 1, 270, 1, 0.4, "Col. Ezra Tolland", "Tolland's Brigade"},
        {1008, 1, 1, "Brigade", 1000, 1829, 0, 0.8, 1, 270, 1, 0.4, "Col. Gideon Marsh", "Marsh's Brigade"},
        {1006, 1, 3, "Brigade", 1000, 445, 24, 0.4, 0.9, 270, 0, 1, "Capt. Royal Denning", "Denning's Artillery"},
        {1007, 1, 3, "Brigade", 1000, 621, 30, 0.7, 0.9, 270, 0, 1, "Capt. Porter Vance", "Vance's Artillery"},
        {2000, 2, 100, "Division", -1, 100, 0, 0.9, 0.9, 90, 0, 0.4, "Gen. Thaddeus Calloway", "Calloway's Division"},
        {2001, 2, 1, "Brigade", 2000, 1197, 0, 0.8, 1, 90, 1, 0.4, "Col. Josiah Wrenfield", "Wrenfield's Brigade"},
        {2002, 2, 1, "Brigade", 2000, 2581, 0, 0.8, 1, 90, 1, 0.4, "Col. Ambrose Killen", "Killen's Brigade"},
        {2003, 2, 1, "Brigade", 2000, 971, 0, 0.7, 1, 90, 1, 0.4, "Col. Lucius Farrow", "Farrow's Brigade"},
        {2004, 2, 1, "Brigade", 2000, 2241, 0, 0.8, 1, 90, 1, 0.4, "Col. Henry Dunmore", "Dunmore's Brigade"},
        {2009, 2, 100, "Division", 2009, 100, 0, 0.9, 1, 270, 0, 0.4, "Gen. Rufus Penlow", "Penlow's Division"},
        {2010, 2, 1, "Brigade", 2009, 1459, 0, 0.8, 1, 90, 1, 0.4, "Col. Virgil Crane", "Crane's Brigade"},
        {2011, 2, 1, "Brigade", 2009, 1741, 0, 0.8, 1, 90, 1, 0.4, "Col. Wade Holloway", "Holloway's Brigade"},
        {2012, 2, 1, "Brigade", 2009, 1950, 0, 0.8, 1, 90, 1, 0.4, "Col. Moses Tarrant", "Tarrant's Brigade"},
        {2013, 2, 1, "Brigade", 2009, 1933, 0, 0.8, 1, 90, 1, 0.4, "Col. Clement Ayers", "Ayers's Brigade"},
        {2005, 2, 2, "Brigade", 2000, 1751, 4, 0.8, 1, 90, 1, 0.4, "Col. Beverly Straughn", "Straughn's Cavalry Brigade"},
        {2008, 2, 2, "Brigade", 2000, 1913, 4, 0.8, 1, 90, 1, 0.4, "Col. Turner Ashcombe", "Ashcombe's Cavalry Brigade"},
        {2006, 2, 3, "Battalion", 2000, 396, 27, 0.6, 0.9, 90, 0, 1, "Maj. Lyle Corbin", "Corbin's Battalion"},
        {2007, 2, 3, "Battalion", 2000, 377, 16, 0.5, 0.9, 90, 0, 1, "Capt. Dabney Reese", "Reese's Battalion"},
    };
    SetUpBattle("");
    m_battle->CreateUnits();

    BattleLock lock(m_map->BattleMutex());
    ASSERT_EQ(m_map->Roster().UnitObjectCount(), 27);
    for (int i = 0; i <= m_map->Roster().UnitObjectCount(); ++i) {
        const Row& row = rows[i];
        const auto unit = m_map->Roster().UnitObject(i);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(unit->ID(), row.id);
        EXPECT_EQ(unit->GeoEntityID(), row.side);
        EXPECT_EQ(unit->Type(), row.type);
        EXPECT_EQ(unit->EchelonName(), row.echelon);
        EXPECT_EQ(unit->ParentUnitID(), row.parent);
        EXPECT_EQ(unit->Men(), row.men);
        EXPECT_EQ(unit->ArtilleryPieces(), row.guns);
        EXPECT_DOUBLE_EQ(unit->CCC(), row.ccc);
        EXPECT_DOUBLE_EQ(unit->Aggression(), row.aggression);
        EXPECT_EQ(unit->Heading(), row.heading);
        EXPECT_EQ(unit->ROE(), row.roe);
        EXPECT_DOUBLE_EQ(unit->WeaponRange(), row.weaponRange);
        EXPECT_EQ(unit->CommanderName(), row.commander);
        EXPECT_EQ(unit->Name(), row.name);
        // What every unit of the table gets alike.
        EXPECT_DOUBLE_EQ(unit->SensorRange(), 2);
        EXPECT_DOUBLE_EQ(unit->Supply(), 1);
        EXPECT_DOUBLE_EQ(unit->Fatigue(), 0.1);
        EXPECT_DOUBLE_EQ(unit->Operability(), 0.9);
        EXPECT_DOUBLE_EQ(unit->SpeedPercentage(), 0) << "holding";
    }
}

} // namespace
