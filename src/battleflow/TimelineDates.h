#pragma once
// The dates of one scenario table's rows (arrivals or scheduled orders), read once from the game
// database: a check whose window holds none of them need not ask the database at all, which is
// what almost every tick of the clock finds. The scenario tables are never written while a
// battle runs; the dates are read again only when the battle reads another database.

#include <memory>
#include <string>
#include <vector>

class Database;

class TimelineDates {
public:
    // The table whose Date column is read; a name of our own, never outside text.
    explicit TimelineDates(std::string table);

    // False only when the table certainly holds no row dated after `from` and up to `to`, the
    // texts compared as the rows' selection compares them (byte by byte, a row without a text
    // date never chosen). Without the table or its Date column it answers true, and the
    // caller's own query decides; rows that cannot be read throw ReadError.
    bool MayHoldRows(const std::shared_ptr<Database>& database, const std::string& from,
                     const std::string& to);

private:
    void Read(Database& database);

    std::string m_table;
    std::weak_ptr<Database> m_source; // the database the dates were read from
    bool m_known = false;             // m_dates holds every date of m_source's table
    std::vector<std::string> m_dates; // distinct, in ascending order
};
