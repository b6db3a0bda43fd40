#pragma once
// The battlefield's geography: points in latitude and longitude on a sphere, route legs, and
// great-circle measures in statute miles. Stateless; callable from any thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace modGIS {

// The game's angle factor is this rounded decimal, not the exact value of pi/180: every position,
// heading and distance of the battle is computed with it, on a sphere of this radius.
inline constexpr double kRadiansPerDegree = 0.01745329252;
inline constexpr double kEarthRadiusKm = 6378.135;
inline constexpr double kKmToMiles = 0.621371;

struct PolarCoordinate {
    double Latitude = 0;  // degrees, north positive
    double Longitude = 0; // degrees, east positive
};

// One leg of a unit's route. TerrainFactor is 0 in a leg just built and 0.2 to 0.9 once the
// map has rated the leg for terrain; it multiplies the unit's speed on the leg.
struct Waypoint {
    PolarCoordinate Origin;
    PolarCoordinate Destination;
    double TerrainFactor = 0;
};

// Great-circle distance; statute miles when unit is 1, kilometres for any other value.
double CalculateDistance(double lat1, double lon1, double lat2, double lon2, int32_t unit);

// Cheap lower bounds of CalculateDistance in miles, without trigonometry, for skipping pairs that
// are certainly out of range before measuring them. A bound is never above what
// CalculateDistance(..., 1) returns for the same points, rounding included, and is within a few
// parts in ten thousand of it for points up to a few miles apart. Where no bound is known (points
// more than ten degrees apart, beyond 80 degrees of latitude, or not numbers) it is 0.
// Two points on the battlefield 1 mile apart have a bound of 0.9999 mile or more.
double DistanceLowerBound(double lat1, double lon1, double lat2, double lon2);
// The same from parts that the caller may bound for many points at once: the differences of
// latitude and of longitude in degrees (either sign; a smaller difference gives a smaller bound),
// and lower bounds of the cosines of the two latitudes from CosineOfLatitudeLowerBound (or the
// least of them over a band of latitudes: the bound falls away from the equator). A negative
// cosine bound (a latitude out of reach) gives 0.
inline double DistanceLowerBoundFromParts(double dLatitude, double dLongitude,
                                          double cosLatitude1, double cosLatitude2);
// A lower bound of the cosine of the latitude as CalculateDistance takes it, 0 to 1; -1 beyond 80
// degrees or for a value that is not a number.
inline double CosineOfLatitudeLowerBound(double latitude);

// The same bound for many points against one distance from one point, at the cost of a few
// multiplications a point: CertainlyBeyond is true only where DistanceLowerBoundFromParts would
// reach the distance (and so CalculateDistance too).
class DistanceLimit {
public:
    DistanceLimit(double latitude, double miles);
    // The point at these differences of latitude and longitude (degrees) from the first, with
    // this lower bound of the cosine of its latitude, is certainly no closer than miles.
    bool CertainlyBeyond(double dLatitude, double dLongitude, double cosLatitude2) const;
    // A difference of latitude, in degrees, from which on every point is certainly beyond,
    // whatever its longitude; infinity when there is none.
    double LatitudeReach() const;
    // The same for the difference of longitude, whatever the latitude, of points whose cosine
    // bound is at least the given one.
    double LongitudeReach(double cosLatitude2) const;

private:
    double m_cosine;
    double m_haversine; // the least value of the bound's a that reaches the distance
};
// Initial heading from point 1 towards point 2, whole degrees clockwise from north, 0 to 360;
// due north (and a point to itself) is 360.
int32_t CalculateHeading(double lat1, double lon1, double lat2, double lon2);
// Heading towards point 2 measured clockwise from the observer's heading at point 1.
int32_t CalculateBearing(int32_t heading, double lat1, double lon1, double lat2, double lon2);
// "FRONT", "RIGHT", "REAR" or "LEFT".
std::string BearingAsText(int32_t bearing);
// "North", "East", "South" or "West".
std::string BearingAsCompassText(int32_t heading);
// The quarter those texts name, as a number: 0 for the front or north (315 to 45 inclusive), then
// 1, 2 and 3 clockwise.
int CompassQuarter(int32_t angle);
// The point at that fraction of the great-circle arc from point 1 to point 2.
PolarCoordinate GetEarthMiddlePoint(double fraction, double lat1, double lon1, double lat2,
                                    double lon2);
// Exact comparison of both coordinates.
bool PolarCoodinateEqual(const PolarCoordinate& a, const PolarCoordinate& b);
// a + b, less 360 once when above 360.
double AddDegrees(double a, double b);
// a - b, plus 360 once when below 0.
double SubtractDegrees(double a, double b);
// The point reached going distance miles from start along the great circle leaving it at bearing.
PolarCoordinate CalculateEndpoint(const PolarCoordinate& start, int32_t bearing, double distance);
// Circular mean, 0 <= mean < 360; 0 for no angles.
double AverageAngles(const std::vector<double>& angles);

// ---- The distance bounds, inline: the unit grid tests thousands of points a tick with them ----

