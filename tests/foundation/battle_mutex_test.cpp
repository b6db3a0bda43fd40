// The battle mutex and its guard: the one lock on the battle's data.
#include "foundation/BattleMutex.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(BattleMutexTest, AGuardHoldsTheMutexForItsScope)
{
    BattleMutex mutex;
    EXPECT_TRUE(testsupport::FreeForOthers(mutex));
    {
        BattleLock battle(mutex);
        EXPECT_FALSE(testsupport::FreeForOthers(mutex));
    }
    EXPECT_TRUE(testsupport::FreeForOthers(mutex));
}

TEST(BattleMutexTest, ExcludesEveryOtherHolder)
{
    BattleMutex mutex;
    int counter = 0; // unguarded but for the battle mutex
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                BattleLock battle(mutex);
                ++counter;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 80000);
}
