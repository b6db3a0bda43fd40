// The screen's hot paths: a whole paint of the map with every unit of the scenario on it, the
// start of the game up to the first painted window, the rebuild of the order-of-battle list and
// the painting of one of its rows, a drain of dispatches into the window's list, and the
// window's own share of each tick over a three-day battle at the top speed. Run offscreen.
#include "BenchFolder.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessRun.h"
#include "battleflow/HeadlessScreen.h"
#include "dialogs/DialogService.h"
#include "engine/Battlefield.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/UnitListModel.h"
#include "mainwindow/UnitRowPainter.h"
#include "mapview/BattleEffects.h"
#include "mapview/MapCanvas.h"
#include "mapview/MapDrawing.h"
#include "platform/DateTime.h"
#include "platform/GameFiles.h"
#include "platform/Random.h"
#include "platform/Sleeper.h"
#include "units/clsUnitObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The widgets need an application object; the benchmarks' own main makes none.
bool EnsureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "dunsmarrow_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Skips the benchmark, saying why, when the widgets or the database are missing.
bool Ready(benchmark::State& state, const BenchFolder& folder)
{
    if (!EnsureApplication()) {
        state.SkipWithError("no widget application");
        return false;
    }
    if (!folder.Open()) {
        state.SkipWithError("game.data does not open");
        return false;
    }
    return true;
}

// The battlefield with every unit of the three days on it, and its map at the design size (the
// window at 850 x 700).
struct ScenarioMap {
    explicit ScenarioMap(const std::shared_ptr<GameFiles>& files) : map(files), canvas(map, files)
    {
        BattleLock guard(map.BattleMutex());
        map.Initialize();
        battle.LoadUnits(DateTime::FromFields(1863, 6, 30, 0, 0, 0), DateTime::FromFields(1863, 7, 4, 0, 0, 0));
        canvas.resize(BattleGround::DesignWidth, BattleGround::DesignHeight);
    }

    Battlefield map;
    HeadlessScreen screen;
    Battle battle{map, screen};
    MapCanvas canvas;
};

