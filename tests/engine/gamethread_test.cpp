// The game thread: exactly one tick per released count, combat on every second tick with the
// lapses gathered since the last combat phase, a tick that throws, a prompt stop, the requests
// a real tick leaves for the screen, and a battle shared with a busy user-interface thread.
#include "EngineFixture.h"

#include "engine/clsGameThread.h"
#include "engine/clsTheater.h"
#include "platform/Random.h"
#include "platform/Semaphore.h"
#include "platform/Sleeper.h"
#include "units/clsOrders.h"

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace enginetest;
using namespace std::chrono_literals;

namespace {

// A game thread whose phases only write down what they were given.
class RecordingThread : public clsGameThread {
public:
    using clsGameThread::clsGameThread;
    ~RecordingThread() override { Kill(); }

    void RunMovement(double lapse) override
    {
        size_t tick = 0;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_movement.push_back(lapse);
            tick = m_movement.size();
        }
        m_started.store(true);
        if (tick == throwOnTick) {
            throw std::runtime_error("a step failed");
        }
        if (sleepInMovement > 0) {
            Sleep(sleepInMovement);
        }
    }
    void RunCombat(double lapse) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_combat.emplace_back(m_movement.size(), lapse);
    }

    std::vector<double> Movement()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_movement;
    }
    std::vector<std::pair<size_t, double>> Combat()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_combat;
    }
    bool Started() const { return m_started.load(); }

    size_t throwOnTick = 0;
    int sleepInMovement = 0;

private:
    std::mutex m_mutex;
    std::vector<double> m_movement;
    std::vector<std::pair<size_t, double>> m_combat; // (tick, lapse)
    std::atomic<bool> m_started{false};
};

class GameThreadTest : public EngineTest {
protected:
    // What the battle's own tick does: the lapse, the flag, then the release.
    void Release(clsGameThread& thread, double lapse)
    {
        thread.TimeLapse(lapse);
        map.State().GameThreadRunning(true);
        semaphore->Release();
    }
    void Tick(clsGameThread& thread, double lapse)
    {
        Release(thread, lapse);
        thread.WaitForTickEnd();
    }
    // Waits for the call, failing rather than hanging when it never returns.
    static bool Returns(std::function<void()> call)
    {
        auto done = std::async(std::launch::async, std::move(call));
        return done.wait_for(20s) == std::future_status::ready;
    }

    std::shared_ptr<Semaphore> semaphore = std::make_shared<Semaphore>(0);
};

TEST_F(GameThreadTest, OneTickPerReleaseAndCombatOnEverySecondTick)
{
    RecordingThread thread(semaphore, map);
    thread.SetSleeper(std::make_shared<ZeroSleeper>());
    thread.Run();
    for (double lapse : {1.0, 2.0, 4.0, 8.0, 16.0}) {
        Tick(thread, lapse);
        EXPECT_FALSE(map.State().GameThreadRunning());
    }
    EXPECT_EQ(thread.Movement(), (std::vector<double>{1, 2, 4, 8, 16}));
    // Ticks 1, 3 and 5: the first alone, then the lapses of each pair.
    EXPECT_EQ(thread.Combat(),
              (std::vector<std::pair<size_t, double>>{{1, 1.0}, {3, 6.0}, {5, 24.0}}));
    EXPECT_EQ(semaphore->Count(), 0);
}

TEST_F(GameThreadTest, ThreadLivesOnAfterATickThrows)
{
    RecordingThread thread(semaphore, map);
    thread.SetSleeper(std::make_shared<ZeroSleeper>());
    thread.throwOnTick = 2;
    thread.Run();
    for (double lapse : {1.0, 2.0, 4.0, 8.0}) {
        ASSERT_TRUE(Returns([&] { Tick(thread, lapse); })) << "the failed tick left the flag set";
    }
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.Movement().size(), 4u);
    // Every lapse still reaches combat exactly once.
    double combat = 0;
    for (const auto& [tick, lapse] : thread.Combat()) {
        combat += lapse;
    }
    EXPECT_DOUBLE_EQ(combat, 15.0);
}

