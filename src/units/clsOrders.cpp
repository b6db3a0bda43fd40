/*
 * Builds an order either from a database row, read column by column, or from a Values struct, and
 * either way ends with exactly four move points, unused ones marked by latitude and longitude -1.
 * Move hands out one point with a bounds check. NumberOfMoves walks back from the end to find the
 * last point in use, so callers loop from 0 to that index.
 */
#include "units/clsOrders.h"

#include "platform/Database.h"
#include "platform/Yield.h"

#include <stdexcept>

namespace {

// The marker for an unused point; NumberOfMoves compares only the latitude against it.
constexpr double kUnused = -1;

} // namespace

clsOrders::clsOrders(const RecordSet& row)
{
    // A column the row lacks throws MissingColumnError: an order read in part would march
    // without its heading, range or rules of engagement.
    m_strDate = row.Field("Date").StringValue();
    m_strEchelon = row.Field("Echelon").StringValue();
    m_strCommanderName = row.Field("CommanderName").StringValue();
    m_nID = row.Field("ID").IntegerValue();
    // Reads Move1 to Move4 in turn, so a row always yields exactly kMovePoints points and needs no
    // padding.
    for (int i = 1; i <= kMovePoints; ++i) {
        const std::string prefix = "Move" + std::to_string(i);
        modGIS::PolarCoordinate point;
        point.Latitude = row.Field(prefix + "Latitude").DoubleValue();
        point.Longitude = row.Field(prefix + "Longitude").DoubleValue();
        m_pcs.push_back(point);
    }
    m_nHeading = row.Field("Heading").IntegerValue();
    m_dblRange = row.Field("Range").DoubleValue();
    m_nEngage = row.Field("Engage").IntegerValue();
    m_nRetreat = row.Field("Retreat").IntegerValue();
}

clsOrders::clsOrders(const Values& values)
    : m_strDate(values.Date),
      m_strEchelon(values.Echelon),
      m_strCommanderName(values.CommanderName),
      m_nID(values.ID),
      m_pcs(values.Moves),
      m_nHeading(values.Heading),
      m_dblRange(values.Range),
      m_nEngage(values.Engage),
      m_nRetreat(values.Retreat)
{
    // Points past the fourth are dropped and missing ones are padded: two given moves become two
    // real points followed by two -1 points.
    if (m_pcs.size() > static_cast<size_t>(kMovePoints)) {
        m_pcs.resize(kMovePoints);
    }
    FillUnusedMoves();
}

// Whatever was not read is an unused point, so nothing later reads past the fourth.
void clsOrders::FillUnusedMoves()
{
    while (m_pcs.size() < static_cast<size_t>(kMovePoints)) {
        m_pcs.push_back(modGIS::PolarCoordinate{kUnused, kUnused});
    }
}

modGIS::PolarCoordinate clsOrders::Move(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_pcs.size())) {
        throw std::out_of_range("Order move point " + std::to_string(index) + " out of range");
    }
    return m_pcs[static_cast<size_t>(index)];
}

int32_t clsOrders::NumberOfMoves() const
{
    // Stops at the first used latitude from the back: with points 0 and 1 in use and 2 and 3
    // unused it returns 1.
    for (int32_t i = static_cast<int32_t>(m_pcs.size()) - 1; i >= 0; --i) {
        if (m_pcs[static_cast<size_t>(i)].Latitude != kUnused) {
            return i;
        }
        YieldToScheduler();
    }
    return -1;
}
