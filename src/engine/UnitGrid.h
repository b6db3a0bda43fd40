#pragma once
// Where the units stand, filed in a grid of latitude and longitude cells, so that a question about
// a unit's neighbours looks at the cells near it instead of at every unit on the field. A grid
// holds the points it was built from, each with its index (the unit's place in the roster), and
// answers for those points only: it goes stale as soon as one of them moves.
//
// Every answer is conservative: a point left out is certainly not closer than asked, by the
// trig-free lower bound of the great-circle distance (modGIS::DistanceLimit); the caller measures
// the points handed to it exactly. Not thread-safe; the battle mutex guards it with the
// battlefield, and the walks that offer points to the caller's test, which reads the units, need
// it held.

#include "foundation/BattleMutex.h"
#include "foundation/modGIS.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class clsUnitObject;

class UnitGrid {
public:
    struct Point {
        int32_t index;
        modGIS::PolarCoordinate at;
    };

    // Files the points, given in ascending index. False, with nothing filed, when they do not
    // suit a grid: a point that is not a number or lies beyond 80 degrees of latitude, or points
    // more than 5 degrees apart. With no points the grid is built and empty.
    bool Build(const std::vector<Point>& points);
    bool Built() const { return m_built; }
    void Clear();
    // The number of points filed.
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }

    // The points that may lie closer than miles to the given one (every point that does is among
    // them), offered to accept from the highest index down until it returns true: the index it
    // accepted, or -1.
    template <typename Accept>
    int32_t LastNear(const modGIS::PolarCoordinate& at, double miles, Accept&& accept) const
        REQUIRES(BattleData);
    // Which side of the given point the points offered must lie: anywhere, or strictly east
    // (a greater longitude) or strictly west of it.
    enum class Side { Anywhere, East, West };
    // The same points, those on the given side only, offered nearest cells first but in no strict
    // order; true when accept took one.
    template <typename Accept>
    bool AnyNear(const modGIS::PolarCoordinate& at, double miles, Side side, Accept&& accept) const
        REQUIRES(BattleData);

    // The cells in rings around the cell of the given point, the ring'th ring (0 is the point's
    // own cell, 1 the eight around it, ...): appends the indices of their points to out, in no
    // particular order, and returns a lower bound in miles of the distance of every point in the
    // rings beyond; infinity when none remain.
    double Ring(const modGIS::PolarCoordinate& at, int32_t ring, std::vector<int32_t>& out) const;

private:
    struct Entry {
        int32_t index;
        double latitude;
        double longitude;
        double cosine; // a lower bound of the cosine of the latitude
    };
    // Entries one after another: m_entries[begin] up to m_entries[end].
    struct Span {
        int32_t begin;
        int32_t end;
    };
    // The grid's buffers for one query at a time; a query asked while another runs (from its
    // accept) gets buffers of its own.
    struct Buffers {
        std::vector<Span> spans;
    };
    class Scratch {
    public:
        explicit Scratch(const UnitGrid& grid) : m_grid(grid), m_shared(!grid.m_buffersInUse)
        {
            if (m_shared) {
                m_grid.m_buffersInUse = true;
                m_grid.m_buffers.spans.clear();
            }
        }
        ~Scratch()
        {
            if (m_shared) {
                m_grid.m_buffersInUse = false;
            }
        }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        Buffers& operator*() { return m_shared ? m_grid.m_buffers : m_own; }

    private:
        const UnitGrid& m_grid;
        const bool m_shared;
        Buffers m_own;
    };

    // (Defined in UnitGrid.cpp, where alone they are used.)
    inline int32_t RowOf(double latitude) const;
    inline int32_t ColumnOf(double longitude) const;
    // The point's distance in degrees from the band of the row or column, less the allowance for
    // rounding where the points were filed; never negative.
    inline double LatitudeGap(double latitude, int32_t row) const;
    inline double LongitudeGap(double longitude, int32_t column) const;
    // The cells that may hold a point closer than the limit on the given side, as spans of entries
    // (empty ones left out), a span for the cells of a row, nearest rows first; or a span for
    // each cell when cellByCell is set.
    void CellsNear(const modGIS::PolarCoordinate& at, const modGIS::DistanceLimit& limit,
                   Side side, std::vector<Span>& rows, bool cellByCell = false) const;
    void AllInCell(int32_t row, int32_t column, std::vector<int32_t>& out) const;
    // The distance bound leaves the entry possibly closer to the point than the limit.
    static bool MayBeNear(const Entry& entry, const modGIS::PolarCoordinate& at,
                          const modGIS::DistanceLimit& limit)
    {
        return !limit.CertainlyBeyond(entry.latitude - at.Latitude, entry.longitude - at.Longitude,
                                      entry.cosine);
    }

    bool m_built = false;
    double m_south = 0; // the grid's lower left corner
    double m_west = 0;
    double m_cellLatitude = 1; // a cell's size in degrees
    double m_cellLongitude = 1;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    // The least cosine bound over the grid's latitudes.
    double m_leastCosine = 0;
    // The points cell by cell (row by row from the south, west to east in a row), in ascending
    // index within a cell; the points of cell c are m_entries[m_cellStart[c]] up to
    // m_entries[m_cellStart[c + 1]].
    std::vector<Entry> m_entries;
    std::vector<int32_t> m_cellStart;
    std::vector<int32_t> m_cellOf; // used while building
    mutable Buffers m_buffers;
    mutable bool m_buffersInUse = false;
};

