// Saving and restoring a game in a file that already holds many saved games. The battle saved
// is the shipped scenario fought into the second day (about 150 units, with their routes,
// retreat plans and orders); the file holds that many copies of it, as a player's file does
// after many saves.
#include "BenchFolder.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessScreen.h"
#include "engine/Battlefield.h"
#include "foundation/modDatabase.h"
#include "platform/Random.h"
#include "platform/Sleeper.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// 840 ticks at the top speed: noon of the second day, the armies in contact.
constexpr int kTicksFought = 840;

// The battle fought to the moment saved, and saved `saves` times over.
class SavedBattle {
public:
    // `settings` are statements run on the file before the battle is saved (the journal and
    // sync settings a save is measured with).
    explicit SavedBattle(int saves, const std::vector<std::string>& settings = {})
        : m_screen(60), m_battle(m_map, m_screen)
    {
        if (!m_folder.Open()) {
            return;
        }
        for (const std::string& setting : settings) {
            if (!modDatabase::GameDatabase()->SQLExecute(setting)) {
                return;
            }
        }
        m_battle.State().SetRandomSource(std::make_shared<RandomSource>(1863));
        m_screen.SetKeepDispatches(false);
        m_battle.SetLockstep(true);
        m_battle.SetGameThreadSleeper(std::make_shared<ZeroSleeper>());
        m_battle.Open();
        m_battle.RespondToGoStop(true);
        for (int tick = 0; tick < kTicksFought; ++tick) {
            if (!m_battle.Running()) {
                m_battle.RespondToGoStop(true); // after the night
            }
            m_battle.RunGame();
        }
        m_battle.RespondToGoStop(false);
        for (int i = 0; i < saves; ++i) {
            m_lastSave = m_battle.SaveGame();
            if (m_lastSave == 0) {
                return;
            }
        }
        m_ready = true;
    }
    ~SavedBattle() { m_battle.Cleanup(); }

    bool Ready() const { return m_ready; }
    Battle& GameBattle() { return m_battle; }
    int32_t UnitCount()
    {
        BattleLock guard(m_map.BattleMutex());
        return m_map.Roster().UnitObjectCount() + 1;
    }
    // A save in the middle of the file.
    int32_t MiddleSave() const { return (m_lastSave + 1) / 2; }

private:
    BenchFolder m_folder;
    Battlefield m_map;
    HeadlessScreen m_screen;
    Battle m_battle;
    bool m_ready = false;
    int32_t m_lastSave = 0;
};

// One save more each time; it is deleted again outside the timing, so the file keeps its size.
void TimeSaves(benchmark::State& state, SavedBattle& saved)
{
    if (!saved.Ready()) {
        state.SkipWithError("the battle could not be saved");
        return;
    }
    for (auto _ : state) {
        const int32_t save = saved.GameBattle().SaveGame();
        state.PauseTiming();
        if (save == 0) {
            state.SkipWithError("the save failed");
            break;
        }
        modDatabase::DeleteGame(save);
        state.ResumeTiming();
    }
}

void BM_SaveGame(benchmark::State& state)
{
    SavedBattle saved(static_cast<int>(state.range(0)));
    TimeSaves(state, saved);
    state.counters["units"] = saved.UnitCount();
}
BENCHMARK(BM_SaveGame)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond);

// The same save, 100 saves in the file, under other journal and sync settings: figures for
// weighing them, not settings the game uses. The game keeps SQLite's defaults, journal DELETE
// and synchronous FULL: one file when no save is running, and every save on the disk when it
// returns (four syncs of the disk and a journal made and deleted per save).
//   journal: 0 DELETE (the game's); 1 TRUNCATE and 2 PERSIST (a journal file stays beside the
//   game's, empty or with a cleared header); 3 WAL (the mode stays with the file, and a log and
//   an index file stand beside it while it is open)
//   synchronous: 1 NORMAL (WAL: the saves since the last checkpoint can be lost when the power
//   fails or the system stops, not when the game is killed; rollback journals: one sync fewer),
//   2 FULL (the game's)
void BM_SaveGameJournal(benchmark::State& state)
{
    static const char* const kJournals[] = {"DELETE", "TRUNCATE", "PERSIST", "WAL"};
    static const char* const kSyncs[] = {"OFF", "NORMAL", "FULL"};
    const char* journal = kJournals[state.range(0)];
    const char* sync = kSyncs[state.range(1)];
    SavedBattle saved(100, {std::string("PRAGMA journal_mode = ") + journal,
                            std::string("PRAGMA synchronous = ") + sync});
    state.SetLabel(std::string("journal ") + journal + ", synchronous " + sync);
    TimeSaves(state, saved);
}
BENCHMARK(BM_SaveGameJournal)
    ->ArgNames({"journal", "synchronous"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// The battle replaced by a save from the middle of the file.
void BM_RestoreGame(benchmark::State& state)
{
    SavedBattle saved(static_cast<int>(state.range(0)));
    if (!saved.Ready()) {
        state.SkipWithError("the battle could not be saved");
        return;
    }
    const int32_t save = saved.MiddleSave();
    for (auto _ : state) {
        if (!saved.GameBattle().RestoreGame(save)) {
            state.SkipWithError("the restore failed");
            break;
        }
    }
    state.counters["units"] = saved.UnitCount();
}
BENCHMARK(BM_RestoreGame)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
