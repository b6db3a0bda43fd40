// The dates held in memory for the arrival and order checks: they must never say "nothing due"
// for a window that the database's own selection would find rows in.

#include "battleflow/TimelineDates.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::TempDatabase;

// Dates of every kind a Date column can hold: texts of the usual form, a text without leading
// zeros, a longer and a shorter text, one that is not ASCII, a number, a blob and NULL.
const char* const kOddDates = R"SQL(
CREATE TABLE Appearance (ID integer, Date text);
INSERT INTO Appearance VALUES (1, '1863-07-01 09:00:00');
INSERT INTO Appearance VALUES (2, '1863-07-01 09:00:00');
INSERT INTO Appearance VALUES (3, '1863-07-01 12:00:00');
INSERT INTO Appearance VALUES (4, '1863-7-2 09:00:00');
INSERT INTO Appearance VALUES (5, '1863-07-01 12:00:00.5');
INSERT INTO Appearance VALUES (6, '1863-07-02');
INSERT INTO Appearance VALUES (7, '1863-07-02 08:00:00 é');
INSERT INTO Appearance VALUES (8, 18630703);
INSERT INTO Appearance VALUES (9, x'31383633');
INSERT INTO Appearance VALUES (10, NULL);
)SQL";

int64_t RowsBetween(Database& database, const std::string& from, const std::string& to)
{
    const auto rows = database.SQLSelect(
        "SELECT count(*) FROM Appearance WHERE Date > ?1 AND Date <= ?2", {from, to});
    return rows ? rows->IdxField(0).Int64Value() : -1;
}

TEST(TimelineDates, AnswersAsTheDatabaseSelects)
{
    TempDatabase temp(TempDatabase::SavedGamesLayout::Current, kOddDates);
    ASSERT_TRUE(temp.Valid()) << temp.Failure();
    const std::shared_ptr<Database> database = temp.Open();
    ASSERT_TRUE(database);
    TimelineDates dates("Appearance");

    const char* const bounds[] = {
        "", "0", "1863", "1863-07-01 08:00:00", "1863-07-01 09:00:00", "1863-07-01 09:00:01",
        "1863-07-01 12:00:00", "1863-07-01 12:00:00.5", "1863-07-01 20:00:00", "1863-07-02",
        "1863-07-02 07:50:00", "1863-07-02 08:00:00", "1863-07-02 08:00:00 é", "1863-7-1",
        "1863-7-2 09:00:00", "1863-7-3", "18630703", "9999"};
    for (const char* from : bounds) {
        for (const char* to : bounds) {
            const int64_t rows = RowsBetween(*database, from, to);
            ASSERT_GE(rows, 0) << database->ErrorMessage();
            EXPECT_EQ(dates.MayHoldRows(database, from, to), rows > 0)
                << "after '" << from << "' up to '" << to << "'";
        }
    }
}

TEST(TimelineDates, ReadsTheDatesOfEachDatabaseItIsGiven)
{
    TempDatabase first(TempDatabase::SavedGamesLayout::Current,
                       "CREATE TABLE Orders (Date text);"
                       "INSERT INTO Orders VALUES ('1863-07-01 09:00:00');");
    TempDatabase second(TempDatabase::SavedGamesLayout::Current,
                        "CREATE TABLE Orders (Date text);"
                        "INSERT INTO Orders VALUES ('1863-07-01 10:00:00');");
    TempDatabase without(TempDatabase::SavedGamesLayout::Current);
    ASSERT_TRUE(first.Valid() && second.Valid() && without.Valid());
    TimelineDates dates("Orders");
    const std::string from = "1863-07-01 09:30:00";
    const std::string to = "1863-07-01 10:30:00";

    EXPECT_FALSE(dates.MayHoldRows(first.Open(), from, to));
    EXPECT_TRUE(dates.MayHoldRows(second.Open(), from, to));
    // Without the table the dates are unknown: the caller's own query has the last word.
    EXPECT_TRUE(dates.MayHoldRows(without.Open(), from, to));
    EXPECT_TRUE(dates.MayHoldRows(nullptr, from, to));
}

} // namespace
