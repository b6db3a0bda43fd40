#pragma once
// A small scenario in a temporary game database, a battlefield, a headless screen and a battle
// on them; and a game thread of the tests' own that computes nothing, so the timeline can be
// driven tick by tick.

#include "engine/Battlefield.h"
#include "support/TempDatabase.h"
#include "battleflow/Battle.h"
#include "battleflow/HeadlessScreen.h"
#include "engine/clsGameThread.h"
#include "platform/DateTime.h"
#include "platform/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace battletest {

// The scenario tables as the arrivals and the scheduled orders read them.
inline const char* const kScenarioTables = R"SQL(
CREATE TABLE InitialUnits (ID integer, GeoEntityID integer, Type integer, Echelon integer,
  CCC double, Aggression double, CommanderName text, Name text, Men integer,
  ArtilleryPieces integer, ParentUnitID integer, SensorRange double, Speed double);
CREATE TABLE Appearance (ID integer, Date text, Longitude double, Latitude double,
  Heading integer);
CREATE TABLE Orders (Date text, Echelon text, CommanderName text, ID integer,
  Move1Latitude double, Move1Longitude double, Move2Latitude double, Move2Longitude double,
  Move3Latitude double, Move3Longitude double, Move4Latitude double, Move4Longitude double,
  Heading integer, Range double, Engage integer, Retreat integer);
)SQL";

// A point in the middle of the battlefield, and one a little east of it.
constexpr double kLongitude = -77.23;
constexpr double kLatitude = 39.82;

// A moment of the battle: the day of July 1863 and the time of day.
inline DateTime At(int day, int hour, int minute, int second, int millisecond = 0)
{
    return DateTime::FromFields(1863, 7, day, hour, minute, second).AddMilliseconds(millisecond);
}

// SQL text of one InitialUnits row.
inline std::string UnitRow(int id, int side, int type, int echelon, int parent,
                           const std::string& name, int men = 1000, double speed = 5,
                           int guns = 0)
{
    std::ostringstream sql;
    sql << "INSERT INTO InitialUnits VALUES (" << id << ", " << side << ", " << type << ", "
        << echelon << ", 0.8, 1.0, 'Col. " << name << "', '" << name << "', " << men << ", "
        << guns << ", " << parent << ", 2.0, " << speed << ");\n";
    return sql.str();
}

// SQL text of one Appearance row; idText goes in as written ("NULL", "''", a number).
inline std::string ArrivalRow(const std::string& idText, const std::string& date,
                              int heading = 90)
{
    std::ostringstream sql;
    sql.precision(17);
    sql << "INSERT INTO Appearance VALUES (" << idText << ", '" << date << "', " << kLongitude
        << ", " << kLatitude << ", " << heading << ");\n";
    return sql.str();
}

// SQL text of one Orders row without move points (a stand-fast order).
inline std::string OrderRow(int id, const std::string& date, const std::string& echelon = "B")
{
    std::ostringstream sql;
    sql << "INSERT INTO Orders VALUES ('" << date << "', '" << echelon << "', 'Gen. Test', " << id
        << ", -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0);\n";
    return sql.str();
}

// A game thread that computes nothing: each released tick is counted and ends at once, unless
// the test holds it to play a tick that is still computing.
class StubGameThread : public clsGameThread {
public:
    using clsGameThread::clsGameThread;
    ~StubGameThread() override
    {
        Release();
        Kill();
    }

    // While held, a released tick stays running until Release.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    int Ticks() const { return m_ticks.load(); }
    int CombatPhases() const { return m_combat.load(); }

    void RunMovement(double) override
    {
        ++m_ticks;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_held; });
    }
    void RunCombat(double) override { ++m_combat; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    std::atomic<int> m_ticks{0};
    std::atomic<int> m_combat{0};
};

// A battle is set up only from a scenario with a unit in it. Every test scenario holds this one,
// a reserve that arrives long after any test's battle is over.
constexpr int kReserveID = 9999;
inline std::string ReserveRows()
{
    return UnitRow(kReserveID, 1, 1, 2, -1, "Reserve Brigade") +
           ArrivalRow(std::to_string(kReserveID), "1863-12-31 12:00:00");
}

// A temporary game database holding the scenario tables and the given rows (and the reserve),
// opened as the game's, with a battlefield, a headless screen and a battle whose game thread is
// a stub.
class BattleFixture : public ::testing::Test {
protected:
    // The battle shows itself on `screen` when one is given, else on m_screen.
    void SetUpBattle(const std::string& rows, HeadlessScreen* screen = nullptr,
                     testsupport::TempDatabase::SavedGamesLayout layout =
                         testsupport::TempDatabase::SavedGamesLayout::Current)
    {
        m_database = std::make_unique<testsupport::TempDatabase>(
            layout, kScenarioTables + rows + ReserveRows());
        ASSERT_TRUE(m_database->Valid()) << m_database->Failure();
        ASSERT_TRUE(m_database->OpenAsGameDatabase());
        m_map = std::make_unique<Battlefield>();
        m_battle = std::make_unique<Battle>(*m_map, screen != nullptr ? *screen : m_screen);
        m_battle->SetLockstep(true);
        m_battle->SetGameThreadFactory(
            [this](std::shared_ptr<Semaphore> semaphore, Battlefield& map) {
                auto thread = std::make_unique<StubGameThread>(std::move(semaphore), map);
                m_stub = thread.get();
                return std::unique_ptr<clsGameThread>(std::move(thread));
            });
    }

    void TearDown() override
    {
        m_battle.reset();
        m_map.reset();
        m_database.reset();
    }

    std::vector<std::string> DrainDispatches()
    {
        std::vector<std::string> shown;
        std::string message = m_battle->GetGameMessage();
        while (!message.empty()) {
            shown.push_back(message);
            message = m_battle->GetGameMessage();
        }
        return shown;
    }

    std::unique_ptr<testsupport::TempDatabase> m_database;
    std::unique_ptr<Battlefield> m_map;
    HeadlessScreen m_screen;
    std::unique_ptr<Battle> m_battle;
    StubGameThread* m_stub = nullptr;
};

} // namespace battletest
