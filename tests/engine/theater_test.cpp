// The combat theater: the live situations, their numbers and their removal.
#include "units/UnitTestWorld.h"

#include "engine/clsSituation.h"
#include "engine/clsTheater.h"

#include <gtest/gtest.h>

namespace {

using namespace unittest;

TEST(TheaterTest, AnEmptyTheater)
{
    Battlefield map;
    // Like a situation's count, NumberOfSituations is the highest index, so -1 means there are no
    // situations.
    EXPECT_EQ(map.Theater().NumberOfSituations(), -1);
    EXPECT_EQ(map.Theater().Situation(0), nullptr);
    EXPECT_EQ(map.Theater().Situation(-1), nullptr);
    EXPECT_EQ(map.Theater().TheaterNumber(), 1);
}

TEST(TheaterTest, ASituationIsNumberedByItsPlaceWhenAppended)
{
    Battlefield map;
    std::vector<std::shared_ptr<clsSituation>> situations;
    for (int i = 0; i < 3; ++i) {
        situations.push_back(std::make_shared<clsSituation>(&map));
        map.PushSituation(situations.back());
        // A situation takes its index at the moment of appending as its number: 0, 1, 2.
        EXPECT_EQ(situations.back()->SituationNumber(), i);
    }
    // Removing the middle one shifts the third down to index 1, so the count becomes 1 (two live
    // situations), while the third keeps its number 2.
    map.Theater().RemoveSituation(situations[1].get());
    EXPECT_EQ(map.Theater().NumberOfSituations(), 1);
    EXPECT_EQ(map.Theater().Situation(1), situations[2]);
    EXPECT_EQ(map.Theater().Situation(2), nullptr);

    // Numbers repeat: the next one shares the number of the live situation appended third.
    auto next = std::make_shared<clsSituation>(&map);
    map.PushSituation(next);
    EXPECT_EQ(next->SituationNumber(), 2);
    EXPECT_EQ(situations[2]->SituationNumber(), 2);

    clsSituation stranger(&map);
    // Removing a situation that was never appended changes nothing.
    map.Theater().RemoveSituation(&stranger);
    EXPECT_EQ(map.Theater().NumberOfSituations(), 2);

    // Creating the theater again drops every situation and leaves the theater number at 1.
    map.CreateCombatTheater();
    EXPECT_EQ(map.Theater().NumberOfSituations(), -1);
    EXPECT_EQ(map.Theater().TheaterNumber(), 1);
}

} // namespace
