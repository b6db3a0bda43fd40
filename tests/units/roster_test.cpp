// The battlefield's roster: indexes, finding by ID, the marks of a change, the side to play.
#include "UnitTestWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

TEST(RosterTest, AnEmptyRoster)
{
    Battlefield map;
    EXPECT_EQ(map.SideToPlay(), 0);
    EXPECT_EQ(map.UnitObjectCount(), -1);
    EXPECT_EQ(map.UnitObject(0), nullptr);
    EXPECT_EQ(map.UnitObject(-1), nullptr);
    EXPECT_EQ(map.FindUnit(0), nullptr);
    map.DeleteAllUnits();
    EXPECT_EQ(map.UnitObjectCount(), -1);
}

TEST(RosterTest, IndexesRunFromZeroToTheLastIndex)
{
    World world;
    std::vector<std::shared_ptr<clsUnitObject>> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(world.Add(SideCode::Union, Inf, kCentre, "Unit " + std::to_string(i), 100, 10 + i));
        EXPECT_EQ(world.map.UnitObject(world.map.UnitObjectCount()), units.back());
    }
    EXPECT_EQ(world.map.UnitObjectCount(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(world.map.UnitObject(i), units[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(world.map.UnitObject(4), nullptr);
    EXPECT_EQ(world.map.UnitObject(-1), nullptr);
    EXPECT_EQ(world.map.FindUnit(12), units[2]);
    EXPECT_EQ(world.map.FindUnit(99), nullptr);

    // The same ID twice: the unit nearer the end, the one drawn on top.
    auto twin = world.Add(SideCode::Confederate, Inf, kCentre, "Twin", 100, 11);
    EXPECT_EQ(world.map.FindUnit(11), twin);
    world.map.BringUnitToTop(units[1].get());
    EXPECT_EQ(world.map.UnitObject(world.map.UnitObjectCount()), units[1]);
    EXPECT_EQ(world.map.UnitObject(1), units[2]);
    EXPECT_EQ(world.map.FindUnit(11), units[1]);

    auto stranger = world.Loose(SideCode::Union, Inf, kCentre, "Stranger");
    world.map.BringUnitToTop(stranger.get());
    EXPECT_EQ(world.map.UnitObjectCount(), 4);
    EXPECT_EQ(world.map.UnitObject(4), units[1]);

    {
        Battlefield::RosterLock lock = world.map.LockUnits();
        world.map.DeleteAllUnits();
    }
    EXPECT_EQ(world.map.UnitObjectCount(), -1);
    EXPECT_EQ(world.map.FindUnit(10), nullptr);
}

// LockUnits marks a change of the roster in the log and takes no lock: the battle mutex orders
// the changes. Each mark is released once, by UnlockUnits or by its guard.
TEST(RosterTest, TheRosterMarksCountTheirChangesInTheLog)
{
    Battlefield map;
    LogCapture log;
    {
        Battlefield::RosterLock lock = map.LockUnits();
        EXPECT_TRUE(lock.Held());
        Battlefield::RosterLock nested = map.LockUnits();
        map.UnlockUnits(lock);
        EXPECT_FALSE(lock.Held());
        map.UnlockUnits(lock); // a second release changes nothing
    }
    {
        Battlefield::RosterLock lock = map.LockUnits();
        Battlefield::RosterLock moved = std::move(lock);
        EXPECT_FALSE(lock.Held());
        EXPECT_TRUE(moved.Held());
    } // let go with the guard, once
    auto unit = std::make_shared<clsUnitObject>(&map, 1, Inf, 1, kCentre.Longitude, kCentre.Latitude);
    map.PushUnit(unit);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "(L) Unit list lock count 1", "(L) Unit list lock count 2",
                                  "(U) Unit list lock count 1", "(U) Unit list lock count 0",
                                  "(L) Unit list lock count 1", "(U) Unit list lock count 0",
                                  "(L) Unit list lock count 1", "(U) Unit list lock count 0"}));
}

TEST(RosterTest, OnlyTheSideNotPlayedFollowsTheScript)
{
    World world;
    auto union_ = world.Add(SideCode::Union, Inf, kCentre, "Union");
    auto confederate = world.Add(SideCode::Confederate, Inf, kCentre, "Confederate");
    world.map.SideToPlay(SideCode::Union);
    EXPECT_FALSE(union_->IsOpponentControlled());
    EXPECT_TRUE(confederate->IsOpponentControlled());
    world.map.SideToPlay(SideCode::Confederate);
    EXPECT_TRUE(union_->IsOpponentControlled());
    EXPECT_FALSE(confederate->IsOpponentControlled());
}

} // namespace
