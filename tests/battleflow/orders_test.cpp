// Scheduled orders down the chain of command: who a brigade, division or corps order reaches.

#include "BattleFixture.h"

#include "units/clsUnitObject.h"

#include <algorithm>
#include <map>

using namespace battletest;

namespace {

// A Confederate corps (300, its own parent) of two divisions (310, 320) and a brigade under the
// corps itself (330); brigades 311 and 312 under 310, 321 under 320; a battalion 3111 under
// 311; a Union brigade 400 attached to division 310 (the player's side).
std::string ChainOfCommand()
{
    std::string sql;
    sql += UnitRow(300, 2, 100, 4, 300, "Corps");
    sql += UnitRow(310, 2, 100, 3, 300, "First Division");
    sql += UnitRow(320, 2, 100, 3, 300, "Second Division");
    sql += UnitRow(330, 2, 1, 2, 300, "Corps Brigade");
    sql += UnitRow(311, 2, 1, 2, 310, "Brigade 311");
    sql += UnitRow(312, 2, 2, 2, 310, "Brigade 312");
    sql += UnitRow(321, 2, 1, 2, 320, "Brigade 321");
    sql += UnitRow(3111, 2, 1, 1, 311, "Battalion 3111");
    sql += UnitRow(400, 1, 1, 2, 310, "Union Brigade");
    sql += UnitRow(999, 2, 1, 2, 300, "Late Brigade");
    for (const char* id : {"300", "310", "320", "330", "311", "312", "321", "3111", "400"}) {
        sql += ArrivalRow(id, "1863-07-01 08:00:00");
    }
    sql += ArrivalRow("999", "1863-07-01 12:00:00");
    return sql;
}

struct OrderCase {
    const char* echelon;
    int addressee;
    std::vector<std::string> reached; // names that post "received orders.", in this order
};

const OrderCase kCases[] = {
    // A corps order: the addressee once, its direct subordinates, each followed by its own.
    {"C", 300,
     {"Corps", "First Division", "Brigade 311", "Brigade 312", "Second Division", "Brigade 321",
      "Corps Brigade"}},
    // A division order: the addressee and its direct subordinates only.
    {"D", 310, {"First Division", "Brigade 311", "Brigade 312"}},
    {"D", 311, {"Brigade 311", "Battalion 3111"}},
    {"B", 312, {"Brigade 312"}},
    // The player's own unit ignores its order; a unit not yet arrived never gets one.
    {"B", 400, {}},
    {"D", 999, {}},
};

class OrdersTest : public BattleFixture {};

TEST_F(OrdersTest, OrdersReachTheirEchelonOfTheComputersSide)
{
    for (const OrderCase& c : kCases) {
        SCOPED_TRACE(std::string(c.echelon) + " order to " + std::to_string(c.addressee));
        SetUpBattle(ChainOfCommand() + OrderRow(c.addressee, "1863-07-01 09:00:00", c.echelon));
        m_battle->Open();
        DrainDispatches();

        m_map->Ground().MapDirty(false);
        m_battle->SetGameDate(DateTime::FromFields(1863, 7, 1, 9, 0, 0));
        m_battle->CheckForNewOrders();
        EXPECT_TRUE(m_map->Ground().MapDirty()) << "a window that held a row asks for a repaint";

        std::vector<std::string> reached;
        for (const std::string& dispatch : DrainDispatches()) {
            const std::string suffix = " received orders.";
            ASSERT_EQ(dispatch.rfind("Sir, ", 0), 0u) << dispatch;
            ASSERT_GE(dispatch.size(), suffix.size());
            ASSERT_EQ(dispatch.substr(dispatch.size() - suffix.size()), suffix) << dispatch;
            reached.push_back(dispatch.substr(5, dispatch.size() - 5 - suffix.size()));
        }
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(m_battle->LastCheckedOrders(), m_battle->GameDate());

        // The next window holds no row: the map is left as it was.
        m_map->Ground().MapDirty(false);
        m_battle->SetGameDate(DateTime::FromFields(1863, 7, 1, 9, 1, 0));
        m_battle->CheckForNewOrders();
        EXPECT_FALSE(m_map->Ground().MapDirty());
        EXPECT_EQ(m_battle->LastCheckedOrders(), m_battle->GameDate());

        {
            BattleLock lock(m_map->BattleMutex());
            EXPECT_FALSE(m_map->FindUnit(400)->HasOrders());
        }
        TearDown();
    }
}

TEST_F(OrdersTest, AnOrderForAUnitThatArrivesLaterIsNeverIssued)
{
    SetUpBattle(ChainOfCommand() + OrderRow(999, "1863-07-01 09:00:00"));
    m_battle->Open();
    m_battle->SetGameDate(DateTime::FromFields(1863, 7, 1, 9, 0, 0));
    m_battle->CheckForNewOrders();
    m_battle->SetGameDate(DateTime::FromFields(1863, 7, 1, 12, 0, 0));
    m_battle->CheckForNewUnits();
    m_battle->CheckForNewOrders();

    BattleLock lock(m_map->BattleMutex());
    ASSERT_NE(m_map->FindUnit(999), nullptr);
    EXPECT_FALSE(m_map->FindUnit(999)->HasOrders());
}

} // namespace
