/*
 * Runs one battle without a window and reports what happened, day by day. It copies the database
 * into a temporary folder, opens that copy, then builds the battlefield, a counting screen and a
 * battle with a seeded random source, and drives RunGame one tick at a time. Between ticks it
 * applies the scheduled player orders and collects timings and counts. The evening status callback
 * closes each day's figures. After the last tick it takes a checksum and a broken-state report
 * while holding the battle lock. Everything that uses the database is torn down before the
 * database is closed and the folder goes away.
 */
#include "battleflow/HeadlessRun.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessScreen.h"
#include "engine/Battlefield.h"
#include "engine/clsGameThread.h"
#include "engine/clsSituation.h"
#include "engine/clsTheater.h"
#include "foundation/BattleState.h"
#include "foundation/ViewFrame.h"
#include "foundation/modDatabase.h"
#include "foundation/modDate.h"
#include "platform/GameFiles.h"
#include "platform/Random.h"
#include "platform/Semaphore.h"
#include "platform/Sleeper.h"
#include "units/clsUnitObject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// FNV-1a over 64-bit words.
class Fingerprint {
public:
    // Each Add, whatever its type, feeds exactly eight bytes, lowest first, so the hash depends on
    // the widened value and not on the width of the caller's type.
    void Add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i) {
            m_hash ^= (value >> (8 * i)) & 0xffu;
            m_hash *= 1099511628211ull;
        }
    }
    // Integers are widened with their sign, so an int32_t -1 and an int64_t -1 both add eight 0xff
    // bytes and give the same hash.
    void Add(int64_t value) { Add(static_cast<uint64_t>(value)); }
    void Add(int32_t value) { Add(static_cast<uint64_t>(static_cast<int64_t>(value))); }
    void Add(bool value) { Add(static_cast<uint64_t>(value ? 1 : 0)); }
    // A double is hashed by its bit pattern, so 0.0 and -0.0 differ and a NaN still adds a
    // definite value.
    void Add(double value) { Add(std::bit_cast<uint64_t>(value)); }
    void Add(const std::string& text)
    {
        // The length goes first so that adding "ab" then "c" differs from adding "a" then "bc";
        // each character then takes eight bytes of its own.
        Add(static_cast<uint64_t>(text.size()));
        for (unsigned char c : text) {
            Add(static_cast<uint64_t>(c));
        }
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 14695981039346656037ull;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

// Takes the samples by value so it can sort its own copy; an empty list returns TimingFigures as
// default-constructed.
TimingFigures Summarise(std::vector<double> samples)
{
    TimingFigures figures;
    if (samples.empty()) {
        return figures;
    }
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples) {
        sum += s;
    }
    figures.mean = sum / static_cast<double>(samples.size());
    // Nearest rank.
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(samples.size())));
    // With 10 samples the rank is ceil(9.9) = 10, index 9, the largest; with 1 sample it is
    // ceil(0.99) = 1, index 0; the clamp keeps the index inside the vector.
    figures.p99 = samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
    figures.max = samples.back();
    return figures;
}

namespace {

// Adds to the totals already in day, so the caller passes a fresh DayFigures; GeoEntityID 1 goes
// to slot 0 and every other side to slot 1; UnitObjectCount is the last index, hence the inclusive
// loop.
void CountSides(Battlefield& map, DayFigures& day) REQUIRES(BattleData)
{
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (!unit) {
            continue;
        }
        SideFigures& side = day.side[unit->GeoEntityID() == 1 ? 0 : 1];
        ++side.units;
        if (unit->IsDead()) {
            ++side.deadUnits;
        }
        side.men += unit->Men();
        side.casualties += unit->Casualties();
        side.present += unit->Present();
    }
}

// Lays out a working folder: a copy of the database and the key beside a link to the shipped
// pictures, so the run never writes into the shipped database.
bool PrepareFolder(const QString& runFolder, const QTemporaryDir& work, std::string& failure)
{
    // Only the database copy must succeed; a missing key or a failed link to the pictures is not
    // reported here.
    const QDir source(runFolder);
    if (!QFile::copy(source.filePath("game.data"), work.filePath("game.data"))) {
        failure = "cannot copy " + source.filePath("game.data").toStdString();
        return false;
    }
    QFile::copy(source.filePath("game.key"), work.filePath("game.key"));
    QFile::link(source.filePath("resources"), work.filePath("resources"));
    return true;
}

