// dunsmarrow_runner: fights the shipped scenario without a window and prints what happened.
//
//   dunsmarrow_runner [--speed 1..60] [--side 1|2] [--seed N] [--days N] [--run-dir FOLDER]
//                     [--no-lockstep]
//
// The same options give the same battle, and so the same checksum. Without lockstep the game
// thread and the screen's side of each tick overlap as in play, and the battle may differ.

#include "battleflow/HeadlessRun.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PrintUsage()
{
    std::fprintf(stderr, "usage: dunsmarrow_runner [--speed 1..60] [--side 1|2] [--seed N] "
                         "[--days N] [--run-dir FOLDER] [--no-lockstep]\n");
}

void PrintTiming(const char* what, const TimingFigures& t)
{
    std::printf("    %-16s mean %8.3f ms   p99 %8.3f ms   max %8.3f ms\n", what, t.mean, t.p99,
                t.max);
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    HeadlessRunOptions options;
    options.runFolder = QStringLiteral(DUNSMARROW_RUN_DIR);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--speed" && hasValue) {
            options.speedSetting = std::atoi(argv[++i]);
        } else if (arg == "--side" && hasValue) {
            options.sideToPlay = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--days" && hasValue) {
            options.days = std::atoi(argv[++i]);
        } else if (arg == "--no-lockstep") {
            options.lockstep = false;
        } else if (arg == "--run-dir" && hasValue) {
            options.runFolder = QString::fromLocal8Bit(argv[++i]);
        } else {
            PrintUsage();
            return 2;
        }
    }
    if (options.speedSetting < 1 || options.speedSetting > 60 ||
        (options.sideToPlay != 1 && options.sideToPlay != 2) || options.days < 1) {
        PrintUsage();
        return 2;
    }

    std::printf("Dunsmarrow headless battle: speed %d (%.1f game s a tick), player side %s, "
                "seed %llu, %d day(s)%s\n",
                options.speedSetting, options.speedSetting * 1.2,
                options.sideToPlay == 1 ? "Union" : "Confederate",
                static_cast<unsigned long long>(options.seed), options.days,
                options.lockstep ? "" : ", without lockstep");

    const HeadlessRunResult result = RunHeadlessBattle(options);
    if (result.ok) {
        // What a window would have shown at the start: scenario rows left out of the battle.
        for (const std::string& message : result.messages) {
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }
    for (const DayFigures& day : result.days) {
        std::printf("\nDay %d, evening %s, %lld ticks\n", day.day, day.evening.c_str(),
                    static_cast<long long>(day.ticks));
        const char* names[2] = {"Union", "Confederate"};
        for (int s = 0; s < 2; ++s) {
            const SideFigures& side = day.side[s];
            std::printf("    %-12s units %4d (dead %3d)   men %7lld   casualties %7lld   "
                        "present %7lld\n",
                        names[s], side.units, side.deadUnits, static_cast<long long>(side.men),
                        static_cast<long long>(side.casualties),
                        static_cast<long long>(side.present));
        }
        std::printf("    arrivals %lld   dispatches %lld (orders %lld)   situations formed %lld   "
                    "resolved %lld   artillery shots %lld\n",
                    static_cast<long long>(day.arrivals), static_cast<long long>(day.dispatches),
                    static_cast<long long>(day.ordersReceived),
                    static_cast<long long>(day.situationsFormed),
                    static_cast<long long>(day.situationsResolved),
                    static_cast<long long>(day.artilleryShots));
        PrintTiming("tick, game", day.gameThread);
        PrintTiming("  movement", day.movementPhase);
        PrintTiming("  combat", day.combatPhase);
        PrintTiming("tick, screen", day.userInterface);
    }
    std::printf("\n%lld ticks in %.2f s\n", static_cast<long long>(result.ticks), result.seconds);
    for (const std::string& fault : result.brokenState) {
        std::printf("BROKEN: %s\n", fault.c_str());
    }
    if (!result.ok) {
        std::fprintf(stderr, "The run failed: %s\n", result.failure.c_str());
        return 1;
    }
    std::printf("checksum %016llx\n", static_cast<unsigned long long>(result.checksum));
    return result.brokenState.empty() ? 0 : 1;
}
