// The trig-free lower bounds of the great-circle distance that let the range queries skip pairs
// certainly out of range: never above the distance itself, rounding included, so that a pair a
// hair inside a range is never skipped; close to it on the battlefield, so that they skip much.
#include "foundation/modGIS.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace distancebound {

using namespace modGIS;

constexpr double kLat = 39.82;
constexpr double kLon = -77.23;

struct Pair {
    double lat1, lon1, lat2, lon2;
};

// Pairs on and around the battlefield, from a hair to a degree apart, with every orientation.
Pair BattlefieldPair(RandomSource& random)
{
    const double lat1 = kLat + (random.Uniform() - 0.5) * 0.1;
    const double lon1 = kLon + (random.Uniform() - 0.5) * 0.1;
    const double scale = std::pow(10.0, -8 + 8 * random.Uniform());
    return {lat1, lon1, lat1 + (random.Uniform() - 0.5) * scale, lon1 + (random.Uniform() - 0.5) * scale};
}

// Pairs anywhere a bound is given: within 80 degrees of the equator, up to ten degrees apart.
Pair WorldPair(RandomSource& random)
{
    const double lat1 = (random.Uniform() - 0.5) * 160;
    const double lon1 = (random.Uniform() - 0.5) * 360;
    const double lat2 = std::clamp(lat1 + (random.Uniform() - 0.5) * 20, -80.0, 80.0);
    return {lat1, lon1, lat2, lon1 + (random.Uniform() - 0.5) * 20};
}

// The bound and the limit at the pair's own distance: a limit a hair above the distance (the pair
// is inside it) must never call the pair beyond, nor may the reaches leave it out.
void ExpectNeverAboveTheDistance(const Pair& p)
{
    const double d = CalculateDistance(p.lat1, p.lon1, p.lat2, p.lon2, 1);
    const double bound = DistanceLowerBound(p.lat1, p.lon1, p.lat2, p.lon2);
    ASSERT_LE(bound, d) << p.lat1 << " " << p.lon1 << " " << p.lat2 << " " << p.lon2;
    const double justOver = std::nextafter(d, std::numeric_limits<double>::infinity());
    const DistanceLimit limit(p.lat1, justOver);
    ASSERT_FALSE(limit.CertainlyBeyond(p.lat2 - p.lat1, p.lon2 - p.lon1, CosineOfLatitudeLowerBound(p.lat2)))
        << p.lat1 << " " << p.lon1 << " " << p.lat2 << " " << p.lon2;
    ASSERT_GT(limit.LatitudeReach(), std::abs(p.lat2 - p.lat1));
    ASSERT_GT(limit.LongitudeReach(CosineOfLatitudeLowerBound(p.lat2)), std::abs(p.lon2 - p.lon1));
}


TEST(DistanceBound, NeverAboveTheDistanceOnTheBattlefield)
{
    RandomSource random(16);
    double tightest = 1;
    for (int i = 0; i < 200000; ++i) {
        const Pair p = BattlefieldPair(random);
        ExpectNeverAboveTheDistance(p);
        const double d = CalculateDistance(p.lat1, p.lon1, p.lat2, p.lon2, 1);
        if (d > 0) {
            tightest = std::min(tightest, DistanceLowerBound(p.lat1, p.lon1, p.lat2, p.lon2) / d);
        }
    }
    // And close to it: a pair a little outside a range is skipped.
    EXPECT_GT(tightest, 0.9999);
}

TEST(DistanceBound, NeverAboveTheDistanceAnywhere)
{
    RandomSource random(1863);
    for (int i = 0; i < 200000; ++i) {
        ExpectNeverAboveTheDistance(WorldPair(random));
    }
}

TEST(DistanceBound, PairsAtARangeAndAHairInside)
{
    // Points projected along every heading to distances around weapon ranges: measured exactly,
    // each lies at its own range (not beyond it: the queries' tests are strict) and inside any
    // range a hair larger.
    for (int32_t heading = 1; heading <= 360; heading += 7) {
        for (double miles : {0.0001, 0.1, 0.2, 0.4, 1.0, 3.0}) {
            const PolarCoordinate to = CalculateEndpoint({kLat, kLon}, heading, miles);
            ExpectNeverAboveTheDistance({kLat, kLon, to.Latitude, to.Longitude});
            const double d = CalculateDistance(kLat, kLon, to.Latitude, to.Longitude, 1);
            // A range the pair certainly fails is recognised as such when it is a little short.
            EXPECT_TRUE(DistanceLimit(kLat, d * 0.999).CertainlyBeyond(
                to.Latitude - kLat, to.Longitude - kLon, CosineOfLatitudeLowerBound(to.Latitude)))
                << heading << " " << miles;
        }
    }
}

TEST(DistanceBound, NoBoundWhereNoneIsKnown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Pair p;
    } cases[] = {
        {"the same point", {kLat, kLon, kLat, kLon}},
        {"more than ten degrees apart", {kLat, kLon, kLat + 10.5, kLon}},
        {"more than ten degrees of longitude", {kLat, kLon, kLat, kLon + 11}},
        {"beyond 80 degrees", {81, kLon, 81.01, kLon}},
        {"not a number", {nan, kLon, kLat, kLon}},
        {"not a number, other point", {kLat, kLon, kLat, nan}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DistanceLowerBound(c.p.lat1, c.p.lon1, c.p.lat2, c.p.lon2), 0) << c.what;
        EXPECT_FALSE(DistanceLimit(c.p.lat1, 0.001).CertainlyBeyond(
            c.p.lat2 - c.p.lat1, c.p.lon2 - c.p.lon1, CosineOfLatitudeLowerBound(c.p.lat2)))
            << c.what;
    }
    // A distance of 0 or less is reached by every pair (the queries' tests are strict); one that
    // is not a number, or infinite, by none.
    EXPECT_TRUE(DistanceLimit(kLat, 0).CertainlyBeyond(0, 0, 1));
    EXPECT_FALSE(DistanceLimit(kLat, std::numeric_limits<double>::denorm_min()).CertainlyBeyond(0, 0, 1));
    EXPECT_TRUE(DistanceLimit(kLat, -1).CertainlyBeyond(nan, 0, 1));
    EXPECT_FALSE(DistanceLimit(kLat, nan).CertainlyBeyond(1, 1, 1));
    EXPECT_FALSE(DistanceLimit(kLat, std::numeric_limits<double>::infinity()).CertainlyBeyond(5, 5, 1));
    EXPECT_EQ(DistanceLimit(kLat, nan).LatitudeReach(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(DistanceLimit(nan, 1).LongitudeReach(1), std::numeric_limits<double>::infinity());
}

TEST(DistanceBound, CompassQuartersNameTheTexts)
{
    const char* const bearings[] = {"FRONT", "RIGHT", "REAR", "LEFT"};
    const char* const compass[] = {"North", "East", "South", "West"};
    for (int32_t angle = -10; angle <= 370; ++angle) {
        EXPECT_EQ(BearingAsText(angle), bearings[CompassQuarter(angle)]) << angle;
        EXPECT_EQ(BearingAsCompassText(angle), compass[CompassQuarter(angle)]) << angle;
    }
}

} // namespace distancebound