// The headless screen, also counting the units that announce scripted orders.
class CountingScreen : public HeadlessScreen {
public:
    using HeadlessScreen::HeadlessScreen;
    void ShowDispatch(const std::string& text) override
    {
        static const std::string kReceived = " received orders.";
        // The size check comes first so compare never starts before the beginning of a short text.
        if (text.size() >= kReceived.size() &&
            text.compare(text.size() - kReceived.size(), kReceived.size(), kReceived) == 0) {
            ++m_ordersReceived;
        }
        // The base still receives every dispatch, so its own count and messages stay complete.
        HeadlessScreen::ShowDispatch(text);
    }
    int64_t OrdersReceived() const { return m_ordersReceived; }

private:
    int64_t m_ordersReceived = 0;
};

// The samples of one day's ticks, in milliseconds.
struct DaySamples {
    std::vector<double> gameThread;
    std::vector<double> movement;
    std::vector<double> combat;
    std::vector<double> userInterface;
};

// The game thread of a headless run: the real one, timing its two phases and counting the
// combat situations that drew blood in each combat phase. Its figures are read between ticks,
// when the thread waits for the next release.
class TimedGameThread : public clsGameThread {
public:
    // Reset to these defaults each time the figures are taken, so combatRan stays false for a tick
    // with no combat phase.
    struct TickFigures {
        double movementMs = 0;
        double combatMs = 0;
        bool combatRan = false;
        int64_t situationsResolved = 0;
    };

    TimedGameThread(std::shared_ptr<Semaphore> semaphore, Battlefield& map)
        : clsGameThread(std::move(semaphore), map), m_map(map)
    {
    }
    // Kill runs while m_mutex and m_figures still exist; both overrides below write to them.
    ~TimedGameThread() override { Kill(); }

    TickFigures TakeTickFigures()
    {
        // The caller reads between ticks, when the thread is waiting, but the lock still keeps a
        // late write from tearing the copy.
        std::lock_guard<std::mutex> lock(m_mutex);
        TickFigures taken = m_figures;
        m_figures = TickFigures{};
        return taken;
    }

    void RunMovement(double lapse) override
    {
        const auto start = std::chrono::steady_clock::now();
        // Only the base phase is timed; the lock is taken afterwards, just to store the figure.
        clsGameThread::RunMovement(lapse);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_figures.movementMs = MillisecondsSince(start);
    }

