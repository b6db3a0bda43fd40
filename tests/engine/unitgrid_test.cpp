// The grid of unit positions behind the range queries: whatever it leaves out must be certainly out
// of range, it must offer points from the highest index down when asked to, keep to one side of
// the point when asked to, and its rings must lead to the nearest point.
#include "engine/UnitGrid.h"
#include "foundation/modGIS.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace unitgrid {

using Points = std::vector<UnitGrid::Point>;

// Centre of the battle layouts and of the scattered askers: lines start within 2 of it and askers
// fall within 4 of it.
constexpr modGIS::PolarCoordinate kMiddle{39.822, -77.228};

// The tests' own distance, against which every grid answer is checked.
double Miles(const modGIS::PolarCoordinate& from, const modGIS::PolarCoordinate& to)
{
    return modGIS::CalculateDistance(from.Latitude, from.Longitude, to.Latitude, to.Longitude, 1);
}

// Points spread over the field.
Points Spread(int n, uint64_t seed)
{
    RandomSource random(seed);
    Points points;
    for (int i = 0; i < n; ++i) {
        // Latitudes fall in [39.785, 39.859) and longitudes in [-77.277, -77.180). The index
        // equals the position in the vector, so points[i] is the point with index i.
        points.push_back({i, {39.785 + random.Uniform() * 0.074, -77.277 + random.Uniform() * 0.097}});
    }
    return points;
}

// Lines of units a few yards apart, with some standing on the very same spot as another, as in
// a battle.
Points Lines(uint64_t seed)
{
    RandomSource random(seed);
    Points points;
    for (int line = 0; line < 8; ++line) {
        const modGIS::PolarCoordinate start =
            modGIS::CalculateEndpoint(kMiddle, random.Range(1, 360), 2 * random.Uniform());
        const int32_t heading = random.Range(1, 360);
        for (int k = 0; k < 40; ++k) {
            const int32_t index = static_cast<int32_t>(points.size());
            // At k = 3, 10, 17, 24, 31 and 38 the point copies the previous one's spot. Since k is
            // never 0 here, back() is always an earlier point of the same line, and the grid gets
            // exact duplicates.
            if (k % 7 == 3) {
                points.push_back({index, points.back().at});
            } else {
                points.push_back({index, modGIS::CalculateEndpoint(start, heading, 0.01 * k)});
            }
        }
    }
    return points;
}

// Where the grid is asked from: its own points, points around it, one far away.
std::vector<modGIS::PolarCoordinate> Askers(const Points& points, uint64_t seed)
{
    RandomSource random(seed);
    std::vector<modGIS::PolarCoordinate> askers;
    for (int i = 0; i < 40; ++i) {
        // One asker stands exactly on a random point of the layout. Range is taken with size - 1
        // as its top, so the one-point layout always picks index 0.
        askers.push_back(points[static_cast<size_t>(random.Range(0, static_cast<int32_t>(points.size()) - 1))].at);
        askers.push_back(modGIS::CalculateEndpoint(kMiddle, random.Range(1, 360), 4 * random.Uniform()));
    }
    // After 40 pairs, this 81st asker lies far outside every layout.
    askers.push_back({kMiddle.Latitude + 3, kMiddle.Longitude - 4});
    return askers;
}

std::vector<Points> Layouts()
{
    // Many points, few points, clustered lines with duplicates, and a single point.
    return {Spread(3000, 7), Spread(40, 8), Lines(9), Points{{0, kMiddle}}};
}


