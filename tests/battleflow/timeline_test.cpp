// The timeline through the tick: which arrivals and scheduled orders are read at which tick,
// which never are, and the jump over the night with its marks.

#include "BattleFixture.h"

#include "foundation/modDate.h"
#include "units/clsUnitObject.h"

#include <map>

using namespace battletest;

namespace {

// Every date is used twice: an arrival of unit 100 + i, and an order to unit 200 + i (a
// Confederate brigade on the map from the start; the player commands the Union).
// The expected columns give the clock at which the row took effect; "evening" marks the
// status report's moment of the tick that passes 20:00 (before the jump), "-" never.
struct TimelineRow {
    const char* date;
    const char* arrivalAt60;
    const char* orderAt60;
    const char* arrivalAt1;
    const char* orderAt1;
};

// Speed 60: ticks of 72 s from 08:00:00, so 12:00:00 and 20:00:00 are tick clocks; the tick
// to 20:01:12 passes the evening and jumps to 08:01:12 of 2 July.
// Speed 1: ticks of 1.2 s; after five ticks the test moves the clock to 19:59:57.6, so the
// ticks land on 19:59:58.8, 20:00:00.0 and 20:00:01.2, which jumps to 08:00:01 of 2 July.
const TimelineRow kRows[] = {
    // date                   speed 60: arrival, order                speed 1: arrival, order
    {"1863-07-01 07:50:00", "-", "-", "-", "-"},
    {"1863-07-01 07:50:01", "1863-07-01 08:00:00", "1863-07-01 08:01:12",
     "1863-07-01 08:00:00", "1863-07-01 08:00:01"},
    {"1863-07-01 08:00:00", "1863-07-01 08:00:00", "1863-07-01 08:01:12",
     "1863-07-01 08:00:00", "1863-07-01 08:00:01"},
    {"1863-07-01 08:00:01", "1863-07-01 08:01:12", "1863-07-01 08:01:12",
     "1863-07-01 08:00:01", "1863-07-01 08:00:01"},
    {"1863-07-01 08:00:05", "1863-07-01 08:01:12", "1863-07-01 08:01:12",
     "1863-07-01 08:00:06", "1863-07-01 08:00:06"},
    {"1863-07-01 12:00:00", "1863-07-01 12:00:00", "1863-07-01 12:00:00",
     "1863-07-01 19:59:58", "1863-07-01 19:59:58"},
    {"1863-07-01 19:59:59", "1863-07-01 20:00:00", "1863-07-01 20:00:00",
     "1863-07-01 20:00:00", "1863-07-01 20:00:00"},
    {"1863-07-01 20:00:00", "1863-07-01 20:00:00", "1863-07-01 20:00:00",
     "1863-07-01 20:00:00", "1863-07-01 20:00:00"},
    {"1863-07-01 20:00:01", "evening 1863-07-01 20:01:12", "evening 1863-07-01 20:01:12",
     "evening 1863-07-01 20:00:01", "evening 1863-07-01 20:00:01"},
    {"1863-07-01 21:00:00", "-", "-", "-", "-"},
    {"1863-07-02 07:30:00", "-", "-", "-", "-"},
    {"1863-07-02 07:50:00", "-", "-", "-", "-"},
    {"1863-07-02 07:55:00", "1863-07-02 08:01:12", "1863-07-02 08:02:24",
     "1863-07-02 08:00:01", "1863-07-02 08:00:02"},
    {"1863-07-02 08:00:01", "1863-07-02 08:01:12", "1863-07-02 08:02:24",
     "1863-07-02 08:00:01", "1863-07-02 08:00:02"},
    {"1863-07-02 08:00:02", "1863-07-02 08:01:12", "1863-07-02 08:02:24",
     "1863-07-02 08:00:02", "1863-07-02 08:00:02"},
    {"1863-07-02 08:01:12", "1863-07-02 08:01:12", "1863-07-02 08:02:24", "-", "-"},
    {"1863-07-02 08:01:13", "1863-07-02 08:02:24", "1863-07-02 08:02:24", "-", "-"},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

std::string TimelineScenario()
{
    std::string sql;
    for (int i = 0; i < kRowCount; ++i) {
        sql += UnitRow(100 + i, 1, 1, 2, 1, "Arrival " + std::string(kRows[i].date));
        sql += ArrivalRow(std::to_string(100 + i), kRows[i].date);
        sql += UnitRow(200 + i, 2, 1, 2, 2, "Target " + std::to_string(i));
        sql += ArrivalRow(std::to_string(200 + i), "1863-07-01 08:00:00");
        sql += OrderRow(200 + i, kRows[i].date);
    }
    // An order for a unit of the player's side, and one for a unit that never arrives.
    sql += UnitRow(300, 1, 1, 2, 1, "Union Target");
    sql += ArrivalRow("300", "1863-07-01 08:00:00");
    sql += OrderRow(300, "1863-07-01 09:00:00");
    sql += UnitRow(301, 2, 1, 2, 2, "Absent Target");
    sql += OrderRow(301, "1863-07-01 09:00:00");
    return sql;
}

class TimelineTest : public BattleFixture {
protected:
    // Notes the clock at which each row first took effect, prefixed as given.
    void Observe(const std::string& prefix)
    {
        BattleLock lock(m_map->BattleMutex());
        const std::string now = prefix + modDate::GameDayTimeAsString(m_battle->GameDate());
        for (int i = 0; i < kRowCount; ++i) {
            if (!m_arrivals.count(i) && m_map->Roster().FindUnit(100 + i)) {
                m_arrivals[i] = now;
            }
            const auto target = m_map->Roster().FindUnit(200 + i);
            if (!m_orders.count(i) && target && target->HasOrders()) {
                m_orders[i] = now;
            }
        }
    }

    void Start(int speed)
    {
        SetUpBattle(TimelineScenario());
        m_screen.SetSpeedSetting(speed);
        m_screen.SetOnStatus([this] {
            m_evenings.push_back(modDate::GameDayTimeAsString(m_battle->GameDate()));
            Observe("evening ");
        });
        m_battle->Open();
        Observe("");
        m_battle->RespondToGoStop(true);
    }

    void Tick()
    {
        m_battle->RunGame();
        Observe("");
    }

    void CheckRows(bool atSixty)
    {
        for (int i = 0; i < kRowCount; ++i) {
            const TimelineRow& row = kRows[i];
            const std::string arrival = m_arrivals.count(i) ? m_arrivals[i] : "-";
            const std::string order = m_orders.count(i) ? m_orders[i] : "-";
            EXPECT_EQ(arrival, atSixty ? row.arrivalAt60 : row.arrivalAt1)
                << "arrival dated " << row.date;
            EXPECT_EQ(order, atSixty ? row.orderAt60 : row.orderAt1) << "order dated " << row.date;
        }
        BattleLock lock(m_map->BattleMutex());
        EXPECT_FALSE(m_map->Roster().FindUnit(300)->HasOrders()) << "an order to the player's own side";
        EXPECT_EQ(m_map->Roster().FindUnit(301), nullptr);
    }

    // The fatigue of the unit that arrived with row i: 0.1 on arrival, 0 once the morning has
    // rested it (the stub game thread tires nobody).
    double FatigueOfArrival(int i)
    {
        BattleLock lock(m_map->BattleMutex());
        const auto unit = m_map->Roster().FindUnit(100 + i);
        return unit ? unit->Fatigue() : -1;
    }

    std::map<int, std::string> m_arrivals;
    std::map<int, std::string> m_orders;
    std::vector<std::string> m_evenings;
};

TEST_F(TimelineTest, AtTopSpeedTheTicksReadEachRowOnceAndTheNightIsSkipped)
{
    Start(60);
    EXPECT_EQ(m_battle->LastCheckedUnits(), At(1, 8, 0, 0));
    EXPECT_EQ(m_battle->LastCheckedOrders(), At(1, 7, 50, 0));
    EXPECT_EQ(m_battle->LastCheckedDayChange(), At(1, 8, 0, 0));

    // 600 ticks bring the clock to 20:00:00 exactly: no night yet.
    for (int tick = 1; tick <= 600; ++tick) {
        Tick();
    }
    EXPECT_EQ(m_battle->GameDate(), At(1, 20, 0, 0));
    EXPECT_TRUE(m_evenings.empty());
    EXPECT_EQ(m_stub->Ticks(), 600);

    // The next tick passes 20:00:00, reads the evening's rows and jumps to the morning.
    Tick();
    ASSERT_EQ(m_evenings, std::vector<std::string>{"1863-07-01 20:01:12"});
    EXPECT_EQ(m_battle->GameDate(), At(2, 8, 1, 12));
    EXPECT_EQ(m_battle->LastCheckedDayChange(), At(2, 8, 0, 0));
    EXPECT_EQ(m_battle->LastCheckedOrders(), At(2, 7, 50, 0));
    EXPECT_EQ(m_battle->LastCheckedUnits(), At(2, 8, 1, 12));
    EXPECT_EQ(m_screen.ShownClock(), At(2, 8, 1, 12));
    EXPECT_EQ(m_screen.WeatherClock(), At(1, 20, 1, 12)) << "the weather waits for the next tick";
    EXPECT_TRUE(m_battle->Running()) << "the night pauses the game and resumes it";

    Tick();
    Tick();
    EXPECT_EQ(m_evenings.size(), 1u);
    CheckRows(true);
    // The morning's arrivals came in before the reset and were rested with the others; the
    // next tick's were not.
    EXPECT_DOUBLE_EQ(FatigueOfArrival(12), 0) << "arrived 07:55, at the change of day";
    EXPECT_DOUBLE_EQ(FatigueOfArrival(16), 0.1) << "arrived with the tick after it";
}

TEST_F(TimelineTest, AtSpeedOneTheWindowsTileWholeSeconds)
{
    Start(1);
    for (int tick = 1; tick <= 5; ++tick) {
        Tick();
    }
    EXPECT_EQ(m_battle->GameDate(), At(1, 8, 0, 6));

    m_battle->SetGameDate(At(1, 19, 59, 57, 600));
    Tick();
    Tick();
    EXPECT_EQ(m_battle->GameDate(), At(1, 20, 0, 0));
    EXPECT_TRUE(m_evenings.empty());

    // 20:00:01.2 passes the evening; the jump drops the fraction of a second.
    Tick();
    ASSERT_EQ(m_evenings, std::vector<std::string>{"1863-07-01 20:00:01"});
    EXPECT_EQ(m_battle->GameDate(), At(2, 8, 0, 1));
    EXPECT_EQ(m_battle->LastCheckedDayChange(), At(2, 8, 0, 0));
    EXPECT_EQ(m_battle->LastCheckedOrders(), At(2, 7, 50, 0));

    Tick();
    Tick();
    EXPECT_EQ(m_battle->GameDate(), At(2, 8, 0, 3, 400));
    CheckRows(false);
    EXPECT_DOUBLE_EQ(FatigueOfArrival(12), 0) << "arrived 07:55, at the change of day";
    EXPECT_DOUBLE_EQ(FatigueOfArrival(14), 0.1) << "arrived with the tick after it";
}

} // namespace