namespace bound_detail {
// How far apart and how far from the equator points may be for a bound, and the allowance for
// rounding: CalculateDistance and the bound are each within a few units in the last place of the
// exact values of their formulas, and a part in a billion covers both many times over.
inline constexpr double kDegrees = 10;
inline constexpr double kLatitude = 80;
inline constexpr double kRoundingAllowance = 1 - 1e-9;

// sin t >= t - t^3/6 for t >= 0.
inline double SineLowerBound(double t)
{
    return t * (1 - t * t / 6);
}
} // namespace bound_detail

inline double CosineOfLatitudeLowerBound(double latitude)
{
    if (!(std::abs(latitude) <= bound_detail::kLatitude)) {
        return -1;
    }
    // cos p >= 1 - p^2/2 + p^4/24 - p^6/720 for |p| <= pi/2; 0.17 or more at 80 degrees.
    const double p2 = (latitude * kRadiansPerDegree) * (latitude * kRadiansPerDegree);
    return std::clamp(1 - p2 / 2 + p2 * p2 / 24 - p2 * p2 * p2 / 720, 0.0, 1.0);
}

inline double DistanceLowerBoundFromParts(double dLatitude, double dLongitude, double cosLatitude1,
                                          double cosLatitude2)
{
    const double dLat = std::abs(dLatitude);
    const double dLon = std::abs(dLongitude);
    if (!(dLat <= bound_detail::kDegrees && dLon <= bound_detail::kDegrees && cosLatitude1 >= 0 &&
          cosLatitude2 >= 0)) {
        return 0;
    }
    // CalculateDistance's central angle is 2 atan2(sqrt a, sqrt(1 - a)) = 2 asin(sqrt a), no less
    // than 2 sqrt a, where a = sin^2(dLat / 2) + cos(lat1) cos(lat2) sin^2(dLon / 2).
    const double sinLat = bound_detail::SineLowerBound(dLat * kRadiansPerDegree / 2);
    const double sinLon = bound_detail::SineLowerBound(dLon * kRadiansPerDegree / 2);
    const double a = sinLat * sinLat + cosLatitude1 * cosLatitude2 * sinLon * sinLon;
    if (a < 1e-280) {
        return 0; // too close to 0 for the rounding allowance to hold
    }
    return 2 * std::sqrt(a) * kEarthRadiusKm * kKmToMiles * bound_detail::kRoundingAllowance;
}

inline DistanceLimit::DistanceLimit(double latitude, double miles)
    : m_cosine(CosineOfLatitudeLowerBound(latitude))
{
    // The bound 2 sqrt(a) R (miles per km) (allowance) reaches miles from a = (miles / that)^2
    // on, made a little larger against rounding, and never from a = 0 (a distance too small to
    // square still exceeds 0); never for a distance that is not a number; from any a for a
    // distance of 0 or less.
    const double perRootA = 2 * kEarthRadiusKm * kKmToMiles * bound_detail::kRoundingAllowance;
    const double root = miles / perRootA;
    m_haversine = miles > 0 ? std::max(root * root * (1 + 1e-12), 1e-300) : (miles <= 0 ? 0 : root);
}

inline bool DistanceLimit::CertainlyBeyond(double dLatitude, double dLongitude,
                                           double cosLatitude2) const
{
    const double dLat = std::abs(dLatitude);
    const double dLon = std::abs(dLongitude);
    if (!(dLat <= bound_detail::kDegrees && dLon <= bound_detail::kDegrees && m_cosine >= 0 &&
          cosLatitude2 >= 0)) {
        return m_haversine == 0;
    }
    const double sinLat = bound_detail::SineLowerBound(dLat * kRadiansPerDegree / 2);
    const double sinLon = bound_detail::SineLowerBound(dLon * kRadiansPerDegree / 2);
    const double a = sinLat * sinLat + m_cosine * cosLatitude2 * sinLon * sinLon;
    return m_haversine == 0 || (a >= m_haversine && a >= 1e-280);
}

namespace bound_detail {
// The least angle t (radians) with SineLowerBound(t) >= root, made a little larger, for a small
// root; the caller checks it.
inline double AngleOfSine(double root)
{
    return root * (1 + root * root) * (1 + 1e-9);
}
} // namespace bound_detail

inline double DistanceLimit::LatitudeReach() const
{
    if (m_haversine == 0) {
        return 0;
    }
    // a >= sin^2(dLat / 2) alone reaches the limit once half the difference has this sine.
    const double reach = 2 * bound_detail::AngleOfSine(std::sqrt(m_haversine)) / kRadiansPerDegree;
    return CertainlyBeyond(reach, 0, 0) ? reach : std::numeric_limits<double>::infinity();
}

inline double DistanceLimit::LongitudeReach(double cosLatitude2) const
{
    if (m_haversine == 0) {
        return 0;
    }
    // a >= cos(lat1) cos(lat2) sin^2(dLon / 2) alone reaches the limit from here on.
    const double cosines = m_cosine * cosLatitude2;
    const double reach =
        cosines > 0 ? 2 * bound_detail::AngleOfSine(std::sqrt(m_haversine / cosines)) / kRadiansPerDegree : 0;
    return cosines > 0 && CertainlyBeyond(0, reach, cosLatitude2) ? reach
                                                                   : std::numeric_limits<double>::infinity();
}

} // namespace modGIS
