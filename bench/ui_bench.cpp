// The screen's hot paths: a whole paint of the map with every unit of the scenario on it, the
// start of the game up to the first painted window, the rebuild of the order-of-battle list and
// the painting of one of its rows, and the window's own share of each tick over a three-day
// battle at the top speed. Run offscreen.
#include "BenchFolder.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessRun.h"
#include "battleflow/HeadlessScreen.h"
#include "dialogs/DialogService.h"
#include "foundation/Battlefield.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/UnitListModel.h"
#include "mainwindow/UnitRowPainter.h"
#include "mapview/MapCanvas.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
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

// One paint of the 575 x 575 map (the window at 850 x 700) with every unit of the three days on
// it; with the second argument 1 the waypoint, name and aim-point overlays are on too.
void BM_PaintWholeScenario(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    Battlefield map;
    HeadlessScreen screen;
    Battle battle(map, screen);
    {
        BattleLock guard(map.BattleMutex());
        map.Initialize();
        battle.LoadUnits(DateTime::FromFields(1863, 6, 30, 0, 0, 0), DateTime::FromFields(1863, 7, 4, 0, 0, 0));
    }
    MapCanvas canvas(map);
    canvas.resize(Battlefield::DesignWidth, Battlefield::DesignHeight);
    const bool overlays = state.range(0) != 0;
    canvas.SetDisplayWaypoints(overlays);
    canvas.SetDisplayUnitnames(overlays);
    canvas.SetDisplayAimpoints(overlays);
    QImage surface(canvas.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&surface);
        canvas.Paint(painter);
    }
    state.counters["units"] = map.UnitObjectCount() + 1;
}
BENCHMARK(BM_PaintWholeScenario)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From the main window's creation to its first painted map: the battle set up (preferences, the
// opening deployment, the game thread), the window shown and the map painted once.
void BM_StartUpToFirstPaintedWindow(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    for (auto _ : state) {
        MainWindow window;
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
    MainWindow window;
    Battlefield& map = window.Map();
    {
        BattleLock guard(map.BattleMutex());
        map.Initialize();
        window.GameBattle().LoadUnits(DateTime::FromFields(1863, 6, 30, 0, 0, 0),
                                      DateTime::FromFields(1863, 7, 4, 0, 0, 0));
        for (int32_t i = 0; i <= map.UnitObjectCount() && state.range(0) != 0; ++i) {
            window.GameMap()->UnitSelection().Add(map.UnitObject(i));
        }
    }
    window.ProcessDisplayOption(state.range(0) == 2 ? 3 : 0);
    for (auto _ : state) {
        window.UpdateUnits();
    }
    state.counters["units"] = map.UnitObjectCount() + 1;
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
    QImage summary(40, 140, QImage::Format_RGB32);
    QImage detail(195, 140, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&summary);
        painter.setFont(QApplication::font());
        modUnitListbox::CellGraphics summaryCell{painter, 40, 140};
        modUnitListbox::DrawSummary(summaryCell, 3, 0, row);
        painter.end();
        painter.begin(&detail);
        painter.setFont(QApplication::font());
        modUnitListbox::CellGraphics detailCell{painter, 195, 140};
        modUnitListbox::DrawDetail(detailCell, 3, 0, row);
    }
}
BENCHMARK(BM_PaintUnitRow)->Unit(benchmark::kMicrosecond);

// The main window that times its two lists' share of each tick (the refresh of the unit list and
// the dispatches shown) and its map's paints, and notes each evening's status report, which ends
// a day.
class TimedWindow : public MainWindow {
public:
    TimedWindow() { GameMap()->installEventFilter(this); }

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
    int64_t dispatches = 0;
    bool evening = false;

protected:
    // The map's paint, delivered here and timed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == GameMap() && event->type() == QEvent::Paint) {
            const auto start = std::chrono::steady_clock::now();
            static_cast<QObject*>(GameMap())->event(event);
            mapPaintMs += Since(start);
            return true;
        }
        return MainWindow::eventFilter(watched, event);
    }
};

// The shipped scenario fought for three days in the main window, offscreen, at the top speed, with
// the game thread in lockstep and sleeping not at all. Each tick is timed from the timer's action
// to the end of the events it left (the window's paints included), less the game thread's part:
// the user-interface time of the tick. Per day: its mean, 99th percentile and maximum; the same
// without the map's paints; the lists' share (mean and 99th percentile); and the dispatches the
// list holds at the evening.
void BM_WindowTickThreeDays(benchmark::State& state)
{
    BenchFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    // The evening's status report is built, never waited on.
    const auto previousDialogs = SetDialogService(std::make_shared<RecordingDialogService>());
    for (auto _ : state) {
        TimedWindow window;
        window.Map().SetRandomSource(std::make_shared<RandomSource>(1863));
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
            std::vector<double> lists;
        };
        std::vector<Day> days(1);
        for (int tick = 0; tick < 3 * 700 && days.size() <= 3; ++tick) {
            const double listsBefore = window.listsMs;
            const double mapBefore = window.mapPaintMs;
            const auto start = std::chrono::steady_clock::now();
            window.GameTimer_Action();
            QApplication::processEvents();
            const double ui = TimedWindow::Since(start) - window.GameBattle().LastTickTiming().gameThreadMs;
            Day& today = days.back();
            today.ui.push_back(ui);
            today.withoutMap.push_back(ui - (window.mapPaintMs - mapBefore));
            today.lists.push_back(window.listsMs - listsBefore);
            if (window.evening) {
                window.evening = false;
                const std::string day = "day" + std::to_string(days.size());
                const TimingFigures whole = Summarise(today.ui);
                const TimingFigures withoutMap = Summarise(today.withoutMap);
                const TimingFigures lists = Summarise(today.lists);
                state.counters[day + "_ui_mean_ms"] = whole.mean;
                state.counters[day + "_ui_p99_ms"] = whole.p99;
                state.counters[day + "_ui_max_ms"] = whole.max;
                state.counters[day + "_nomap_mean_ms"] = withoutMap.mean;
                state.counters[day + "_nomap_p99_ms"] = withoutMap.p99;
                state.counters[day + "_lists_mean_ms"] = lists.mean;
                state.counters[day + "_lists_p99_ms"] = lists.p99;
                state.counters[day + "_dispatches"] = static_cast<double>(window.dispatches);
                days.emplace_back();
            }
        }
        state.counters["days"] = static_cast<double>(days.size() - 1);
        window.Cleanup();
    }
    SetDialogService(previousDialogs);
}
BENCHMARK(BM_WindowTickThreeDays)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
