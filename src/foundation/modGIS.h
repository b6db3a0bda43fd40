#pragma once
// The battlefield's geography: points in latitude and longitude on a sphere, route legs, and
// great-circle measures in statute miles. Stateless; callable from any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace modGIS {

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
// Initial heading from point 1 towards point 2, whole degrees clockwise from north, 0 to 360;
// due north (and a point to itself) is 360.
int32_t CalculateHeading(double lat1, double lon1, double lat2, double lon2);
// Heading towards point 2 measured clockwise from the observer's heading at point 1.
int32_t CalculateBearing(int32_t heading, double lat1, double lon1, double lat2, double lon2);
// "FRONT", "RIGHT", "REAR" or "LEFT".
std::string BearingAsText(int32_t bearing);
// "North", "East", "South" or "West".
std::string BearingAsCompassText(int32_t heading);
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

} // namespace modGIS
