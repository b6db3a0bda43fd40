// Dates of the battle's calendar: fields carried into the next unit, texts, arithmetic.
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct Fields {
    int year, month, day, hour, minute, second;
};

// Compares the six fields one accessor at a time, so a failure names the exact field; milliseconds
// are not compared here, so callers check Millisecond() themselves where it matters.
void ExpectFields(const DateTime& d, const Fields& f)
{
    EXPECT_EQ(d.Year(), f.year);
    EXPECT_EQ(d.Month(), f.month);
    EXPECT_EQ(d.Day(), f.day);
    EXPECT_EQ(d.Hour(), f.hour);
    EXPECT_EQ(d.Minute(), f.minute);
    EXPECT_EQ(d.Second(), f.second);
}

} // namespace

// FromFields accepts out-of-range and negative fields and carries them into the next larger unit.
// For example, hour 32 on 1 July becomes 08:00 on 2 July (32 − 24), and day 0 of July is 30 June.
// Minute −20 at 08:00 gives 07:40, and 86400 × 2 seconds adds exactly two days. A 29 February in a
// year without a leap day rolls over to 1 March.
TEST(DateTime, FieldsCarryIntoTheNextUnit)
{
    struct Case {
        Fields given, expected;
    } cases[] = {
        {{1863, 7, 1, 8, 0, 0}, {1863, 7, 1, 8, 0, 0}},
        {{1863, 7, 1, 32, 0, 0}, {1863, 7, 2, 8, 0, 0}},
        {{1863, 7, 32, 8, 0, 0}, {1863, 8, 1, 8, 0, 0}},
        {{1863, 13, 1, 0, 0, 0}, {1864, 1, 1, 0, 0, 0}},
        {{1863, 7, 1, 7, 50, 60}, {1863, 7, 1, 7, 51, 0}},
        {{1863, 7, 1, 8, 90, 0}, {1863, 7, 1, 9, 30, 0}},
        {{1863, 7, 0, 12, 0, 0}, {1863, 6, 30, 12, 0, 0}},
        {{1863, 7, 1, 8, -20, 0}, {1863, 7, 1, 7, 40, 0}},
        {{1863, 12, 31, 24, 0, 0}, {1864, 1, 1, 0, 0, 0}},
        {{1864, 2, 29, 0, 0, 0}, {1864, 2, 29, 0, 0, 0}},  // a leap year
        {{1863, 2, 29, 0, 0, 0}, {1863, 3, 1, 0, 0, 0}},
        {{1900, 2, 29, 0, 0, 0}, {1900, 3, 1, 0, 0, 0}},   // centuries are not leap years...
        {{2000, 2, 29, 0, 0, 0}, {2000, 2, 29, 0, 0, 0}},  // ...unless divisible by 400
        {{1863, 7, 1, 0, 0, 86400 * 2}, {1863, 7, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Fields& g = c.given;
        // SCOPED_TRACE attaches the given fields to every failure inside this iteration, because
        // ExpectFields' own messages do not say which case failed.
        SCOPED_TRACE(testing::Message() << g.year << "-" << g.month << "-" << g.day << " " << g.hour
                                        << ":" << g.minute << ":" << g.second);
        ExpectFields(DateTime::FromFields(g.year, g.month, g.day, g.hour, g.minute, g.second), c.expected);
    }
}

// The cases fix the numbering of DayOfWeek: Sunday is 1 (5 July 1863) and Saturday is 7 (4 July
// 1863). LongDate carries no time. ShortTime is zero-padded HH:MM and drops the seconds without
// rounding, so 20:59:59 reads "20:59".
TEST(DateTime, TextsAndDaysOfTheWeek)
{
    struct Case {
        Fields f;
        int dayOfWeek;
        const char* longDate;
        const char* shortTime;
    } cases[] = {
        {{1863, 7, 1, 8, 0, 0}, 4, "Wednesday, 1 July 1863", "08:00"},
        {{1863, 7, 3, 20, 59, 59}, 6, "Friday, 3 July 1863", "20:59"},
        {{1863, 7, 4, 0, 5, 0}, 7, "Saturday, 4 July 1863", "00:05"},
        {{1863, 7, 5, 13, 0, 0}, 1, "Sunday, 5 July 1863", "13:00"},
        {{1970, 1, 1, 0, 0, 0}, 5, "Thursday, 1 January 1970", "00:00"},
        {{2024, 2, 29, 23, 59, 0}, 5, "Thursday, 29 February 2024", "23:59"},
    };
    for (const Case& c : cases) {
        const DateTime d = DateTime::FromFields(c.f.year, c.f.month, c.f.day, c.f.hour, c.f.minute, c.f.second);
        // The long date is streamed as the failure message so that a wrong weekday names its date.
        EXPECT_EQ(d.DayOfWeek(), c.dayOfWeek) << c.longDate;
        EXPECT_EQ(d.LongDate(), c.longDate);
        EXPECT_EQ(d.ShortTime(), c.shortTime);
    }
}

TEST(DateTime, ArithmeticAndComparison)
{
    const DateTime origin = DateTime::FromFields(1863, 7, 1, 8, 0, 0);
    // A tick at speed 1 adds 1.2 seconds; 36,000 of them reach nightfall exactly.
    DateTime clock = origin;
    // 36,000 × 1.2 s = 43,200 s = 12 hours, taking 08:00 to 20:00. Exact equality after that many
    // steps only holds if each AddSeconds lands on whole milliseconds (1200 ms each), so that no
    // floating-point error accumulates.
    for (int i = 0; i < 36000; ++i) {
        clock = clock.AddSeconds(1.2);
    }
    EXPECT_EQ(clock, DateTime::FromFields(1863, 7, 1, 20, 0, 0));
    EXPECT_EQ(clock.Millisecond(), 0);

    EXPECT_EQ(origin.AddSeconds(0.0004), origin);                   // rounds to whole ms
    // 0.6 ms rounds up to one millisecond while 0.4 ms rounds down to none, so AddSeconds rounds
    // to the nearest millisecond.
    EXPECT_EQ(origin.AddSeconds(0.0006).Milliseconds(), origin.Milliseconds() + 1);
    // 08:00:00.000 minus 1.5 s is 07:59:58.500, so Second() reads 58.
    EXPECT_EQ(origin.AddSeconds(-1.5).Second(), 58);
    // TotalSeconds counts whole seconds: 999 ms more stays in the same second, 1000 ms reaches the
    // next one, and −1 ms falls back to 07:59:59.
    EXPECT_EQ(origin.AddMilliseconds(999).TotalSeconds(), origin.TotalSeconds());
    EXPECT_EQ(origin.AddMilliseconds(1000).TotalSeconds(), origin.TotalSeconds() + 1);
    EXPECT_EQ(origin.AddMilliseconds(-1).TotalSeconds(), origin.TotalSeconds() - 1);
    EXPECT_EQ(origin.AddMilliseconds(-1).Second(), 59);

    EXPECT_LT(origin, origin.AddMilliseconds(1));
    EXPECT_GT(origin, origin.AddMilliseconds(-1));
    // Milliseconds() counts from 1970-01-01 00:00:00 (checked just below), and FromMilliseconds
    // turns that count back into the same date.
    EXPECT_EQ(DateTime::FromMilliseconds(origin.Milliseconds()), origin);
    EXPECT_EQ(DateTime::FromFields(1970, 1, 1, 0, 0, 0).Milliseconds(), 0);
}

// Every construction and every addition clamps to Earliest() or Latest() instead of wrapping. This
// holds even when int fields at their extremes would overflow if they were simply summed.
TEST(DateTime, NothingGoesBeyondTheCalendarsEnds)
{
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    const DateTime origin = DateTime::FromFields(1863, 7, 1, 8, 0, 0);
    // The latest instant is the last millisecond of the year 9999, so Millisecond() is 999 rather
    // than 0.
    ExpectFields(DateTime::Latest(), {9999, 12, 31, 23, 59, 59});
    EXPECT_EQ(DateTime::Latest().Millisecond(), 999);
    EXPECT_EQ(DateTime::Latest().LongDate(), "Friday, 31 December 9999");
    ExpectFields(DateTime::Earliest(), {1, 1, 1, 0, 0, 0});

    // For mixed signs, INT_MIN seconds is only about 68 years backwards, nowhere near enough to
    // pull year INT_MAX below 9999, so the result is Latest. A NaN count of seconds leaves the
    // date unchanged, while infinity and −1e300 clamp to the ends.
    const struct {
        const char* name;
        DateTime date;
        DateTime expected;
    } cases[] = {
        {"every field at its largest", DateTime::FromFields(kMost, kMost, kMost, kMost, kMost, kMost),
         DateTime::Latest()},
        {"every field at its least", DateTime::FromFields(kLeast, kLeast, kLeast, kLeast, kLeast, kLeast),
         DateTime::Earliest()},
        {"months back past the first year", DateTime::FromFields(2000, kLeast, 1, 0, 0, 0), DateTime::Earliest()},
        {"seconds against years", DateTime::FromFields(kMost, 1, 1, 0, 0, kLeast), DateTime::Latest()},
        {"one second past the last", DateTime::FromFields(9999, 12, 31, 23, 59, 60), DateTime::Latest()},
        {"one second before the first", DateTime::FromFields(1, 1, 1, 0, 0, -1), DateTime::Earliest()},
        {"the largest count", DateTime::FromMilliseconds(std::numeric_limits<int64_t>::max()), DateTime::Latest()},
        {"adding the largest count", origin.AddMilliseconds(std::numeric_limits<int64_t>::max()), DateTime::Latest()},
        {"taking the largest count", origin.AddMilliseconds(std::numeric_limits<int64_t>::min()), DateTime::Earliest()},
        {"adding to the last", DateTime::Latest().AddMilliseconds(1), DateTime::Latest()},
        {"endless seconds", origin.AddSeconds(std::numeric_limits<double>::infinity()), DateTime::Latest()},
        {"seconds beyond any count", origin.AddSeconds(-1e300), DateTime::Earliest()},
        {"seconds that are no number", origin.AddSeconds(std::nan("")), origin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date, c.expected) << c.name;
    }
}
