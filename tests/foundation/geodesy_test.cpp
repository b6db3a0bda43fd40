// Great-circle measures of the battlefield: distances, headings, bearings, intermediate and end
// points and circular means.
#include "foundation/modGIS.h"
#include "platform/Random.h"
#include "platform/ToInt32.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace modGIS;

namespace {

// A point in the middle of the battlefield.
constexpr double kLat = 39.82;
constexpr double kLon = -77.23;

// The textbook initial great-circle heading (clockwise from north, 0 to 360), with the game's
// angle factors, written independently of the game's own arrangement of the formula.
double TextbookHeading(double lat1, double lon1, double lat2, double lon2)
{
    const double k = 0.01745329252;
    const double d = 57.2957795129;
    const double p1 = lat1 * k, p2 = lat2 * k, dl = (lon2 - lon1) * k;
    const double h = std::atan2(std::sin(dl) * std::cos(p2),
                                std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) * d;
    return h < 0 ? h + 360 : h;
}

} // namespace

TEST(Geodesy, DistanceInMilesAndKilometres)
{
    struct Case {
        double lat2, lon2;
        int32_t unit;
        double expected;
    } cases[] = {
        {kLat, kLon, 1, 0.0},
        {kLat + 0.1, kLon, 1, 6.917068162},   // 0.1 degree of latitude
        {kLat + 0.1, kLon, 0, 11.131945589},
        {kLat + 0.1, kLon, 7, 11.131945589},  // any unit but 1 is kilometres
        {kLat - 0.1, kLon, 1, 6.917068162},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CalculateDistance(kLat, kLon, c.lat2, c.lon2, c.unit), c.expected, 1e-8)
            << c.lat2 << " " << c.unit;
    }
    // Symmetric, and a degree of longitude here is shorter than one of latitude.
    EXPECT_DOUBLE_EQ(CalculateDistance(kLat, kLon, 39.9, -77.1, 1), CalculateDistance(39.9, -77.1, kLat, kLon, 1));
    EXPECT_LT(CalculateDistance(kLat, kLon, kLat, kLon + 0.1, 1), CalculateDistance(kLat, kLon, kLat + 0.1, kLon, 1));
}

TEST(Geodesy, HeadingsOfTheCardinalDirections)
{
    struct Case {
        double lat2, lon2;
        int32_t low, high;
    } cases[] = {
        {kLat, kLon, 360, 360},          // a point to itself
        {kLat + 0.1, kLon, 360, 360},    // due north
        {kLat - 0.1, kLon, 180, 180},    // due south
        {kLat, kLon + 0.1, 89, 90},      // along the parallel: not exactly east
        {kLat, kLon - 0.1, 270, 271},
    };
    for (const Case& c : cases) {
        const int32_t heading = CalculateHeading(kLat, kLon, c.lat2, c.lon2);
        EXPECT_GE(heading, c.low) << c.lat2 << " " << c.lon2;
        EXPECT_LE(heading, c.high) << c.lat2 << " " << c.lon2;
    }
}

TEST(Geodesy, HeadingsAreTruncatedToWholeDegrees)
{
    // Headings worked out by hand from the formula: the fraction of a degree is dropped, never
    // rounded up (322.53 is 322, 89.97 is 89).
    struct Case {
        double dLat, dLon;
        int32_t heading;
    } cases[] = {
        {0.1, 0.1, 37},   {0.1, -0.1, 322}, {-0.1, 0.1, 142},
        {-0.1, -0.1, 217}, {0.0, 0.1, 89},  {0.0, -0.1, 270},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalculateHeading(kLat, kLon, kLat + c.dLat, kLon + c.dLon), c.heading) << c.dLat << " " << c.dLon;
    }
    // Facing north-east (45), the point at heading 322 lies 277 degrees round, on the left.
    EXPECT_EQ(CalculateBearing(45, kLat, kLon, kLat + 0.1, kLon - 0.1), 277);
}

TEST(Geodesy, HeadingsAgreeWithTheTextbookFormulaAllAround)
{
    RandomSource random(7);
    for (int i = 0; i < 2000; ++i) {
        const double lat2 = kLat + (random.Uniform() - 0.5) * 0.2;
        const double lon2 = kLon + (random.Uniform() - 0.5) * 0.2;
        const int32_t expected = ToInt32(TextbookHeading(kLat, kLon, lat2, lon2));
        const int32_t heading = CalculateHeading(kLat, kLon, lat2, lon2);
        EXPECT_NEAR(heading, expected, 1) << lat2 << " " << lon2; // truncation of rounding noise
        EXPECT_GE(heading, 0);
        EXPECT_LE(heading, 360);
    }
}

TEST(Geodesy, BearingsRelativeToTheObserver)
{
    // Facing east, a point due east lies ahead and one due south on the right.
    EXPECT_EQ(BearingAsText(CalculateBearing(90, kLat, kLon, kLat, kLon + 0.1)), "FRONT");
    EXPECT_EQ(CalculateBearing(90, kLat, kLon, kLat - 0.1, kLon), 90);
    EXPECT_EQ(CalculateBearing(0, kLat, kLon, kLat + 0.1, kLon), 360);
    EXPECT_EQ(CalculateBearing(180, kLat, kLon, kLat + 0.1, kLon), 180);
    EXPECT_EQ(CalculateBearing(270, kLat, kLon, kLat - 0.1, kLon), 270);   // 180 - 270 + 360
}