TEST(UnitGrid, OffersEveryPointInRangeFromTheHighestIndexDown)
{
    for (const Points& points : Layouts()) {
        UnitGrid grid;
        ASSERT_TRUE(grid.Build(points));
        ASSERT_EQ(grid.Count(), static_cast<int32_t>(points.size()));
        // Seeding with the layout's size gives each layout its own askers.
        for (const modGIS::PolarCoordinate& at : Askers(points, points.size())) {
            for (double miles : {0.0, 0.05, 0.2, 0.4, 1.0, 50.0}) {
                std::vector<int32_t> offered;
                // The callback refuses everything, so every candidate is offered and nothing is
                // taken, hence -1.
                EXPECT_EQ(grid.LastNear(at, miles, [&](int32_t i) { offered.push_back(i); return false; }), -1);
                // Checked in reverse, sorted means the indices come strictly downwards. With no
                // equal neighbours, no index is offered twice.
                EXPECT_TRUE(std::is_sorted(offered.rbegin(), offered.rend()));
                EXPECT_EQ(std::adjacent_find(offered.begin(), offered.end()), offered.end());
                const std::set<int32_t> seen(offered.begin(), offered.end());
                int32_t last = -1;
                for (const UnitGrid::Point& p : points) {
                    // Offers beyond the range are allowed, but every point strictly inside it must
                    // be among them. At 0.0 no point qualifies.
                    if (Miles(at, p.at) < miles) {
                        ASSERT_TRUE(seen.count(p.index)) << p.index << " at " << Miles(at, p.at) << " of " << miles;
                        // Points run in index order, so this ends as the highest in-range index,
                        // or -1 if none is in range.
                        last = p.index;
                    }
                }
                // Taking the first point in range gives the one a walk down the whole list takes.
                EXPECT_EQ(grid.LastNear(at, miles, [&](int32_t i) { return Miles(at, points[static_cast<size_t>(i)].at) < miles; }),
                          last);
            }
        }
    }
}

TEST(UnitGrid, APointAHairInsideTheRangeIsOffered)
{
    const Points points = Spread(2000, 11);
    UnitGrid grid;
    ASSERT_TRUE(grid.Build(points));
    for (const modGIS::PolarCoordinate& at : Askers(points, 12)) {
        for (const UnitGrid::Point& p : points) {
            const double d = Miles(at, p.at);
            // Only points within 0.5, and every fifth index, are tried, to keep the pairs few.
            if (d > 0.5 || p.index % 5 != 0) {
                continue;
            }
            // Exactly at its range the point fails a strict test and may be left out; a hair
            // inside it, never.
            const double justOver = std::nextafter(d, std::numeric_limits<double>::infinity());
            bool seen = false;
            // Once set, seen stays true, because the callback never takes a point and the walk
            // goes on.
            grid.LastNear(at, justOver, [&](int32_t i) { seen = seen || i == p.index; return false; });
            ASSERT_TRUE(seen) << p.index << " at " << d;
            seen = false;
            // Returning true takes the point and ends the walk, so seen is left true only if the
            // last offer, the taken one, was p.
            grid.AnyNear(at, justOver, UnitGrid::Side::Anywhere, [&](int32_t i) { return seen = i == p.index; });
            ASSERT_TRUE(seen) << p.index << " at " << d;
        }
    }
}

TEST(UnitGrid, KeepsToOneSideWhenAsked)
{
    for (const Points& points : Layouts()) {
        UnitGrid grid;
        ASSERT_TRUE(grid.Build(points));
        for (const modGIS::PolarCoordinate& at : Askers(points, 21)) {
            for (const UnitGrid::Side side : {UnitGrid::Side::East, UnitGrid::Side::West, UnitGrid::Side::Anywhere}) {
                std::set<int32_t> offered;
                grid.AnyNear(at, 0.4, side, [&](int32_t i) { offered.insert(i); return false; });
                for (const UnitGrid::Point& p : points) {
                    // A point on the asker's own longitude is neither east nor west, so only
                    // Anywhere may offer it.
                    const bool east = p.at.Longitude > at.Longitude;
                    const bool west = p.at.Longitude < at.Longitude;
                    const bool onSide = side == UnitGrid::Side::Anywhere ||
                                        (side == UnitGrid::Side::East ? east : west);
                    if (onSide && Miles(at, p.at) < 0.4) {
                        ASSERT_TRUE(offered.count(p.index)) << p.index;
                    }
                    // The side is kept exactly: an off-side point is never offered, whatever its
                    // distance.
                    if (!onSide) {
                        ASSERT_FALSE(offered.count(p.index)) << p.index;
                    }
                }
                // A point taken ends the walk.
                int calls = 0;
                // The first call returns true, so at most one point is offered, and taken says
                // whether any point was on offer.
                const bool taken = grid.AnyNear(at, 0.4, side, [&](int32_t) { return ++calls > 0; });
                EXPECT_EQ(taken, !offered.empty());
                EXPECT_LE(calls, 1);
            }
        }
    }
}

