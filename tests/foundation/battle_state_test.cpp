// What a battle keeps for its threads: its own random source and its own tick flag, which a
// waiter on another thread sees go down.
#include "foundation/BattleState.h"
#include "foundation/BattleGround.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(BattleState, EachBattleDrawsFromASourceOfItsOwn)
{
    BattleState first;
    BattleState second;
    ASSERT_NE(first.Random(), nullptr);
    EXPECT_NE(first.Random(), second.Random());
    // Both start from the battle's seed, so an ordinary run is reproducible.
    RandomSource seeded(BattleSeed);
    const double expected = seeded.Uniform();
    EXPECT_EQ(first.Random()->Uniform(), expected);
    EXPECT_EQ(second.Random()->Uniform(), expected) << "the first battle's draw was its own";

    auto mine = std::make_shared<RandomSource>(9);
    first.SetRandomSource(mine);
    EXPECT_EQ(first.Random(), mine);
    EXPECT_NE(second.Random(), mine);
    first.SetRandomSource(nullptr);
    ASSERT_NE(first.Random(), nullptr);
    EXPECT_NE(first.Random(), mine);
    EXPECT_EQ(first.Random()->Uniform(), expected) << "a fresh source of the battle's seed";

    // The battlefield's guns draw from the state its ground was handed.
    BattleGround ground;
    auto shared = std::make_shared<BattleState>();
    ground.UseState(shared);
    ground.State().SetRandomSource(mine);
    EXPECT_EQ(shared->Random(), mine);
    EXPECT_EQ(ground.State().Random(), mine);
}

TEST(BattleState, AWaiterSeesTheTickEndOnAnotherThread)
{
    BattleState state;
    BattleState other;
    EXPECT_TRUE(state.WaitForTickEnd(0ms)) << "no tick yet";
    state.GameThreadRunning(true);
    EXPECT_TRUE(state.GameThreadRunning());
    EXPECT_FALSE(other.GameThreadRunning()) << "another battle's tick is its own";
    EXPECT_FALSE(state.WaitForTickEnd(10ms));

    std::thread gameThread([&] {
        std::this_thread::sleep_for(20ms);
        state.GameThreadRunning(false);
    });
    EXPECT_TRUE(state.WaitForTickEnd(20s));
    gameThread.join();
    EXPECT_FALSE(state.GameThreadRunning());
}

} // namespace
