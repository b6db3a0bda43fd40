// The counting semaphore, sleepers and the thread base class.
#include "platform/Semaphore.h"
#include "platform/Sleeper.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Polls the predicate every millisecond until it holds or the limit passes. It returns false on
// timeout so the ASSERT fails instead of the test hanging.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

// A semaphore starting at 0 blocks all three waiters. After one Release, the 50 ms pause checks
// that no second waiter slips through. Three releases absorbed by three acquires leave Count() at
// 0.
TEST(Semaphore, EachReleaseLetsExactlyOneWaiterThrough)
{
    Semaphore semaphore(0);
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            semaphore.Acquire();
            ++through;
        });
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(through, 0);
    semaphore.Release();
    ASSERT_TRUE(WaitFor([&] { return through == 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(through, 1);
    semaphore.Release();
    semaphore.Release();
    ASSERT_TRUE(WaitFor([&] { return through == 3; }));
    for (std::thread& t : waiters) {
        t.join();
    }
    EXPECT_EQ(semaphore.Count(), 0);
}

// TryAcquire without a duration returns at once. With a duration it waits up to that long and
// takes a release that arrives during the wait.
TEST(Semaphore, TryAcquireTakesOnlyWhatIsThere)
{
    Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.TryAcquire());
    EXPECT_FALSE(semaphore.TryAcquire());
    EXPECT_FALSE(semaphore.TryAcquire(30ms));
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        semaphore.Release();
    });
    EXPECT_TRUE(semaphore.TryAcquire(10s)); // a release during the wait is taken
    releaser.join();
    EXPECT_EQ(semaphore.Count(), 0);
}

namespace {

// Counts its starts and sleeps a long time per round until stopped.
class Sentry : public Thread {
public:
    // Kill in the derived destructor ends Body, which uses these atomics, before the members are
    // destroyed.
    ~Sentry() override { Kill(); }
    std::atomic<int> starts{0};
    std::atomic<int> rounds{0};
    std::atomic<bool> killSelf{false};
    std::atomic<bool> sawStop{false};

protected:
    // Each round sleeps a full minute, so the test's timings only pass if Kill wakes the sleep.
    // rounds is reset on every start, while starts accumulates.
    void Body() override
    {
        ++starts;
        rounds = 0;
        while (!StopRequested()) {
            ++rounds;
            // Kill from inside the body only requests the stop. StopRequested() becomes true at
            // once, the sleep returns early, and the loop ends after this one round.
            if (killSelf) {
                Kill();
                sawStop = StopRequested();
            }
            Sleep(60000);
        }
    }
};

// Finishes on its own after a few zero-length sleeps.
class Errand : public Thread {
public:
    ~Errand() override { Kill(); }
    std::atomic<int> sleeps{0};

protected:
    // With a ZeroSleeper each Sleep returns immediately, so the thousand iterations finish quickly
    // and Body returns on its own.
    void Body() override
    {
        for (int i = 0; i < 1000; ++i) {
            Sleep(60000);
            ++sleeps;
        }
    }
};

} // namespace

TEST(Thread, KillStopsAtTheNextSleepAndRunStartsAgain)
{
    Sentry sentry;
    EXPECT_FALSE(sentry.IsRunning());
    sentry.Run();
    ASSERT_TRUE(WaitFor([&] { return sentry.rounds >= 1; }));
    EXPECT_TRUE(sentry.IsRunning());
    sentry.Run(); // already running: nothing happens
    const auto before = std::chrono::steady_clock::now();
    // Kill returning well under the minute shows the pending Sleep ended on the stop request.
    // rounds staying at 1 shows the loop did not go round again, and starts at 1 shows the second
    // Run was ignored.
    sentry.Kill();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s); // not the whole minute's sleep
    EXPECT_FALSE(sentry.IsRunning());
    EXPECT_EQ(sentry.rounds, 1);
    EXPECT_EQ(sentry.starts, 1);

    // Run after Kill starts a new body, and the stop request is cleared for it.
    sentry.Run();
    ASSERT_TRUE(WaitFor([&] { return sentry.starts == 2 && sentry.rounds >= 1; }));
    EXPECT_FALSE(sentry.StopRequested());
    sentry.Kill();
    EXPECT_FALSE(sentry.IsRunning());
}

TEST(Thread, KillFromItsOwnBodyOnlyRequestsTheStop)
{
    Sentry sentry;
    sentry.killSelf = true;
    sentry.Run();
    ASSERT_TRUE(WaitFor([&] { return !sentry.IsRunning(); }));
    EXPECT_TRUE(sentry.sawStop);
    EXPECT_EQ(sentry.rounds, 1);
}

TEST(Thread, ZeroSleeperRunsAtFullSpeedAndFinishedThreadsRunAgain)
{
    Errand errand;
    errand.SetSleeper(std::make_shared<ZeroSleeper>());
    // sleeps is never reset, so it reaches 1000 × run. A thread whose Body has returned reports
    // not running and can be started again.
    for (int run = 1; run <= 2; ++run) {
        errand.Run();
        ASSERT_TRUE(WaitFor([&] { return errand.sleeps == 1000 * run; }));
        ASSERT_TRUE(WaitFor([&] { return !errand.IsRunning(); }));
    }
}

TEST(Sleeper, RealSleepEndsWhenStopIsRequested)
{
    RealSleeper sleeper;
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    const auto before = std::chrono::steady_clock::now();
    // A stop request wakes a sleep of a full minute early.
    sleeper.Sleep(60000, stop.get_token());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
    stopper.join();

    const auto start = std::chrono::steady_clock::now();
    // A default-constructed stop_token has no stop state, so the full 30 ms must pass.
    sleeper.Sleep(30, std::stop_token());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}