TEST_F(GameThreadTest, KillStopsAnIdleOrBusyThreadPromptly)
{
    RecordingThread idle(semaphore, map);
    idle.SetSleeper(std::make_shared<RealSleeper>());
    idle.Run();
    EXPECT_TRUE(Returns([&] { idle.Kill(); }));
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_EQ(semaphore->Count(), 0) << "the wake-up is not left for a later run";

    RecordingThread busy(semaphore, map);
    busy.SetSleeper(std::make_shared<RealSleeper>());
    busy.sleepInMovement = 600'000;
    busy.Run();
    Release(busy, 1.0);
    ASSERT_TRUE(Returns([&] {
        while (!busy.Started()) {
            std::this_thread::yield();
        }
    }));
    EXPECT_TRUE(Returns([&] { busy.Kill(); })) << "the long pause is cut short";
    EXPECT_FALSE(map.State().GameThreadRunning());
}

TEST_F(GameThreadTest, RunningFalseEndsTheLoop)
{
    RecordingThread thread(semaphore, map);
    thread.SetSleeper(std::make_shared<ZeroSleeper>());
    thread.Run();
    thread.Running(false);
    EXPECT_TRUE(Returns([&] {
        while (thread.IsRunning()) {
            std::this_thread::sleep_for(1ms);
        }
    }));
    Release(thread, 1.0);
    thread.WaitForTickEnd(); // the thread has ended: nothing to wait for
    EXPECT_TRUE(thread.Movement().empty());
}

TEST_F(GameThreadTest, RealTickAsksTheScreenForSoundsAndARepaint)
{
    auto marcher = Add({SideCode::Union, UnitType::Infantry, 1000, "Marcher"}, Offset(Centre(), 270, 2.0));
    marcher->SetPosture(PostureCode::Moving);
    modGIS::Waypoint leg;
    leg.Origin = Offset(Centre(), 270, 2.0);
    leg.Destination = Offset(Centre(), 270, 3.0);
    leg.TerrainFactor = 0.9;
    marcher->PushWaypoint(leg);
    auto rider = Add({SideCode::Union, UnitType::Cavalry, 1000, "Rider"}, Offset(Centre(), 90, 2.0));
    rider->SetPosture(PostureCode::Moving);
    leg.Origin = Offset(Centre(), 90, 2.0);
    leg.Destination = Offset(Centre(), 90, 3.0);
    rider->PushWaypoint(leg);
    Add({SideCode::Union, UnitType::Infantry, 1000, "Friend"}, Centre());
    Add({SideCode::Confederate, UnitType::Infantry, 1000, "Enemy"}, Offset(Centre(), 360, 0.1));
    // A battery in range of the enemy: seven minutes load it.
    Add({SideCode::Union, UnitType::Artillery, 100, "Battery", 0, 0, 360, 6}, Offset(Centre(), 180, 0.5));
    map.SetRandomSource(std::make_shared<RandomSource>(1));

    clsGameThread thread(semaphore, map);
    thread.SetSleeper(std::make_shared<ZeroSleeper>());
    thread.Run();
    Tick(thread, 7.0);
    thread.Kill();

    std::vector<int32_t> sounds;
    int repaints = 0;
    for (const ScreenRequest& r : TakeScreenRequests()) {
        if (r.kind == ScreenRequest::Kind::Sound) {
            sounds.push_back(r.soundKind);
        }
        repaints += r.kind == ScreenRequest::Kind::Repaint ? 1 : 0;
    }
    // Infantry and cavalry marched, then the new situation's first volley was fired and the
    // battery fired its first round.
    EXPECT_EQ(sounds, (std::vector<int32_t>{4, 5, 1, 3}));
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(map.Ground().IsDirty()) << "the battle's own tick clears the flag";
    BattleLock battle(map.BattleMutex());
    EXPECT_EQ(map.Theater().NumberOfSituations(), 0);
}

