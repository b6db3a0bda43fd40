#include "engine/UnitGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Points spread wider than this get no grid (the distance bounds need points within ten degrees).
constexpr double kWidestSpread = 5;
constexpr double kFarthestLatitude = 80;
// A cell's side is this part of the side of a point's share of the grid's area, but no smaller
// than a tenth of a mile (a few cells across a weapon's reach); and there are never many more
// cells than points. (Measured on the battle and on thousands of units spread over the field.)
constexpr double kCellShare = 0.5;
constexpr double kSmallestCellMiles = 0.1;
constexpr double kMilesPerDegree = 69; // only sizes the cells
// A point is filed in a cell from its coordinates by a division that may round it across the
// cell's edge by a few units in the last place; the cell's nominal band is widened by this many
// degrees (about a millimetre) to cover it many times over.
constexpr double kEdgeAllowance = 1e-8;

} // namespace

void UnitGrid::Clear()
{
    m_built = false;
    m_rows = 0;
    m_columns = 0;
    m_entries.clear();
    m_cellStart.clear();
}

bool UnitGrid::Build(const std::vector<Point>& points)
{
    Clear();
    if (points.empty()) {
        m_built = true;
        return true;
    }
    double south = points.front().at.Latitude;
    double north = south;
    double west = points.front().at.Longitude;
    double east = west;
    double leastCosine = 1;
    for (const Point& p : points) {
        if (!(std::abs(p.at.Latitude) <= kFarthestLatitude) || !std::isfinite(p.at.Longitude)) {
            return false;
        }
        south = std::min(south, p.at.Latitude);
        north = std::max(north, p.at.Latitude);
        west = std::min(west, p.at.Longitude);
        east = std::max(east, p.at.Longitude);
        leastCosine = std::min(leastCosine, modGIS::CosineOfLatitudeLowerBound(p.at.Latitude));
    }
    if (!(north - south <= kWidestSpread && east - west <= kWidestSpread)) {
        return false;
    }

    // Cells roughly square on the ground.
    const double count = static_cast<double>(points.size());
    const double squash = std::max(leastCosine, 0.1);
    const double areaMiles = (north - south) * kMilesPerDegree * (east - west) * kMilesPerDegree * squash;
    const double side = std::max(kSmallestCellMiles, kCellShare * std::sqrt(areaMiles / count));
    m_cellLatitude = side / kMilesPerDegree;
    m_cellLongitude = side / (kMilesPerDegree * squash);
    const double mostCells = 4 * count + 64;
    for (;;) {
        const double rows = std::floor((north - south) / m_cellLatitude) + 1;
        const double columns = std::floor((east - west) / m_cellLongitude) + 1;
        if (rows * columns <= mostCells) {
            m_rows = static_cast<int32_t>(rows);
            m_columns = static_cast<int32_t>(columns);
            break;
        }
        m_cellLatitude *= 1.5;
        m_cellLongitude *= 1.5;
    }
    m_south = south;
    m_west = west;
    m_leastCosine = leastCosine;

    // A counting sort by cell keeps the points of a cell in ascending index.
    const size_t cells = static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns);
    m_cellOf.resize(points.size());
    m_cellStart.assign(cells + 1, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        m_cellOf[i] = RowOf(points[i].at.Latitude) * m_columns + ColumnOf(points[i].at.Longitude);
        ++m_cellStart[static_cast<size_t>(m_cellOf[i]) + 1];
    }
    for (size_t c = 0; c < cells; ++c) {
        m_cellStart[c + 1] += m_cellStart[c];
    }
    m_entries.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // The cell's start moves on as its entries are placed...
        const Point& p = points[i];
        m_entries[static_cast<size_t>(m_cellStart[static_cast<size_t>(m_cellOf[i])]++)] =
            Entry{p.index, p.at.Latitude, p.at.Longitude, modGIS::CosineOfLatitudeLowerBound(p.at.Latitude)};
    }
    // ... and so ends where the next cell begins: back by one cell.
    for (size_t c = cells; c > 0; --c) {
        m_cellStart[c] = m_cellStart[c - 1];
    }
    m_cellStart[0] = 0;
    m_built = true;
    return true;
}

inline int32_t UnitGrid::RowOf(double latitude) const
{
    const double t = (latitude - m_south) / m_cellLatitude;
    if (!(t > 0)) {
        return 0; // south of the grid, or not a number
    }
    return t >= m_rows ? m_rows - 1 : static_cast<int32_t>(t); // truncation: the floor here
}

inline int32_t UnitGrid::ColumnOf(double longitude) const
{
    const double t = (longitude - m_west) / m_cellLongitude;
    if (!(t > 0)) {
        return 0;
    }
    return t >= m_columns ? m_columns - 1 : static_cast<int32_t>(t);
}

namespace {

double GapToBand(double value, double low, double high)
{
    double gap = 0;
    if (value < low) {
        gap = low - value;
    } else if (value > high) {
        gap = value - high;
    }
    return std::max(gap - kEdgeAllowance, 0.0);
}

} // namespace

inline double UnitGrid::LatitudeGap(double latitude, int32_t row) const
{
    return GapToBand(latitude, m_south + row * m_cellLatitude, m_south + (row + 1) * m_cellLatitude);
}

inline double UnitGrid::LongitudeGap(double longitude, int32_t column) const
{
    return GapToBand(longitude, m_west + column * m_cellLongitude,
                     m_west + (column + 1) * m_cellLongitude);
}

void UnitGrid::AllInCell(int32_t row, int32_t column, std::vector<int32_t>& out) const
{
    const size_t cell = static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
    for (int32_t e = m_cellStart[cell]; e < m_cellStart[cell + 1]; ++e) {
        out.push_back(m_entries[static_cast<size_t>(e)].index);
    }
}

