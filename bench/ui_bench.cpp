// The screen's hot paths: a whole paint of the map with every unit of the scenario on it, the
// start of the game up to the first painted window, the rebuild of the order-of-battle list and
// the painting of one of its rows. Run offscreen.
#include "battleflow/Battle.h"
#include "battleflow/HeadlessScreen.h"
#include "foundation/Battlefield.h"
#include "foundation/modDatabase.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/UnitRowPainter.h"
#include "mapview/MapCanvas.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "units/clsUnitObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <mutex>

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

// A working copy of the runnable folder (the database is copied, the pictures linked), opened as
// the game's database for the life of the object.
class WorkingFolder {
public:
    WorkingFolder()
    {
        const QDir run(QStringLiteral(DUNSMARROW_RUN_DIR));
        const QDir work(m_dir.path());
        QFile::copy(run.filePath(QStringLiteral("game.data")), work.filePath(QStringLiteral("game.data")));
        QFile::setPermissions(work.filePath(QStringLiteral("game.data")), QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(run.filePath(QStringLiteral("game.key")), work.filePath(QStringLiteral("game.key")));
        QFile::link(run.filePath(QStringLiteral("resources")), work.filePath(QStringLiteral("resources")));
        SetAppFolder(m_dir.path());
        m_open = modDatabase::OpenGameDatabase();
    }
    ~WorkingFolder()
    {
        modDatabase::CloseGameDatabase();
        SetAppFolder(QString());
    }
    bool Open() const { return m_open; }

private:
    QTemporaryDir m_dir;
    bool m_open = false;
};

// Skips the benchmark, saying why, when the widgets or the database are missing.
bool Ready(benchmark::State& state, const WorkingFolder& folder)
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
    WorkingFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    Battlefield map;
    HeadlessScreen screen;
    Battle battle(map, screen);
    {
        std::lock_guard guard(map.BattleMutex());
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
    WorkingFolder folder;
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
    WorkingFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    MainWindow window;
    Battlefield& map = window.Map();
    {
        std::lock_guard guard(map.BattleMutex());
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
    state.counters["rows"] = window.UnitListbox()->rowCount();
}
BENCHMARK(BM_UpdateUnitsWholeScenario)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One row of the list painted: the summary cell (portrait, flag, icon, guns) and the detail
// cell (names, figures, five bars, posture and rules of engagement).
void BM_PaintUnitRow(benchmark::State& state)
{
    WorkingFolder folder;
    if (!Ready(state, folder)) {
        return;
    }
    const QString record =
        QStringLiteral("4\n3\n0.8\n2nd Battery, Light Artillery\n95\n5\n0.95\n0.81\n0.2\n0.9\n0.83\n1\n2");
    const QString commander = QStringLiteral("Maj. Gen. Josiah Wetherall");
    QImage summary(40, 140, QImage::Format_RGB32);
    QImage detail(195, 140, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&summary);
        painter.setFont(QApplication::font());
        modUnitListbox::CellGraphics summaryCell{painter, 40, 140};
        modUnitListbox::DrawSummary(summaryCell, 3, 0, 1, 1, record, commander);
        painter.end();
        painter.begin(&detail);
        painter.setFont(QApplication::font());
        modUnitListbox::CellGraphics detailCell{painter, 195, 140};
        modUnitListbox::DrawDetail(detailCell, 3, 0, record, commander);
    }
}
BENCHMARK(BM_PaintUnitRow)->Unit(benchmark::kMicrosecond);

} // namespace
