#include "battleflow/TimelineDates.h"

#include "platform/Database.h"

#include <algorithm>
#include <utility>

TimelineDates::TimelineDates(std::string table) : m_table(std::move(table)) {}

bool TimelineDates::MayHoldRows(const std::shared_ptr<Database>& database, const std::string& from,
                                const std::string& to)
{
    if (!database) {
        return true;
    }
    if (m_source.lock() != database) {
        m_source = database;
        Read(*database);
    }
    if (!m_known) {
        return true;
    }
    // std::string orders texts byte by byte, then the shorter first: SQL's own text order.
    const auto next = std::upper_bound(m_dates.begin(), m_dates.end(), from);
    return next != m_dates.end() && *next <= to;
}

void TimelineDates::Read(Database& database)
{
    m_known = false;
    m_dates.clear();
    // Only text dates can fall in a window whose ends are texts: a number sorts before every
    // text and a blob after, and NULL matches nothing.
    const std::unique_ptr<RecordSet> rows = database.SQLSelect(
        "SELECT DISTINCT Date FROM " + QuoteIdentifier(m_table) + " WHERE typeof(Date) = 'text'");
    if (!rows) {
        return; // no such table or column: the caller's query finds that out for itself
    }
    // A step that fails throws ReadError: the dates are then not known.
    while (!rows->AtEnd()) {
        m_dates.push_back(rows->IdxField(0).StringValue());
        rows->MoveNext();
    }
    std::sort(m_dates.begin(), m_dates.end());
    m_known = true;
}
