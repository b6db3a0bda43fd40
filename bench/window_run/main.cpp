// dunsmarrow_window_run: the game as the player starts it, on the offscreen platform. From the
// start of main() to the first painted map (the application opening the database, the main
// window setting up the battle and showing itself), then the shipped scenario at the top speed,
// the tick timer's action driven tick by tick as the timer would, through the given number of
// game days. Prints the start-up time, the user-interface time of each day's ticks and the
// process's peak resident memory.
//
//   dunsmarrow_window_run [--days N] [--seed N]
//
// The ticks run in lockstep with a game thread that never sleeps, so the battle is the headless
// runner's; a tick's user-interface time is everything the window's thread spends on it (the
// tick's own work, the events it posts, the repaints) except the wait for the game thread.
// Message boxes and the evening's status report are answered at once (DUNSMARROW_NONINTERACTIVE).

#include "BenchFolder.h"

#include "battleflow/Battle.h"
#include "battleflow/HeadlessRun.h"
#include "mainwindow/Application.h"
#include "mainwindow/MainWindow.h"
#include "mapview/MapCanvas.h"
#include "platform/Random.h"
#include "platform/Sleeper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double MillisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// A line of /proc/self/status in megabytes ("VmHWM": the peak resident set); -1 when unknown.
double StatusMegabytes(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    const std::string prefix = std::string(field) + ":";
    char line[256];
    double megabytes = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, prefix.c_str(), prefix.size()) == 0) {
            megabytes = std::atof(line + prefix.size()) / 1024.0; // the figure is in kB
            break;
        }
    }
    std::fclose(status);
    return megabytes;
}

void PrintUsage()
{
    std::fprintf(stderr, "usage: dunsmarrow_window_run [--days N] [--seed N]\n");
}

} // namespace

int main(int argc, char** argv)
{
    int days = 3;
    uint64_t seed = 1863;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--days") == 0 && hasValue) {
            days = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            PrintUsage();
            return 2;
        }
    }
    if (days < 0) {
        PrintUsage();
        return 2;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("DUNSMARROW_NONINTERACTIVE", "1");

    // The working folder is the test bench's, laid out before the clock starts.
    BenchFolder folder(false);
    qputenv("DUNSMARROW_LOCK_DIR", folder.Path().toLocal8Bit());

    const SteadyClock::time_point started = SteadyClock::now();
    QApplication qtApplication(argc, argv);
    const double applicationMs = MillisecondsSince(started);
    Application game(folder.Files());
    if (!game.EventOpen()) {
        std::fprintf(stderr, "The game did not start.\n");
        return 1;
    }
    const double openedMs = MillisecondsSince(started);
    int status = 0;
    {
        MainWindow window(game.Files(), game.Dialogs(), game.Sounds());
        const double windowMs = MillisecondsSince(started);
        Battle& battle = window.GameBattle();
        battle.State().SetRandomSource(std::make_shared<RandomSource>(seed));
        battle.SetLockstep(true);
        battle.SetGameThreadSleeper(std::make_shared<ZeroSleeper>());
        window.EventOpen();
        const double battleMs = MillisecondsSince(started);
        window.show();
        QElapsedTimer waited;
        waited.start();
        while (window.GameMap()->NumTimesDrawn == 0 && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (window.GameMap()->NumTimesDrawn == 0) {
            std::fprintf(stderr, "The map was never painted.\n");
            status = 1;
        }
        const double paintedMs = MillisecondsSince(started);
        std::printf("start-up to the first painted map: %.1f ms (Qt's application %.1f, the game's "
                    "opening %.1f, the window %.1f, the battle %.1f, show and paint %.1f)\n",
                    paintedMs, applicationMs, openedMs - applicationMs, windowMs - openedMs,
                    battleMs - windowMs, paintedMs - battleMs);
        std::fflush(stdout);

        window.GameSpeedSlider()->setValue(60);
        window.RespondToGoStop(true);
        DateTime morning = battle.LastCheckedDayChange();
        int day = 0;
        std::vector<double> samples;
        int64_t ticks = 0;
        // A day is 600 ticks; the bound only guards against a clock that stopped for good.
        const int64_t tickLimit = (static_cast<int64_t>(days) + 1) * 600;
        while (day < days && ticks < tickLimit) {
            if (!window.Running()) {
                window.RespondToGoStop(true);
            }
            const SteadyClock::time_point tick = SteadyClock::now();
            window.GameTimer_Action();
            QApplication::processEvents();
            const double elapsed = MillisecondsSince(tick);
            // The timer itself stays off: the loop is the timer.
            window.GameTimer()->stop();
            ++ticks;
            samples.push_back(elapsed - battle.LastTickTiming().gameThreadMs);

            // The night has been jumped: the day's figures are complete.
            if (!(battle.LastCheckedDayChange() == morning)) {
                morning = battle.LastCheckedDayChange();
                ++day;
                const size_t dayTicks = samples.size();
                const TimingFigures figures = Summarise(std::move(samples));
                samples = {};
                std::printf("Day %d, %zu ticks: user-interface time per tick mean %8.3f ms   "
                            "p99 %8.3f ms   max %8.3f ms\n",
                            day, dayTicks, figures.mean, figures.p99, figures.max);
                std::fflush(stdout);
            }
        }
        if (day < days) {
            std::fprintf(stderr, "The clock stopped before the last evening.\n");
            status = 1;
        }
        window.Cleanup();
    }
    game.EventClose();
    std::printf("resident memory: peak %.1f MB\n", StatusMegabytes("VmHWM"));
    return status;
}