TEST(UnitGrid, RingsLeadToTheNearestPoint)
{
    for (const Points& points : Layouts()) {
        UnitGrid grid;
        ASSERT_TRUE(grid.Build(points));
        for (const modGIS::PolarCoordinate& at : Askers(points, 31)) {
            // The nearest, the later of equals.
            double nearest = std::numeric_limits<double>::infinity();
            int32_t expected = -1;
            for (const UnitGrid::Point& p : points) {
                const double d = Miles(at, p.at);
                // With <= and indices ascending, a later point at the same distance replaces an
                // earlier one. Duplicates in the lines layout make this case real.
                if (d <= nearest) {
                    nearest = d;
                    expected = p.index;
                }
            }
            double best = std::numeric_limits<double>::infinity();
            int32_t found = -1;
            std::vector<int32_t> ring;
            int32_t rings = 0;
            for (int32_t k = 0;; ++k) {
                ring.clear();
                // The test reads the returned value as a distance no point in a later ring comes
                // under, and infinity as no rings left.
                const double beyond = grid.Ring(at, k, ring);
                ++rings;
                for (const int32_t i : ring) {
                    const double d = Miles(at, points[static_cast<size_t>(i)].at);
                    // Ties go to the higher index, matching the expected point.
                    if (d < best || (d == best && i > found)) {
                        best = d;
                        found = i;
                    }
                }
                // The walk goes on while beyond equals best, so an equal point in a later ring can
                // still win by index.
                if (beyond > best || std::isinf(beyond)) {
                    break;
                }
            }
            EXPECT_EQ(found, expected);
            EXPECT_EQ(best, nearest);
            // Even the far asker must reach its nearest point in fewer than 3000 rings.
            EXPECT_LT(rings, 3000);
        }
    }
}

TEST(UnitGrid, RefusesPointsThatDoNotSuitAGrid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN latitude, an infinite longitude, a latitude of 80.5 and two points 6 degrees of
    // latitude apart are each refused.
    const Points refused[] = {
        {{0, kMiddle}, {1, {nan, kMiddle.Longitude}}},
        {{0, kMiddle}, {1, {kMiddle.Latitude, std::numeric_limits<double>::infinity()}}},
        {{0, {80.5, 10}}},
        {{0, kMiddle}, {1, {kMiddle.Latitude + 6, kMiddle.Longitude}}},
    };
    for (const Points& points : refused) {
        UnitGrid grid;
        EXPECT_FALSE(grid.Build(points));
        // A refused build leaves the grid unbuilt and empty rather than half filled.
        EXPECT_FALSE(grid.Built());
        EXPECT_EQ(grid.Count(), 0);
    }
    UnitGrid empty;
    // An empty list builds. LastNear then returns -1 even with a callback that takes anything, and
    // ring 0 is empty with an infinite bound, so a ring walk stops at once.
    EXPECT_TRUE(empty.Build({}));
    EXPECT_EQ(empty.LastNear(kMiddle, 100, [](int32_t) { return true; }), -1);
    std::vector<int32_t> ring;
    EXPECT_TRUE(std::isinf(empty.Ring(kMiddle, 0, ring)));
    EXPECT_TRUE(ring.empty());
}

} // namespace unitgrid
