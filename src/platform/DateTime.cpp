/*
 * Converts between a signed count of milliseconds from 1 January 1970 and proleptic Gregorian
 * fields, using floor division so that times before 1970 split into the right day and time of day.
 * Every value passes through the private constructor, which clamps it to the calendar's ends.
 * Additions saturate rather than overflow, and FromFields first normalises months and then counts
 * days and seconds in milliseconds. Each field getter works the civil date out again from the day
 * number.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDay = 86400 * kMsPerSecond;

constexpr int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division truncates toward zero, so a negative quotient with a remainder is one too high:
    // -1 / 1000 gives 0 here, and the step down makes it -1.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// The result takes the sign of b: FloorMod(-1, 1000) is 999, so -1 ms reads as 23:59:59.999 on 31
// December 1969.
constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days from 1 January 1970 of a proleptic Gregorian date (month 1 to 12).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from 1 March, so the leap day falls last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March: April gives (153 * 1 + 2) / 5 = 31 days of March
    // before it.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 Gregorian years. For 1 January 1970 the terms come to 4
    // * 146097 + 135080 = 719468, so subtracting 719468 makes that day 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

Civil CivilFromDays(int64_t z)
{
    // This shifts day 0 to 1 March of year 0, the inverse of the subtraction in DaysFromCivil.
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The year of the era, corrected for the leap days already passed; doe stays within 0 to
    // 146096.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // The year of January and February is one later than the March-based year that yoe counts.
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};

// The calendar's ends: 1 January 1, 00:00:00.000, and 31 December 9999, 23:59:59.999.
constexpr int64_t kEarliest = DaysFromCivil(1, 1, 1) * kMsPerDay;
// The first millisecond of the year 10000, less one.
constexpr int64_t kLatest = DaysFromCivil(10000, 1, 1) * kMsPerDay - 1;

// a + b, or the end of the calendar on the side the sum went out of int64.
int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A positive b can only overflow upward. A sum that stays inside int64 but falls outside
        // the calendar is clamped later by the constructor.
        return b > 0 ? kLatest : kEarliest;
    }
    return sum;
}

} // namespace

// This clamping is the only place where the range invariant is enforced.
DateTime::DateTime(int64_t milliseconds)
    : m_milliseconds(milliseconds < kEarliest ? kEarliest
                                              : (milliseconds > kLatest ? kLatest : milliseconds))
{
}

DateTime DateTime::FromFields(int year, int month, int day, int hour, int minute, int second)
{
    // Months carry into years; everything from the day down is counted in milliseconds, which
    // carries days beyond the month's end into the following months. No field of 32 bits takes
    // the days or the seconds out of int64; only their sum in milliseconds can leave it.
    const int64_t months = static_cast<int64_t>(month) - 1;
    // FloorDiv and FloorMod normalise the month: month 13 gives months 12, so the year goes up by
    // one and the month is 1; month 0 gives -1, so the year goes down by one and the month is 12.
    const int64_t fullYear = year + FloorDiv(months, 12);
    const int64_t monthOfYear = FloorMod(months, 12) + 1;
    // Day 0 adds -1 day to the 1st and lands on the last day of the previous month.
    const int64_t days = DaysFromCivil(fullYear, monthOfYear, 1) + (static_cast<int64_t>(day) - 1);
    const int64_t seconds = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    int64_t dayMilliseconds = 0;
    // An overflowing day count is clamped here, on the side of its sign.
    if (__builtin_mul_overflow(days, kMsPerDay, &dayMilliseconds)) {
        return DateTime(days > 0 ? kLatest : kEarliest);
    }
    return DateTime(SaturatingAdd(dayMilliseconds, seconds * kMsPerSecond));
}

DateTime DateTime::FromMilliseconds(int64_t milliseconds) { return DateTime(milliseconds); }

DateTime DateTime::Earliest() { return DateTime(kEarliest); }

DateTime DateTime::Latest() { return DateTime(kLatest); }

int DateTime::Year() const
{
    // After clamping the year lies between 1 and 9999, so the narrowing cast keeps it.
    return static_cast<int>(CivilFromDays(FloorDiv(m_milliseconds, kMsPerDay)).year);
}

int DateTime::Month() const { return CivilFromDays(FloorDiv(m_milliseconds, kMsPerDay)).month; }

int DateTime::Day() const { return CivilFromDays(FloorDiv(m_milliseconds, kMsPerDay)).day; }

int DateTime::Hour() const
{
    return static_cast<int>(FloorMod(m_milliseconds, kMsPerDay) / (3600 * kMsPerSecond));
}

int DateTime::Minute() const
{
    return static_cast<int>(FloorMod(m_milliseconds, 3600 * kMsPerSecond) / (60 * kMsPerSecond));
}

int DateTime::Second() const
{
    return static_cast<int>(FloorMod(m_milliseconds, 60 * kMsPerSecond) / kMsPerSecond);
}

int DateTime::Millisecond() const { return static_cast<int>(FloorMod(m_milliseconds, kMsPerSecond)); }

// Day -1 (31 December 1969) gives FloorMod(3, 7) + 1 = 4, which is Wednesday.
int DateTime::DayOfWeek() const
{
    // 1 January 1970 was a Thursday (5).
    return static_cast<int>(FloorMod(FloorDiv(m_milliseconds, kMsPerDay) + 4, 7)) + 1;
}

// -1 ms gives -1, not 0.
int64_t DateTime::TotalSeconds() const { return FloorDiv(m_milliseconds, kMsPerSecond); }

DateTime DateTime::AddMilliseconds(int64_t milliseconds) const
{
    return DateTime(SaturatingAdd(m_milliseconds, milliseconds));
}

DateTime DateTime::AddSeconds(double seconds) const
{
    const double milliseconds = seconds * 1000.0;
    // A NaN amount leaves the date unchanged.
    if (std::isnan(milliseconds)) {
        return *this;
    }
    // Beyond the calendar's whole span either way: straight to its end.
    constexpr double kSpan = 4e14;
    if (milliseconds > kSpan) {
        return Latest();
    }
    if (milliseconds < -kSpan) {
        return Earliest();
    }
    // llround rounds halves away from zero: 0.0005 s gives 1 ms.
    return AddMilliseconds(std::llround(milliseconds));
}

std::string DateTime::LongDate() const
{
    const Civil c = CivilFromDays(FloorDiv(m_milliseconds, kMsPerDay));
    // The longest text, such as "Wednesday, 30 September 9999", fits easily in 64 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %lld", kDayNames[DayOfWeek() - 1], c.day,
                  kMonthNames[c.month - 1], static_cast<long long>(c.year));
    return text;
}

std::string DateTime::ShortTime() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", Hour(), Minute());
    return text;
}
