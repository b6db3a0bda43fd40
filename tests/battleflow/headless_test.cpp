// The shipped scenario fought for three days without a window, twice with the same seeds; and
// fought at the headless runner's settings to the checksum it is known to end with, so that a
// change to any rule of the battle shows; and for a morning on maps of several sizes.

#include "battleflow/HeadlessRun.h"
#include "support/test_support.h"
#include "units/UnitCodes.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace {

// The Union played, at the top speed, in lockstep.
HeadlessRunResult Fight(uint64_t seed, int days)
{
    HeadlessRunOptions options;
    options.speedSetting = 60;
    options.sideToPlay = 1;
    options.seed = seed;
    options.days = days;
    options.runFolder = testsupport::RunDir();
    return RunHeadlessBattle(options);
}

std::string Hex(uint64_t checksum)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, checksum);
    return text;
}

// What to do when a pinned checksum no longer matches.
std::string UpdateHint(int days)
{
    return "The battle ended differently. If the scenario's data or the battle's rules were changed "
           "on purpose, run\n    build/bench/runner/dunsmarrow_runner --speed 60 --side 1 --seed 1863 --days " +
           std::to_string(days) +
           "\nand paste the checksum it prints into this test. Otherwise a change altered the battle "
           "by mistake.";
}

TEST(HeadlessBattleTest, ThreeDaysAtTopSpeedAreAReproducibleBattle)
{
    // The runner's own settings: the nights, the mornings and the last evening's outcome are pinned
    // too, which the one-day run below cannot see.
    const HeadlessRunResult first = Fight(1863, 3);
    ASSERT_TRUE(first.ok) << first.failure;
    ASSERT_EQ(first.days.size(), 3u);
    EXPECT_EQ(first.ticks, 1801) << "601 ticks to the first night, 600 to each later one";

    int64_t formed = 0;
    int64_t resolved = 0;
    int64_t orders = 0;
    for (size_t d = 0; d < first.days.size(); ++d) {
        const DayFigures& day = first.days[d];
        SCOPED_TRACE("day " + std::to_string(day.day));
        EXPECT_EQ(day.evening, "1863-07-0" + std::to_string(d + 1) + " 20:01:12");
        formed += day.situationsFormed;
        resolved += day.situationsResolved;
        orders += day.ordersReceived;
        for (const SideFigures& side : day.side) {
            EXPECT_GT(side.units, 0);
            EXPECT_EQ(side.present, side.men - side.casualties);
        }
        if (d > 0) {
            // Casualties only ever mount.
            for (int s = 0; s < 2; ++s) {
                EXPECT_GE(day.side[s].casualties, first.days[d - 1].side[s].casualties);
            }
        }
    }
    EXPECT_GT(first.days[0].arrivals, 0);
    EXPECT_GT(first.days[1].arrivals, 0) << "reinforcements on the second day";
    EXPECT_GT(orders, 0);
    EXPECT_GT(formed, 0);
    EXPECT_GT(resolved, 0);
    EXPECT_GT(first.days.back().side[0].casualties, 0);
    EXPECT_GT(first.days.back().side[1].casualties, 0);
    EXPECT_TRUE(first.brokenState.empty()) << first.brokenState.front();

    EXPECT_EQ(Hex(first.checksum), "70861cdba62fda08") << UpdateHint(3);

    const HeadlessRunResult second = Fight(1863, 3);
    ASSERT_TRUE(second.ok) << second.failure;
    EXPECT_EQ(second.checksum, first.checksum);
    ASSERT_EQ(second.days.size(), first.days.size());
    for (size_t d = 0; d < first.days.size(); ++d) {
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(second.days[d].side[s].casualties, first.days[d].side[s].casualties);
        }
        EXPECT_EQ(second.days[d].dispatches, first.days[d].dispatches);
    }
}

TEST(HeadlessBattleTest, TheFirstDayAtTheRunnersSettingsEndsWithItsKnownChecksum)
{
    // The runner's own settings, so that its output gives the value to paste below.
    const HeadlessRunResult result = Fight(1863, 1);
    ASSERT_TRUE(result.ok) << result.failure;
    EXPECT_EQ(Hex(result.checksum), "dafaabc45979432e") << UpdateHint(1);
}

TEST(HeadlessBattleTest, TicksOverlappingTheScreensWorkLeaveASoundBattle)
{
    HeadlessRunOptions options;
    options.lockstep = false;
    options.days = 1;
    options.runFolder = testsupport::RunDir();
    const HeadlessRunResult result = RunHeadlessBattle(options);
    ASSERT_TRUE(result.ok) << result.failure;
    EXPECT_EQ(result.ticks, 601);
    EXPECT_GT(result.days[0].arrivals, 0);
    EXPECT_GT(result.days[0].ordersReceived, 0);
    EXPECT_TRUE(result.brokenState.empty()) << result.brokenState.front();
}

TEST(HeadlessBattleTest, TheSizeOfTheMapChangesNothingInTheBattle)
{
    // A morning's fighting, with arrivals, scripted orders and their legs rated for terrain.
    const auto fight = [](int mapSize) {
        HeadlessRunOptions options;
        options.tickLimit = 300;
        options.mapSize = mapSize;
        options.runFolder = testsupport::RunDir();
        return RunHeadlessBattle(options);
    };
    const HeadlessRunResult design = fight(575);
    ASSERT_TRUE(design.ok) << design.failure;
    EXPECT_EQ(design.ticks, 300);
    EXPECT_TRUE(design.days.empty()) << "the run ended before the evening";
    for (const int size : {700, 900, 300}) {
        const HeadlessRunResult other = fight(size);
        ASSERT_TRUE(other.ok) << other.failure;
        EXPECT_EQ(other.checksum, design.checksum) << size << " pixels";
    }
}

TEST(HeadlessBattleTest, ThePlayersOrdersAreGivenThroughTheBattlesOrderPath)
{
    // A Union cavalry brigade on the field from the first morning (unit 1711) is told to march
    // half a mile east, and its guns (it has none) to aim three miles west: out of reach.
    const modGIS::PolarCoordinate start{39.810618, -77.240473};
    const auto fight = [&](bool withOrders) {
        HeadlessRunOptions options;
        options.tickLimit = 20;
        options.runFolder = testsupport::RunDir();
        if (withOrders) {
            PlayerOrders::Aim aim;
            aim.base = 1711;
            aim.target = modGIS::CalculateEndpoint(start, 270, 3.0);
            options.playerOrders = {
                {2, PlayerOrders::AddLegs{{{1711, std::nullopt, modGIS::CalculateEndpoint(start, 90, 0.5)}}}},
                {0, aim},
                {2, PlayerOrders::Posture{{1711}, PostureCode::Moving}},
            };
        }
        return RunHeadlessBattle(options);
    };
    const HeadlessRunResult plain = fight(false);
    const HeadlessRunResult ordered = fight(true);
    ASSERT_TRUE(plain.ok) << plain.failure;
    ASSERT_TRUE(ordered.ok) << ordered.failure;
    EXPECT_TRUE(plain.refusedOrders.empty());
    EXPECT_EQ(ordered.refusedOrders, std::vector<std::string>{"Sir, the target is out of range at 3.00 miles!"});
    EXPECT_NE(ordered.checksum, plain.checksum) << "the brigade took its orders";
    EXPECT_EQ(fight(true).checksum, ordered.checksum) << "the same orders give the same battle";
}

} // namespace