void UnitGrid::CellsNear(const modGIS::PolarCoordinate& at, const modGIS::DistanceLimit& limit,
                         Side side, std::vector<Span>& rows, bool cellByCell) const
{
    if (m_rows == 0) {
        return;
    }
    int32_t lowRow = 0;
    int32_t highRow = m_rows - 1;
    int32_t lowColumn = 0;
    int32_t highColumn = m_columns - 1;
    // The rows and columns within reach of the point. A point of the grid outside them differs
    // from it by more than the reach, and rows and columns are filed by the same monotone
    // division. The reaches hold within ten degrees: the point must lie near the grid.
    const bool nearGrid = at.Latitude >= m_south - kWidestSpread &&
                          at.Latitude <= m_south + 2 * kWidestSpread &&
                          at.Longitude >= m_west - kWidestSpread &&
                          at.Longitude <= m_west + 2 * kWidestSpread;
    if (nearGrid) {
        const double latitudeReach = limit.LatitudeReach() + kEdgeAllowance;
        if (latitudeReach <= kWidestSpread) {
            lowRow = RowOf(at.Latitude - latitudeReach);
            highRow = RowOf(at.Latitude + latitudeReach);
        }
        const double longitudeReach = limit.LongitudeReach(m_leastCosine) + kEdgeAllowance;
        if (longitudeReach <= kWidestSpread) {
            lowColumn = ColumnOf(at.Longitude - longitudeReach);
            highColumn = ColumnOf(at.Longitude + longitudeReach);
        }
    }
    // The columns west of the point's own hold nothing east of the point, and those east of it
    // nothing west of it, unless the point lies on the edge of its column.
    const int32_t homeColumn = ColumnOf(at.Longitude);
    if (side == Side::East && at.Longitude >= m_west + homeColumn * m_cellLongitude + kEdgeAllowance) {
        lowColumn = std::max(lowColumn, homeColumn);
    } else if (side == Side::West &&
               at.Longitude <= m_west + (homeColumn + 1) * m_cellLongitude - kEdgeAllowance) {
        highColumn = std::min(highColumn, homeColumn);
    }
    if (lowColumn > highColumn) {
        return;
    }
    // The cells of a row lie one after another in the entries. The point's own row first and
    // outwards from it, for the callers that stop at the first point they take.
    const auto addRow = [&](int32_t row) {
        const size_t first = static_cast<size_t>(row) * static_cast<size_t>(m_columns);
        const size_t low = first + static_cast<size_t>(lowColumn);
        const size_t high = first + static_cast<size_t>(highColumn) + 1;
        if (!cellByCell) {
            if (m_cellStart[low] < m_cellStart[high]) {
                rows.push_back(Span{m_cellStart[low], m_cellStart[high]});
            }
            return;
        }
        for (size_t cell = low; cell < high; ++cell) {
            if (m_cellStart[cell] < m_cellStart[cell + 1]) {
                rows.push_back(Span{m_cellStart[cell], m_cellStart[cell + 1]});
            }
        }
    };
    const int32_t homeRow = std::clamp(RowOf(at.Latitude), lowRow, highRow);
    for (int32_t row = homeRow; row <= highRow; ++row) {
        addRow(row);
    }
    for (int32_t row = homeRow - 1; row >= lowRow; --row) {
        addRow(row);
    }
}

double UnitGrid::Ring(const modGIS::PolarCoordinate& at, int32_t ring, std::vector<int32_t>& out) const
{
    constexpr double kNone = std::numeric_limits<double>::infinity();
    if (m_rows == 0 || ring < 0) {
        return kNone;
    }
    const int32_t homeRow = RowOf(at.Latitude);
    const int32_t homeColumn = ColumnOf(at.Longitude);
    const int32_t firstRow = std::max(homeRow - ring, 0);
    const int32_t lastRow = std::min(homeRow + ring, m_rows - 1);
    const int32_t firstColumn = std::max(homeColumn - ring, 0);
    const int32_t lastColumn = std::min(homeColumn + ring, m_columns - 1);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        const bool edgeRow = row == homeRow - ring || row == homeRow + ring;
        if (edgeRow) {
            for (int32_t column = firstColumn; column <= lastColumn; ++column) {
                AllInCell(row, column, out);
            }
        } else {
            if (homeColumn - ring >= 0) {
                AllInCell(row, homeColumn - ring, out);
            }
            if (homeColumn + ring < m_columns) {
                AllInCell(row, homeColumn + ring, out);
            }
        }
    }

    // A cell of a later ring lies at least ring + 1 rows or ring + 1 columns away.
    const double cosine = modGIS::CosineOfLatitudeLowerBound(at.Latitude);
    double beyond = kNone;
    if (homeRow + ring + 1 < m_rows) {
        beyond = std::min(beyond, modGIS::DistanceLowerBoundFromParts(
                                      LatitudeGap(at.Latitude, homeRow + ring + 1), 0, cosine, m_leastCosine));
    }
    if (homeRow - ring - 1 >= 0) {
        beyond = std::min(beyond, modGIS::DistanceLowerBoundFromParts(
                                      LatitudeGap(at.Latitude, homeRow - ring - 1), 0, cosine, m_leastCosine));
    }
    if (homeColumn + ring + 1 < m_columns) {
        beyond = std::min(beyond, modGIS::DistanceLowerBoundFromParts(
                                      0, LongitudeGap(at.Longitude, homeColumn + ring + 1), cosine, m_leastCosine));
    }
    if (homeColumn - ring - 1 >= 0) {
        beyond = std::min(beyond, modGIS::DistanceLowerBoundFromParts(
                                      0, LongitudeGap(at.Longitude, homeColumn - ring - 1), cosine, m_leastCosine));
    }
    return beyond;
}