template <typename Accept>
int32_t UnitGrid::LastNear(const modGIS::PolarCoordinate& at, double miles, Accept&& accept) const
{
    Scratch scratch(*this);
    std::vector<Span>& cells = (*scratch).spans;
    const modGIS::DistanceLimit limit(at.Latitude, miles);
    CellsNear(at, limit, Side::Anywhere, cells, true);
    // Each cell's entries ascend by index: the cells in a heap by their last entry not yet
    // offered give the entries highest first, and the walk often stops at one of the first, so
    // the bound is worked out only for the entries it reaches.
    const auto lower = [this](const Span& a, const Span& b) {
        return m_entries[static_cast<size_t>(a.end - 1)].index <
               m_entries[static_cast<size_t>(b.end - 1)].index;
    };
    std::make_heap(cells.begin(), cells.end(), lower);
    while (!cells.empty()) {
        std::pop_heap(cells.begin(), cells.end(), lower);
        Span& cell = cells.back();
        const Entry& entry = m_entries[static_cast<size_t>(--cell.end)];
        if (cell.end == cell.begin) {
            cells.pop_back();
        } else {
            std::push_heap(cells.begin(), cells.end(), lower);
        }
        if (MayBeNear(entry, at, limit) && accept(entry.index)) {
            return entry.index;
        }
    }
    return -1;
}

template <typename Accept>
bool UnitGrid::AnyNear(const modGIS::PolarCoordinate& at, double miles, Side side,
                       Accept&& accept) const
{
    Scratch scratch(*this);
    const modGIS::DistanceLimit limit(at.Latitude, miles);
    CellsNear(at, limit, side, (*scratch).spans);
    for (const Span& cell : (*scratch).spans) {
        for (int32_t e = cell.begin; e < cell.end; ++e) {
            const Entry& entry = m_entries[static_cast<size_t>(e)];
            const bool onSide = side == Side::Anywhere ||
                                (side == Side::East ? entry.longitude > at.Longitude
                                                    : entry.longitude < at.Longitude);
            if (onSide && MayBeNear(entry, at, limit) && accept(entry.index)) {
                return true;
            }
        }
    }
    return false;
}

// What the queries keep of the roster while no unit moves (BattleQueries::FixedPositions).
struct FixedRoster {
    // The roster, and every unit's position and side, as they were fixed; the grids below were
    // built from them when built is set.
    std::vector<const clsUnitObject*> units;
    std::vector<modGIS::PolarCoordinate> positions;
    std::vector<int32_t> sideOf;
    bool built = false;
    // A grid of each side's units (a unit is a friend of the units with its GeoEntityID), when
    // the positions suit grids.
    struct SideGrid {
        int32_t side = 0;
        std::vector<UnitGrid::Point> points;
        UnitGrid grid;
    };
    std::vector<SideGrid> sides;
    int32_t sideCount = 0; // the sides in use; those beyond are kept for their buffers
    bool gridded = false;
    double longestWeaponRange = 0; // of any unit in the roster
};