TEST(Geodesy, SectorTexts)
{
    struct Case {
        int32_t angle;
        const char* bearing;
        const char* compass;
    } cases[] = {
        {0, "FRONT", "North"},  {45, "FRONT", "North"}, {46, "RIGHT", "East"},  {135, "RIGHT", "East"},
        {136, "REAR", "South"}, {225, "REAR", "South"}, {226, "LEFT", "West"},  {314, "LEFT", "West"},
        {315, "FRONT", "North"}, {360, "FRONT", "North"}, {-10, "FRONT", "North"}, {400, "FRONT", "North"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BearingAsText(c.angle), c.bearing) << c.angle;
        EXPECT_EQ(BearingAsCompassText(c.angle), c.compass) << c.angle;
    }
}

TEST(Geodesy, IntermediatePoints)
{
    // Identical points give point 2 whatever the fraction.
    for (double f : {0.0, 0.5, 3.0}) {
        const PolarCoordinate p = GetEarthMiddlePoint(f, kLat, kLon, kLat, kLon);
        EXPECT_TRUE(PolarCoodinateEqual(p, {kLat, kLon}));
    }
    const double lat2 = 39.86, lon2 = -77.17;
    const PolarCoordinate start = GetEarthMiddlePoint(0, kLat, kLon, lat2, lon2);
    const PolarCoordinate end = GetEarthMiddlePoint(1, kLat, kLon, lat2, lon2);
    EXPECT_NEAR(start.Latitude, kLat, 1e-9);
    EXPECT_NEAR(start.Longitude, kLon, 1e-9);
    EXPECT_NEAR(end.Latitude, lat2, 1e-9);
    EXPECT_NEAR(end.Longitude, lon2, 1e-9);
    // Fractions lie along the arc at their share of the distance, also beyond the end.
    const double total = CalculateDistance(kLat, kLon, lat2, lon2, 1);
    for (double f : {0.25, 0.5, 0.9, 1.5}) {
        const PolarCoordinate p = GetEarthMiddlePoint(f, kLat, kLon, lat2, lon2);
        EXPECT_NEAR(CalculateDistance(kLat, kLon, p.Latitude, p.Longitude, 1), f * total, 1e-6) << f;
    }
    // Along a meridian the middle is the middle latitude.
    const PolarCoordinate middle = GetEarthMiddlePoint(0.5, kLat, kLon, kLat + 0.2, kLon);
    EXPECT_NEAR(middle.Latitude, kLat + 0.1, 1e-9);
    EXPECT_NEAR(middle.Longitude, kLon, 1e-9);
}

TEST(Geodesy, CoordinatesCompareExactly)
{
    EXPECT_TRUE(PolarCoodinateEqual({1.5, -2.5}, {1.5, -2.5}));
    EXPECT_FALSE(PolarCoodinateEqual({1.5, -2.5}, {1.5, std::nextafter(-2.5, 0.0)}));
    EXPECT_FALSE(PolarCoodinateEqual({1.5, -2.5}, {std::nextafter(1.5, 2.0), -2.5}));
}

TEST(Geodesy, AddingAndSubtractingDegreesCorrectsOnce)
{
    struct Case {
        double a, b, sum, difference;
    } cases[] = {
        {350, 20, 10, 330}, {180, 180, 360, 0}, {10, 20, 30, 350}, {20, 20, 40, 0},
        {500, 300, 440, 200}, {-100, 50, -50, 210}, {10, 400, 50, -30},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(AddDegrees(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_DOUBLE_EQ(SubtractDegrees(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

TEST(Geodesy, EndPoints)
{
    const PolarCoordinate start{kLat, kLon};
    const PolarCoordinate same = CalculateEndpoint(start, 123, 0);
    // The angle factors are not exact inverses: a round trip is off by a few trillionths.
    EXPECT_NEAR(same.Latitude, kLat, 1e-10);
    EXPECT_NEAR(same.Longitude, kLon, 1e-10);

    const PolarCoordinate north = CalculateEndpoint(start, 0, 1);
    EXPECT_NEAR(north.Latitude, 39.834456988, 1e-8);
    EXPECT_NEAR(north.Longitude, kLon, 1e-10);

    // Projected and measured again, a mile comes back very slightly short of a mile.
    for (int32_t bearing : {0, 60, 135, 270}) {
        const PolarCoordinate end = CalculateEndpoint(start, bearing, 1);
        const double measured = CalculateDistance(kLat, kLon, end.Latitude, end.Longitude, 1);
        EXPECT_LT(measured, 1.0) << bearing;
        EXPECT_NEAR(measured, 1.0, 1e-6) << bearing;
        EXPECT_NEAR(CalculateHeading(kLat, kLon, end.Latitude, end.Longitude), bearing == 0 ? 360 : bearing, 1)
            << bearing;
    }
    // The longitude is not wrapped into -180..180.
    EXPECT_GT(CalculateEndpoint({0, 179.99}, 90, 10).Longitude, 180.0);
}

TEST(Geodesy, CircularMeans)
{
    EXPECT_EQ(AverageAngles({}), 0.0);
    EXPECT_NEAR(AverageAngles({0, 90}), 45.0, 1e-9);
    EXPECT_GT(AverageAngles({90}), 90.0); // the angle factors are not exact inverses
    EXPECT_NEAR(AverageAngles({90}), 90.0, 1e-9);
    EXPECT_NEAR(AverageAngles({180, 270}), 225.0, 1e-8);
    const double aroundNorth = AverageAngles({350, 10});
    EXPECT_GE(aroundNorth, 0.0);
    EXPECT_LT(aroundNorth, 360.0);
    EXPECT_NEAR(std::min(aroundNorth, 360 - aroundNorth), 0.0, 1e-9);
}
