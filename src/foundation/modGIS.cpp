/*
 * Implements the battlefield's great-circle geometry on a sphere of radius R, using the game's
 * rounded angle factor: haversine distance, initial heading and relative bearing, interpolation
 * along an arc, the endpoint reached from a bearing and a distance, and a circular mean. Headings
 * feed bearings, and CompassQuarter maps either one onto four texts. No state is kept between
 * calls.
 */
#include "foundation/modGIS.h"

#include "platform/ToInt32.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cmath>

namespace modGIS {

namespace {

constexpr double K = kRadiansPerDegree;
constexpr double D = 57.2957795129; // radians to degrees, rounded like K
constexpr double R = kEarthRadiusKm;
// Used only to turn CalculateEndpoint's miles into kilometres; it is not the exact reciprocal of
// kKmToMiles, so a distance converted there and back differs around the seventh digit.
constexpr double kMilesToKm = 1.609344;

} // namespace

double CalculateDistance(double lat1, double lon1, double lat2, double lon2, int32_t unit)
{
    const double dLat = (lat2 - lat1) * K;
    const double dLon = (lon2 - lon1) * K;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * K) * std::cos(lat2 * K) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // This is the haversine central angle in radians; for example, points one degree of latitude
    // apart give c = K, about 111.32 km or 69.17 miles.
    const double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    const double km = R * c;
    return unit == 1 ? km * kKmToMiles : km;
}

double DistanceLowerBound(double lat1, double lon1, double lat2, double lon2)
{
    return DistanceLowerBoundFromParts(lat2 - lat1, lon2 - lon1, CosineOfLatitudeLowerBound(lat1),
                                       CosineOfLatitudeLowerBound(lat2));
}

int32_t CalculateHeading(double lat1, double lon1, double lat2, double lon2)
{
    const double phi1 = lat1 * K;
    const double lambda1 = lon1 * K;
    const double phi2 = lat2 * K;
    const double lambda2 = lon2 * K;
    // Point 1 minus point 2: theta comes out anticlockwise, negative towards the east.
    const double dLambda = lambda1 - lambda2;
    const double y = std::sin(dLambda) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
    const double theta = std::atan2(y, x) * D;
    // Negating theta gives the clockwise heading; a zero theta (due north, or a point to itself)
    // becomes 360, so due east gives 90 and due west 270.
    const double heading = theta < 0 ? -theta : 360 - theta;
    return ToInt32(heading);
}

int32_t CalculateBearing(int32_t heading, double lat1, double lon1, double lat2, double lon2)
{
    const int32_t towards = CalculateHeading(lat1, lon1, lat2, lon2);
    // Facing 350 with the target's heading at 10, SubtractDegrees gives -340 + 360 = 20.
    return ToInt32(SubtractDegrees(towards, heading));
}

int CompassQuarter(int32_t angle)
{
    // The boundaries 45 and 315 fall in quarter 0, 135 in quarter 1 and 225 in quarter 2; any
    // integer yields 0 to 3, so the four-entry text tables are indexed in range.
    if (angle <= 45 || angle >= 315) {
        return 0;
    }
    if (angle <= 135) {
        return 1;
    }
    if (angle <= 225) {
        return 2;
    }
    return 3;
}

std::string BearingAsText(int32_t bearing)
{
    static const char* const kTexts[] = {"FRONT", "RIGHT", "REAR", "LEFT"};
    return kTexts[CompassQuarter(bearing)];
}

std::string BearingAsCompassText(int32_t heading)
{
    static const char* const kTexts[] = {"North", "East", "South", "West"};
    return kTexts[CompassQuarter(heading)];
}

PolarCoordinate GetEarthMiddlePoint(double fraction, double lat1, double lon1, double lat2,
                                    double lon2)
{
    // Identical points give delta 0, which would make the divisions by sin(delta) below divide by
    // zero, so the point itself is returned.
    if (lat1 == lat2 && lon1 == lon2) {
        return {lat2, lon2};
    }
    const double phi1 = lat1 * K;
    const double phi2 = lat2 * K;
    const double lambda1 = lon1 * K;
    const double lambda2 = lon2 * K;
    const double delta =
        2 * std::asin(std::sqrt(std::pow(std::sin((phi1 - phi2) / 2), 2) +
                                std::cos(phi1) * std::cos(phi2) * std::pow(std::sin((lambda1 - lambda2) / 2), 2)));
    // These are the weights of the spherical interpolation: fraction 0 gives a = 1 and b = 0, so
    // the result is point 1, and fraction 1 gives point 2.
    const double a = std::sin((1 - fraction) * delta) / std::sin(delta);
    const double b = std::sin(fraction * delta) / std::sin(delta);
    const double x = a * std::cos(phi1) * std::cos(lambda1) + b * std::cos(phi2) * std::cos(lambda2);
    const double y = a * std::cos(phi1) * std::sin(lambda1) + b * std::cos(phi2) * std::sin(lambda2);
    const double z = a * std::sin(phi1) + b * std::sin(phi2);
    PolarCoordinate point;
    point.Latitude = std::atan2(z, std::sqrt(x * x + y * y)) * D;
    point.Longitude = std::atan2(y, x) * D;
    return point;
}

bool PolarCoodinateEqual(const PolarCoordinate& a, const PolarCoordinate& b)
{
    return a.Latitude == b.Latitude && a.Longitude == b.Longitude;
}

double AddDegrees(double a, double b)
{
    const double sum = a + b;
    return sum > 360 ? sum - 360 : sum;
}

double SubtractDegrees(double a, double b)
{
    const double difference = a - b;
    return difference < 0 ? difference + 360 : difference;
}

PolarCoordinate CalculateEndpoint(const PolarCoordinate& start, int32_t bearing, double distance)
{
    // Converts miles to an angular distance in radians on the sphere of radius R.
    const double delta = distance * kMilesToKm / R;
    const double phi1 = start.Latitude * K;
    const double lambda1 = start.Longitude * K;
    const double theta = bearing * K;
    const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                                  std::cos(phi1) * std::sin(delta) * std::cos(theta));
    const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                                std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    // The longitude comes back without being wrapped into -180 to 180.
    return {phi2 * D, lambda2 * D};
}

double AverageAngles(const std::vector<double>& angles)
{
    double sines = 0;
    double cosines = 0;
    for (double angle : angles) {
        sines += std::sin(angle * K);
        cosines += std::cos(angle * K);
        YieldToScheduler();
    }
    const double mean = std::atan2(sines, cosines) * D;
    // An empty list sums to atan2(0, 0) = 0; for example, the angles 350 and 10 average near north
    // (0 or just under 360), not 180.
    return mean < 0 ? mean + 360 : mean;
}

} // namespace modGIS
