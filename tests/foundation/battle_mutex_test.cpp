// The battle mutex and its guard: the one lock on the battle's data.
#include "foundation/BattleMutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Whether another thread could take the battle mutex at this moment.
bool BattleMutexFreeForOthers(BattleMutex& mutex)
{
    bool taken = false;
    std::thread([&] {
        taken = mutex.try_lock();
        if (taken) {
            mutex.unlock();
        }
    }).join();
    return taken;
}

} // namespace

TEST(BattleMutexTest, AGuardHoldsTheMutexForItsScope)
{
    BattleMutex mutex;
    EXPECT_TRUE(BattleMutexFreeForOthers(mutex));
    {
        BattleLock battle(mutex);
        EXPECT_FALSE(BattleMutexFreeForOthers(mutex));
    }
    EXPECT_TRUE(BattleMutexFreeForOthers(mutex));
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