// One paint of the 575 x 575 map (the window at 850 x 700) with every unit of the three days on
// it; with the second argument 1 the waypoint, name and aim-point overlays are on too.
void BM_PaintWholeScenario(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    ScenarioMap scenario(folder.Files());
    Battlefield& map = scenario.map;
    MapCanvas& canvas = scenario.canvas;
    const bool overlays = state.range(0) != 0;
    canvas.SetDisplayWaypoints(overlays);
    canvas.SetDisplayUnitnames(overlays);
    canvas.SetDisplayAimpoints(overlays);
    QImage surface(canvas.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&surface);
        canvas.Paint(painter);
    }
    state.counters["units"] = map.Roster().UnitObjectCount() + 1;
}
BENCHMARK(BM_PaintWholeScenario)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The explosions and smoke over the shown map with every unit of the three days on it (the window
// at its design size, default overlays), in a steady state of about N animations running: each
// iteration is one tick of 20 ms of the effects' clock, in which N / 15 new puffs of smoke and
// explosions start at units (each lasts 300 ms, 15 ticks), the running ones advance, and the
// whole map is repainted, the layer of the effects over it, as after a tick that moved units.
// At the top speed on day 3 the window's ticks come fast enough for hundreds to run at once.
void BM_EffectsOverTheMap(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    ScenarioMap scenario(folder.Files());
    scenario.canvas.show();
    int64_t now = 0;
    BattleEffects effects(scenario.canvas, MakeWavSoundOutput(folder.Files()->ResourcesFolder(), false), [&now] { return now; },
                          std::make_shared<RandomSource>(1863));
    std::vector<QPoint> points;
    {
        BattleLock guard(scenario.map.BattleMutex());
        for (int32_t i = 0; i <= scenario.map.Roster().UnitObjectCount(); ++i) {
            points.push_back(mapdraw::Centre(scenario.canvas.View(), *scenario.map.Roster().UnitObject(i)));
        }
    }
    QApplication::processEvents();
    constexpr int64_t TickMs = 20;
    const int64_t perTick = std::max<int64_t>(1, state.range(0) * TickMs / (Animations::FramePeriodMs * Animations::FrameCount));
    size_t next = 0;
    const auto tick = [&] {
        for (int64_t i = 0; i < perTick; ++i, ++next) {
            const QPoint at = points[next % points.size()];
            if (next % 3 == 2) {
                effects.Overlays().StartExplosionThread(at.x() + 15, at.y() - 10);
            } else {
                effects.Overlays().StartGunsmokeThread(at.x(), at.y());
            }
        }
        now += TickMs;
        effects.Overlays().Advance();
        scenario.canvas.update();
        QApplication::processEvents();
    };
    // Up to the steady state first.
    for (int i = 0; i < 2 * Animations::FrameCount * Animations::FramePeriodMs / TickMs; ++i) {
        tick();
    }
    for (auto _ : state) {
        tick();
    }
    state.counters["running"] = static_cast<double>(effects.Overlays().Current().size());
}
BENCHMARK(BM_EffectsOverTheMap)->Arg(60)->Arg(1000)->Unit(benchmark::kMillisecond);

// From the main window's creation to its first painted map: the battle set up (preferences, the
// opening deployment, the game thread), the window shown and the map painted once.
void BM_StartUpToFirstPaintedWindow(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    for (auto _ : state) {
        MainWindow window(folder.Files());
        window.EventOpen();
        window.show();
        QElapsedTimer waited;
        waited.start();
        while (window.GameMap()->NumTimesDrawn == 0 && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.PauseTiming();
        window.Cleanup();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstPaintedWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// One rebuild of the order-of-battle list, which runs on every tick of the clock, with every unit
// of the three days on the roster. Argument 0: nothing selected (the usual tick); 1: every unit
// selected and listed (the longest list); 2: every unit selected, the filter listing a side's
// dead (none fallen yet).
void BM_UpdateUnitsWholeScenario(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    MainWindow window(folder.Files());
    Battlefield& map = window.Map();
    {
        BattleLock guard(map.BattleMutex());
        map.Initialize();
        window.GameBattle().LoadUnits(DateTime::FromFields(1863, 6, 30, 0, 0, 0),
                                      DateTime::FromFields(1863, 7, 4, 0, 0, 0));
        for (int32_t i = 0; i <= map.Roster().UnitObjectCount() && state.range(0) != 0; ++i) {
            window.GameMap()->UnitSelection().Add(map.Roster().UnitObject(i));
        }
    }
    window.ProcessDisplayOption(state.range(0) == 2 ? 3 : 0);
    for (auto _ : state) {
        window.UpdateUnits();
    }
    state.counters["units"] = map.Roster().UnitObjectCount() + 1;
    state.counters["rows"] = window.UnitListboxModel().rowCount();
}
BENCHMARK(BM_UpdateUnitsWholeScenario)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One row of the list painted: the summary cell (portrait, flag, icon, guns) and the detail
// cell (names, figures, five bars, posture and rules of engagement).
void BM_PaintUnitRow(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    modUnitListbox::UnitRow row;
    row.ID = 1;
    row.Side = 1;
    row.CommanderName = QStringLiteral("Maj. Gen. Josiah Wetherall");
    row.Name = QStringLiteral("2nd Battery, Light Artillery");
    row.Type = 3;
    row.Guns = 4;
    row.Present = 95;
    row.Casualties = 5;
    row.Active = 0.95;
    row.CombatStrength = 0.81;
    row.Fatigue = 0.2;
    row.Supply = 0.9;
    row.Morale = 0.83;
    row.Posture = 1;
    row.ROE = 2;
    modUnitListbox::UnitRowPictures pictures(folder.Files());
    QImage summary(40, 140, QImage::Format_RGB32);
    QImage detail(195, 140, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&summary);
        painter.setFont(QApplication::font());
        modUnitListbox::CellGraphics summaryCell{painter, 40, 140};
        modUnitListbox::DrawSummary(summaryCell, pictures, 3, 0, row);
        painter.end();
        painter.begin(&detail);
        painter.setFont(QApplication::font());
        modUnitListbox::CellGraphics detailCell{painter, 195, 140};
        modUnitListbox::DrawDetail(detailCell, 3, 0, row);
    }
}
BENCHMARK(BM_PaintUnitRow)->Unit(benchmark::kMicrosecond);

// One drain of ten dispatches into the window's "Important Dispatches" list, shown and painted,
// the newest selected and scrolled to, with the list already holding the argument's rows (18,000
// is about the third day's evening; each of the 300 drains adds ten more). The cost should not
// grow with the rows before.
void BM_DispatchDrain(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    MainWindow window(folder.Files());
    window.show();
    const std::string text = "Sir, the 2nd Battery, Light Artillery reports the enemy in sight.";
    for (int64_t i = 0; i < state.range(0); ++i) {
        window.ShowDispatch(text);
    }
    window.DispatchesShown();
    QApplication::processEvents();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            window.ShowDispatch(text);
        }
        window.DispatchesShown();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DispatchDrain)->Arg(0)->Arg(18000)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The main window that times its two lists' share of each tick (the refresh of the unit list and
// the dispatches shown), its map's paints and the paints of the explosions and smoke laid over
// the map, and notes each evening's status report, which ends a day.
class TimedWindow : public MainWindow {
public:
    TimedWindow(std::shared_ptr<GameFiles> files, std::shared_ptr<DialogService> dialogs)
        : MainWindow(std::move(files), std::move(dialogs))
    {
        GameMap()->installEventFilter(this);
        // The effects' see-through layer is the map's child widget.
        for (QWidget* child : GameMap()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->installEventFilter(this);
            m_effectsLayer = child;
        }
    }

    void UpdateUnits() override
    {
        const auto start = std::chrono::steady_clock::now();
        MainWindow::UpdateUnits();
        listsMs += Since(start);
    }
    void ShowDispatch(const std::string& text) override
    {
        const auto start = std::chrono::steady_clock::now();
        MainWindow::ShowDispatch(text);
        listsMs += Since(start);
        ++dispatches;
    }
    void ShowStatus() override
    {
        MainWindow::ShowStatus();
        evening = true;
    }

    static double Since(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    double listsMs = 0;
    double mapPaintMs = 0;
    double effectsPaintMs = 0;
    int64_t dispatches = 0;
    bool evening = false;

protected:
    // The paints of the map and of the effects' layer, delivered here and timed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (watched == GameMap() || watched == m_effectsLayer)) {
            const auto start = std::chrono::steady_clock::now();
            watched->event(event);
            (watched == GameMap() ? mapPaintMs : effectsPaintMs) += Since(start);
            return true;
        }
        return MainWindow::eventFilter(watched, event);
    }

private:
    QObject* m_effectsLayer = nullptr;
};

// The shipped scenario fought for three days in the main window, offscreen, at the top speed, with
// the game thread in lockstep and sleeping not at all. Each tick is timed from the timer's action
// to the end of the events it left (the window's paints included), less the game thread's part:
// the user-interface time of the tick. Per day: its mean, 99th percentile and maximum; the same
// without the map's paints; the same without the lists (mean, 99th percentile); the lists' share
// and the share of the map's and the effects' paints (mean and 99th percentile); and the
// dispatches the list holds at the evening.
void BM_WindowTickThreeDays(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    // The evening's status report is built, never waited on.
    const auto dialogs = std::make_shared<RecordingDialogService>();
    for (auto _ : state) {
        TimedWindow window(folder.Files(), dialogs);
        window.Map().State().SetRandomSource(std::make_shared<RandomSource>(1863));
        window.GameBattle().SetLockstep(true);
        window.GameBattle().SetGameThreadSleeper(std::make_shared<ZeroSleeper>());
        window.EventOpen();
        window.show();
        QApplication::processEvents();
        window.GameSpeedSlider()->setValue(60);
        window.RespondToGoStop(true);
        // The benchmark gives the ticks: the window's own timer never fires.
        window.GameTimer()->setInterval(24 * 60 * 60 * 1000);

        struct Day {
            std::vector<double> ui;
            std::vector<double> withoutMap;
            std::vector<double> withoutLists;
            std::vector<double> lists;
            std::vector<double> paints;
        };
        std::vector<Day> days(1);
        for (int tick = 0; tick < 3 * 700 && days.size() <= 3; ++tick) {
            const double listsBefore = window.listsMs;
            const double mapBefore = window.mapPaintMs;
            const double effectsBefore = window.effectsPaintMs;
            const auto start = std::chrono::steady_clock::now();
            window.GameTimer_Action();
            QApplication::processEvents();
            const double ui = TimedWindow::Since(start) - window.GameBattle().LastTickTiming().gameThreadMs;
            Day& today = days.back();
            today.ui.push_back(ui);
            today.withoutMap.push_back(ui - (window.mapPaintMs - mapBefore));
            today.withoutLists.push_back(ui - (window.listsMs - listsBefore));
            today.lists.push_back(window.listsMs - listsBefore);
            today.paints.push_back(window.mapPaintMs - mapBefore + window.effectsPaintMs - effectsBefore);
            if (window.evening) {
                window.evening = false;
                const std::string day = "day" + std::to_string(days.size());
                const TimingFigures whole = Summarise(today.ui);
                const TimingFigures withoutMap = Summarise(today.withoutMap);
                const TimingFigures withoutLists = Summarise(today.withoutLists);
                const TimingFigures lists = Summarise(today.lists);
                const TimingFigures paints = Summarise(today.paints);
                state.counters[day + "_ui_mean_ms"] = whole.mean;
                state.counters[day + "_ui_p99_ms"] = whole.p99;
                state.counters[day + "_ui_max_ms"] = whole.max;
                state.counters[day + "_nomap_mean_ms"] = withoutMap.mean;
                state.counters[day + "_nomap_p99_ms"] = withoutMap.p99;
                state.counters[day + "_nolists_mean_ms"] = withoutLists.mean;
                state.counters[day + "_nolists_p99_ms"] = withoutLists.p99;
                state.counters[day + "_lists_mean_ms"] = lists.mean;
                state.counters[day + "_lists_p99_ms"] = lists.p99;
                state.counters[day + "_paints_mean_ms"] = paints.mean;
                state.counters[day + "_paints_p99_ms"] = paints.p99;
                state.counters[day + "_dispatches"] = static_cast<double>(window.dispatches);
                days.emplace_back();
            }
        }
        state.counters["days"] = static_cast<double>(days.size() - 1);
        window.Cleanup();
    }
}
BENCHMARK(BM_WindowTickThreeDays)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