TEST_F(GameThreadTest, AQuietTickAsksTheScreenForNothing)
{
    Add({SideCode::Union, UnitType::Infantry, 1000, "Resting"}, Centre());
    clsGameThread thread(semaphore, map);
    thread.SetSleeper(std::make_shared<ZeroSleeper>());
    thread.Run();
    Tick(thread, 1.0);
    thread.Kill();
    EXPECT_TRUE(map.State().DrainScreenRequests().empty()) << "no march, no fight, no repaint of a clean map";
    EXPECT_FALSE(map.Ground().IsDirty());
}

// The user-interface thread appends units, gives the player's commands and scripted orders and
// reads the roster under the battle mutex while the game thread computes ticks. Run under ThreadSanitizer, this shows the two
// sharing the battle cleanly.
TEST_F(GameThreadTest, SharesTheBattleWithTheUserInterfaceThread)
{
    map.SetRandomSource(std::make_shared<RandomSource>(3));
    map.SideToPlay(SideCode::Union);
    {
        BattleLock battle(map.BattleMutex());
        for (int i = 0; i < 6; ++i) {
            Add({i % 2 == 0 ? SideCode::Union : SideCode::Confederate,
                 i % 3 == 2 ? UnitType::Artillery : UnitType::Infantry, 800, "Unit" + std::to_string(i),
                 i + 1, 0, 360, 6},
                Offset(Centre(), 360, 0.05 * i));
        }
    }
    clsGameThread thread(semaphore, map);
    thread.SetSleeper(std::make_shared<ZeroSleeper>());
    thread.Run();

    int released = 0;
    int64_t menSeen = 0;
    // The user-interface side works while each tick is computed, as its timer would.
    for (int step = 0; released < 60 && step < 10'000'000; ++step) {
        if (!map.State().GameThreadRunning()) {
            Release(thread, 0.5);
            ++released;
        }
        BattleLock battle(map.BattleMutex());
        if (step % 20 == 0 && step < 400) {
            Add({step % 40 == 0 ? SideCode::Union : SideCode::Confederate, UnitType::Infantry, 500,
                 "Arrival" + std::to_string(step)},
                Offset(Centre(), 90, 0.01 * (step % 30)));
        }
        const std::shared_ptr<clsUnitObject> unit = map.UnitObject(step % (map.UnitObjectCount() + 1));
        if (step % 7 == 0 && unit->IsEngaged()) {
            unit->Disengage();
        } else if (step % 9 == 0 && !unit->IsDead()) {
            // A scripted order (the Confederates follow theirs; the player's side ignores them).
            clsOrders::Values order;
            order.ID = unit->ID();
            order.Echelon = "B";
            order.Moves = {Offset(Centre(), 270, 0.2)};
            order.Heading = 270;
            order.Engage = 1;
            unit->IssueOrders(std::make_shared<clsOrders>(order));
        } else if (step % 5 == 0 && !unit->IsDead()) {
            modGIS::Waypoint leg;
            leg.Origin.Latitude = unit->Latitude();
            leg.Origin.Longitude = unit->Longitude();
            leg.Destination = Offset(Centre(), 180, 0.3);
            map.Ground().EvaluateWaypoint(leg, map.Ground().TerrainSurface());
            unit->PushWaypoint(leg);
            unit->SetPosture(PostureCode::Attacking);
        }
        for (int32_t i = 0; i <= map.UnitObjectCount(); ++i) {
            menSeen += map.UnitObject(i)->Present();
        }
        TakeScreenRequests();
        TakeDispatches();
    }
    thread.WaitForTickEnd();
    thread.Kill();
    EXPECT_EQ(released, 60);
    EXPECT_GT(menSeen, 0);
}

} // namespace