    void RunCombat(double lapse) override
    {
        // Each situation's members with their casualties before the phase.
        using Member = std::pair<std::shared_ptr<clsUnitObject>, int32_t>;
        // A snapshot of each situation's members and their casualties before the phase; holding
        // the shared pointers keeps each unit readable for the check afterwards even if it leaves
        // its situation.
        std::vector<std::vector<Member>> before;
        {
            BattleLock battle(m_map.BattleMutex());
            const clsTheater& theater = m_map.Theater();
            for (int32_t s = 0; s <= theater.NumberOfSituations(); ++s) {
                const auto situation = theater.Situation(s);
                if (!situation) {
                    continue;
                }
                std::vector<Member>& members = before.emplace_back();
                for (int32_t m = 0; m <= situation->NumberOfUnits(); ++m) {
                    if (auto unit = situation->Unit(m)) {
                        const int32_t casualties = unit->Casualties();
                        members.emplace_back(std::move(unit), casualties);
                    }
                }
            }
        }
        // The timer starts after the snapshot, so combatMs covers only the base phase.
        const auto start = std::chrono::steady_clock::now();
        clsGameThread::RunCombat(lapse);
        const double elapsed = MillisecondsSince(start);
        int64_t resolved = 0;
        {
            BattleLock battle(m_map.BattleMutex());
            for (const std::vector<Member>& members : before) {
                // A situation counts once if any member's casualties rose: three members, one
                // going from 120 to 135, adds 1. Situations formed during the phase are not in the
                // snapshot and never count.
                resolved += std::any_of(members.begin(), members.end(), [](const Member& m) REQUIRES(BattleData) {
                    return m.first->Casualties() > m.second;
                }) ? 1 : 0;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_figures.combatMs = elapsed;
        m_figures.combatRan = true;
        m_figures.situationsResolved = resolved;
    }

private:
    Battlefield& m_map;
    std::mutex m_mutex;
    TickFigures m_figures;
};

} // namespace

// The caller must hold the battle lock. Roster order and situation order both feed the hash, so
// two states match only when their units and situations come in the same order with the same
// values; the count is added even though empty slots are skipped.
uint64_t BattleChecksum(Battlefield& map)
{
    Fingerprint print;
    print.Add(map.Roster().UnitObjectCount());
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (!unit) {
            continue;
        }
        print.Add(unit->ID());
        print.Add(unit->GeoEntityID());
        print.Add(unit->Present());
        print.Add(unit->Casualties());
        print.Add(unit->Posture());
        print.Add(unit->ROE());
        print.Add(unit->Heading());
        print.Add(unit->Latitude());
        print.Add(unit->Longitude());
        print.Add(unit->Fatigue());
        print.Add(unit->Supply());
        print.Add(unit->ArtilleryRounds());
        print.Add(unit->InfantryCavalryRounds());
        print.Add(unit->IsEngaged());
        print.Add(unit->HasRetreatPlan());
        print.Add(unit->RetreatCount());
        print.Add(unit->WaypointCount());
        for (const modGIS::Waypoint& leg : unit->Waypoints()) {
            print.Add(leg.Destination.Latitude);
            print.Add(leg.Destination.Longitude);
            print.Add(leg.TerrainFactor);
        }
    }
    const clsTheater& theater = map.Theater();
    print.Add(theater.NumberOfSituations());
    for (int32_t s = 0; s <= theater.NumberOfSituations(); ++s) {
        if (const auto situation = theater.Situation(s)) {
            print.Add(situation->NumberOfUnits());
            for (int32_t m = 0; m <= situation->NumberOfUnits(); ++m) {
                if (const auto member = situation->Unit(m)) {
                    print.Add(member->ID());
                }
            }
        }
    }
    return print.Value();
}

// Each failed check adds one line, and a unit with several bad route legs gets a single line
// because the scan stops at the first.
std::vector<std::string> BrokenStateReport(Battlefield& map)
{
    std::vector<std::string> faults;
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (!unit) {
            faults.push_back("roster index " + std::to_string(i) + " holds no unit");
            continue;
        }
        const std::string who = "unit " + std::to_string(unit->ID());
        if (unit->Men() < 0 || unit->Present() < 0 || unit->Casualties() < 0 ||
            unit->Casualties() > unit->Men()) {
            faults.push_back(who + ": men " + std::to_string(unit->Men()) + ", casualties " +
                             std::to_string(unit->Casualties()));
        }
        if (!std::isfinite(unit->Latitude()) || !std::isfinite(unit->Longitude())) {
            faults.push_back(who + ": position is not a number");
        }
        // Written as a negated range so that a NaN fatigue is reported as well.
        if (!(unit->Fatigue() >= 0 && unit->Fatigue() <= 1)) {
            faults.push_back(who + ": fatigue " + std::to_string(unit->Fatigue()));
        }
        for (const modGIS::Waypoint& leg : unit->Waypoints()) {
            if (!std::isfinite(leg.Destination.Latitude) ||
                !std::isfinite(leg.Destination.Longitude) || !std::isfinite(leg.TerrainFactor)) {
                faults.push_back(who + ": a route leg that is not a number");
                break;
            }
        }
        if (unit->IsDead() && unit->IsEngaged()) {
            faults.push_back(who + ": dead but still in a situation");
        }
    }
    const clsTheater& theater = map.Theater();
    for (int32_t s = 0; s <= theater.NumberOfSituations(); ++s) {
        const auto situation = theater.Situation(s);
        if (situation && !situation->HasCombatants()) {
            faults.push_back("situation " + std::to_string(s) + " fights on with one side gone");
        }
    }
    return faults;
}

