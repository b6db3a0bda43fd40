// dunsmarrow_runner: fights the shipped scenario without a window and prints what happened.
//
//   dunsmarrow_runner [--speed 1..60] [--side 1|2] [--seed N] [--days N] [--map-size PIXELS]
//                     [--run-dir FOLDER] [--no-lockstep]
//
// The same options give the same battle, and so the same checksum, whatever the map's size.
// Without lockstep the game thread and the screen's side of each tick overlap as in play, and
// the battle may differ.

#include "battleflow/HeadlessRun.h"

#include <QGuiApplication>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void PrintUsage()
{
    std::fprintf(stderr, "usage: dunsmarrow_runner [--speed 1..60] [--side 1|2] [--seed N] "
                         "[--days N] [--map-size PIXELS] [--run-dir FOLDER] [--no-lockstep]\n");
}

// Reads a whole decimal number within [low, high]: digits only (a minus sign first where low is
// below 0), nothing before or after them. False for anything else, so that "--seed abc" or
// "--days 3x" is refused rather than read as 0 or 3.
template <class Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number& value)
{
    Number parsed{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || parsed < low ||
        parsed > high) {
        return false;
    }
    value = parsed;
    return true;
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
    // A number option's value, or a message saying what the option takes.
    auto refuse = [](const std::string& option, const char* value, const char* takes) {
        std::fprintf(stderr, "dunsmarrow_runner: %s takes %s, not \"%s\"\n", option.c_str(), takes,
                     value);
        PrintUsage();
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--speed" && hasValue) {
            if (!ParseNumber(argv[++i], 1, 60, options.speedSetting)) {
                return refuse(arg, argv[i], "a whole number from 1 to 60");
            }
        } else if (arg == "--side" && hasValue) {
            if (!ParseNumber(argv[++i], 1, 2, options.sideToPlay)) {
                return refuse(arg, argv[i], "1 (Union) or 2 (Confederate)");
            }
        } else if (arg == "--seed" && hasValue) {
            if (!ParseNumber<uint64_t>(argv[++i], 0, UINT64_MAX, options.seed)) {
                return refuse(arg, argv[i], "a whole number from 0 to 18446744073709551615");
            }
        } else if (arg == "--days" && hasValue) {
            if (!ParseNumber(argv[++i], 1, INT_MAX, options.days)) {
                return refuse(arg, argv[i], "a whole number of days, 1 or more");
            }
        } else if (arg == "--map-size" && hasValue) {
            if (!ParseNumber(argv[++i], 1, 100000, options.mapSize)) {
                return refuse(arg, argv[i], "a whole number of pixels from 1 to 100000");
            }
        } else if (arg == "--no-lockstep") {
            options.lockstep = false;
        } else if (arg == "--run-dir" && hasValue) {
            options.runFolder = QString::fromLocal8Bit(argv[++i]);
        } else {
            PrintUsage();
            return 2;
        }
    }

    std::printf("Dunsmarrow headless battle: speed %d (%.1f game s a tick), player side %s, "
                "seed %llu, %d day(s), map %d pixels%s\n",
                options.speedSetting, options.speedSetting * 1.2,
                options.sideToPlay == 1 ? "Union" : "Confederate",
                static_cast<unsigned long long>(options.seed), options.days, options.mapSize,
                options.lockstep ? "" : ", without lockstep");

    const HeadlessRunResult result = RunHeadlessBattle(options);
    if (result.ok) {
        // What a window would have shown: scenario rows left out of the battle, and reads of the
        // scenario that failed during it.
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
