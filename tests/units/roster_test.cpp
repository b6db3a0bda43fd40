// The roster: indexes, finding by ID (also while the order is fixed), the marks of a change, the
// side to play.
#include "UnitTestWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

TEST(RosterTest, AnEmptyRoster)
{
    Roster roster;
    EXPECT_EQ(roster.SideToPlay(), 0);
    EXPECT_EQ(roster.UnitObjectCount(), -1);
    EXPECT_EQ(roster.UnitObject(0), nullptr);
    EXPECT_EQ(roster.UnitObject(-1), nullptr);
    EXPECT_EQ(roster.FindUnit(0), nullptr);
    roster.DeleteAllUnits();
    EXPECT_EQ(roster.UnitObjectCount(), -1);
}

TEST(RosterTest, IndexesRunFromZeroToTheLastIndex)
{
    World world;
    Roster& roster = world.map.Roster();
    std::vector<std::shared_ptr<clsUnitObject>> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(world.Add(SideCode::Union, Inf, kCentre, "Unit " + std::to_string(i), 100, 10 + i));
        EXPECT_EQ(roster.UnitObject(roster.UnitObjectCount()), units.back());
    }
    EXPECT_EQ(roster.UnitObjectCount(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(roster.UnitObject(i), units[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(roster.UnitObject(4), nullptr);
    EXPECT_EQ(roster.UnitObject(-1), nullptr);
    EXPECT_EQ(roster.FindUnit(12), units[2]);
    EXPECT_EQ(roster.FindUnit(99), nullptr);

    // The same ID twice: the unit nearer the end, the one drawn on top.
    auto twin = world.Add(SideCode::Confederate, Inf, kCentre, "Twin", 100, 11);
    EXPECT_EQ(roster.FindUnit(11), twin);
    roster.BringUnitToTop(units[1].get());
    EXPECT_EQ(roster.UnitObject(roster.UnitObjectCount()), units[1]);
    EXPECT_EQ(roster.UnitObject(1), units[2]);
    EXPECT_EQ(roster.FindUnit(11), units[1]);
    {
        // While the order is fixed the IDs are looked up in an index: the same answers.
        const Roster::FixedOrder fixed(roster);
        const Roster::FixedOrder nested(roster);
        EXPECT_TRUE(fixed.Outermost());
        EXPECT_FALSE(nested.Outermost());
        EXPECT_EQ(roster.FindUnit(11), units[1]);
        EXPECT_EQ(roster.FindUnit(12), units[2]);
        EXPECT_EQ(roster.FindUnit(99), nullptr);
    }

    auto stranger = world.Loose(SideCode::Union, Inf, kCentre, "Stranger");
    roster.BringUnitToTop(stranger.get());
    EXPECT_EQ(roster.UnitObjectCount(), 4);
    EXPECT_EQ(roster.UnitObject(4), units[1]);

    {
        Roster::RosterLock lock = roster.LockUnits();
        roster.DeleteAllUnits();
    }
    EXPECT_EQ(roster.UnitObjectCount(), -1);
    EXPECT_EQ(roster.FindUnit(10), nullptr);
}

// LockUnits marks a change of the roster in the log and takes no lock: the battle mutex orders
// the changes. Each mark is released once, by UnlockUnits or by its guard.
TEST(RosterTest, TheRosterMarksCountTheirChangesInTheLog)
{
    Battlefield map;
    Roster& roster = map.Roster();
    LogCapture log;
    {
        Roster::RosterLock lock = roster.LockUnits();
        EXPECT_TRUE(lock.Held());
        Roster::RosterLock nested = roster.LockUnits();
        roster.UnlockUnits(lock);
        EXPECT_FALSE(lock.Held());
        roster.UnlockUnits(lock); // a second release changes nothing
    }
    {
        Roster::RosterLock lock = roster.LockUnits();
        Roster::RosterLock moved = std::move(lock);
        EXPECT_FALSE(lock.Held());
        EXPECT_TRUE(moved.Held());
    } // let go with the guard, once
    auto unit = std::make_shared<clsUnitObject>(&map, 1, Inf, 1, kCentre.Longitude, kCentre.Latitude);
    roster.PushUnit(unit);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "(L) Unit list lock count 1", "(L) Unit list lock count 2",
                                  "(U) Unit list lock count 1", "(U) Unit list lock count 0",
                                  "(L) Unit list lock count 1", "(U) Unit list lock count 0",
                                  "(L) Unit list lock count 1", "(U) Unit list lock count 0"}));
}

TEST(RosterTest, OnlyTheSideNotPlayedFollowsTheScript)
{
    World world;
    Roster& roster = world.map.Roster();
    auto union_ = world.Add(SideCode::Union, Inf, kCentre, "Union");
    auto confederate = world.Add(SideCode::Confederate, Inf, kCentre, "Confederate");
    roster.SideToPlay(SideCode::Union);
    EXPECT_FALSE(union_->IsOpponentControlled());
    EXPECT_TRUE(confederate->IsOpponentControlled());
    roster.SideToPlay(SideCode::Confederate);
    EXPECT_TRUE(union_->IsOpponentControlled());
    EXPECT_FALSE(confederate->IsOpponentControlled());
}

} // namespace