HeadlessRunResult RunHeadlessBattle(const HeadlessRunOptions& options)
{
    HeadlessRunResult result;
    QTemporaryDir work;
    // When the temporary folder is invalid PrepareFolder never runs, so the failure text is empty
    // and is filled in just below.
    if (!work.isValid() || !PrepareFolder(options.runFolder, work, result.failure)) {
        if (result.failure.empty()) {
            result.failure = "no temporary folder";
        }
        return result;
    }

    // The run's own files: the copy of the database and the shipped pictures.
    const auto files = std::make_shared<GameFiles>(work.path());
    // Why not, in the words the program would show (they name the working copy's folder).
    std::string cause;
    if (!modDatabase::OpenGameDatabase(files->Folder(), &cause)) {
        result.failure = "cannot open the game database: " + cause;
        return result;
    }

    // The clock starts after the copy and the open, so seconds measures only the battle.
    const auto started = std::chrono::steady_clock::now();
    std::string setUpFailure;
    {
        // This scope ends before CloseGameDatabase, so the battle, the screen and the battlefield
        // are all gone before the database closes; the battle, declared last, is destroyed first.
        Battlefield map(files);
        CountingScreen screen(options.speedSetting);
        screen.SetKeepDispatches(false);
        Battle battle(map, screen);
        battle.State().SetRandomSource(std::make_shared<RandomSource>(options.seed));
        battle.SetLockstep(options.lockstep);
        battle.SetGameThreadSleeper(std::make_shared<ZeroSleeper>());

        // Set by the factory when the battle makes its thread and owned by the battle; it stays
        // null if no thread is made, which is why it is checked before each use.
        TimedGameThread* gameThread = nullptr;
        battle.SetGameThreadFactory([&gameThread](std::shared_ptr<Semaphore> semaphore,
                                                  Battlefield& battlefield) {
            auto thread = std::make_unique<TimedGameThread>(std::move(semaphore), battlefield);
            gameThread = thread.get();
            return std::unique_ptr<clsGameThread>(std::move(thread));
        });

        // The map that shows the battle, at the size of the run's window.
        ViewFrame view;
        view.Resized(options.mapSize, options.mapSize);

        // What happens during the day that is being fought.
        DayFigures today;
        DaySamples samples;
        bool dayEnded = false;
        int64_t rosterAtLastReport = 0;
        long dispatchesAtLastReport = 0;
        int64_t ordersAtLastReport = 0;
        // Situations are compared by address from one tick to the next to tell which ones are new.
        std::set<const clsSituation*> openSituations;

        // The evening's report: the day's strengths as they stand before the night.
        screen.SetOnStatus([&] {
            // Called from the battle's status report at the day change, before the clock jumps, so
            // the strengths counted are those of the day that ends.
            BattleLock lock(map.BattleMutex());
            today.day = static_cast<int>(result.days.size()) + 1;
            today.evening = modDate::GameDayTimeAsString(battle.GameDate());
            CountSides(map, today);
            const int64_t roster = map.Roster().UnitObjectCount() + 1;
            // Growth of the roster since the last report; on the first evening every unit placed
            // at the start counts as an arrival.
            today.arrivals = roster - rosterAtLastReport;
            rosterAtLastReport = roster;
            dayEnded = true;
        });

        // A battle that cannot be set up is not fought: the run fails with the player's message.
        const bool opened = battle.Open();
        setUpFailure = battle.SetUpFailure();
        {
            BattleLock lock(map.BattleMutex());
            map.Roster().SideToPlay(options.sideToPlay);
        }
        battle.RespondToGoStop(true);

        // A day is 600 ticks at the top speed; the bound only guards against a clock that
        // stopped for good.
        const int64_t speed = std::clamp(options.speedSetting, 1, 60);
        // One spare day of ticks: 2 days at speed 60 give 3 * 432000 / 720 = 1800 ticks, and at
        // speed 1 they give 108000.
        int64_t tickLimit = (static_cast<int64_t>(options.days) + 1) * 43200 * 10 / (12 * speed);
        if (options.tickLimit > 0) {
            tickLimit = std::min(tickLimit, options.tickLimit);
        }
        // The player's orders by their tick, those of one tick in the order given.
        std::vector<ScheduledPlayerOrder> orders = options.playerOrders;
        // Stable, so orders due at the same tick keep the order they were given in.
        std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) {
            return a.afterTicks < b.afterTicks;
        });
        auto nextOrder = orders.begin();
        while (opened && static_cast<int>(result.days.size()) < options.days &&
               result.ticks < tickLimit) {
            // Anything that left the battle stopped, such as a paused message, is undone so the
            // clock keeps moving.
            if (!battle.Running()) {
                battle.RespondToGoStop(true);
            }
            // Every order due at or before the current tick count is applied under the lock before
            // the tick runs; refusals are kept for the result.
            for (; nextOrder != orders.end() && nextOrder->afterTicks <= result.ticks; ++nextOrder) {
                BattleLock lock(map.BattleMutex());
                const PlayerOrders::Outcome outcome = PlayerOrders::Apply(map, nextOrder->order);
                if (!outcome.Given()) {
                    result.refusedOrders.push_back(outcome.refusal);
                }
            }
            const DateTime before = battle.GameDate();
            battle.RunGame();
            // An unchanged clock means no tick happened, so nothing is counted or sampled for this
            // pass.
            if (battle.GameDate() == before) {
                // Skipped: the last tick is still being computed (only without lockstep).
                std::this_thread::yield();
                continue;
            }
            ++result.ticks;
            ++today.ticks;

            // The tick is over (lockstep): its figures belong to the day it ended in, the
            // evening's tick included.
            if (options.lockstep) {
                // The game thread's own time is sampled only in lockstep.
                samples.gameThread.push_back(battle.LastTickTiming().gameThreadMs);
            }
            samples.userInterface.push_back(battle.LastTickTiming().userInterfaceMs);
            if (gameThread) {
                const TimedGameThread::TickFigures tick = gameThread->TakeTickFigures();
                samples.movement.push_back(tick.movementMs);
                // Combat samples come only from ticks that ran a combat phase, so the combat
                // figures describe those ticks alone.
                if (tick.combatRan) {
                    samples.combat.push_back(tick.combatMs);
                }
                today.situationsResolved += tick.situationsResolved;
            }
            // Requests are drained every tick so they never pile up; each explosion counts as one
            // artillery shot.
            for (const ScreenRequest& request : battle.State().DrainScreenRequests()) {
                // Shown as the window would show it, at its size.
                const ScreenRequest shown = view.OnScreen(request);
                if (shown.kind == ScreenRequest::Kind::Explosion) {
                    ++today.artilleryShots;
                }
            }
            {
                BattleLock lock(map.BattleMutex());
                std::set<const clsSituation*> nowOpen;
                const clsTheater& theater = map.Theater();
                for (int32_t s = 0; s <= theater.NumberOfSituations(); ++s) {
                    if (const auto situation = theater.Situation(s)) {
                        nowOpen.insert(situation.get());
                        if (!openSituations.count(situation.get())) {
                            ++today.situationsFormed;
                        }
                    }
                }
                openSituations.swap(nowOpen);
            }

            // The callback set dayEnded during this tick's RunGame, so this tick's samples are
            // closed into the ending day before everything resets.
            if (dayEnded) {
                today.dispatches = screen.DispatchCount() - dispatchesAtLastReport;
                dispatchesAtLastReport = screen.DispatchCount();
                today.ordersReceived = screen.OrdersReceived() - ordersAtLastReport;
                ordersAtLastReport = screen.OrdersReceived();
                today.gameThread = Summarise(std::move(samples.gameThread));
                today.movementPhase = Summarise(std::move(samples.movement));
                today.combatPhase = Summarise(std::move(samples.combat));
                today.userInterface = Summarise(std::move(samples.userInterface));
                result.days.push_back(today);
                today = DayFigures{};
                samples = DaySamples{};
                dayEnded = false;
            }
        }

        // The checksum and report are taken after Cleanup and under the lock, from the state the
        // battle finished in.
        battle.Cleanup();
        // The start's messages and any a failed read brought during the battle.
        result.messages = screen.Messages();
        BattleLock lock(map.BattleMutex());
        result.checksum = BattleChecksum(map);
        result.brokenState = BrokenStateReport(map);
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A run succeeds when it fights every requested day, or when an explicit tick limit was given
    // and reached exactly; 3 days with a limit of 500 ticks succeed at tick 500 even with days
    // unfought.
    result.ok = setUpFailure.empty() &&
                (static_cast<int>(result.days.size()) == options.days ||
                 (options.tickLimit > 0 && result.ticks == options.tickLimit));
    if (!setUpFailure.empty()) {
        result.failure = setUpFailure;
    } else if (!result.ok) {
        result.failure = "the clock stopped before the last evening";
    }

    // Closed here, before the temporary folder is destroyed with the return.
    modDatabase::CloseGameDatabase();
    return result;
}
