#pragma once
// A date and time of the battle's calendar: a count of milliseconds from 1 January 1970,
// 00:00:00. There are no time zones and no daylight saving: the fields are the ones the
// battle shows, whatever the machine's settings.
//
// A date lies between 1 January of the year 1, 00:00:00.000, and 31 December 9999,
// 23:59:59.999 (the years the four-digit date-time text can write). Whatever would go beyond
// stops at that end: fields of any size, and any number of milliseconds added, give a date
// in that span and never overflow.

#include <compare>
#include <cstdint>
#include <string>

class DateTime {
public:
    // 1 January 1970, 00:00:00.
    DateTime() = default;

    // Fields beyond their range carry into the next unit (hour 32 on 1 July is 08:00 on 2 July,
    // day 32 of July is 1 August, month 13 is January of the next year); fields below their
    // range borrow from it (day 0 is the last day of the previous month).
    static DateTime FromFields(int year, int month, int day, int hour, int minute, int second);
    static DateTime FromMilliseconds(int64_t milliseconds);
    // The two ends of the calendar.
    static DateTime Earliest();
    static DateTime Latest();

    int64_t Milliseconds() const { return m_milliseconds; }

    int Year() const;
    int Month() const;       // 1 to 12
    int Day() const;         // 1 to 31
    int Hour() const;        // 0 to 23
    int Minute() const;      // 0 to 59
    int Second() const;      // 0 to 59
    int Millisecond() const; // 0 to 999
    int DayOfWeek() const;   // 1 Sunday to 7 Saturday

    // Whole seconds since 1 January 1970 (rounded down).
    int64_t TotalSeconds() const;

    DateTime AddMilliseconds(int64_t milliseconds) const;
    // Rounded to the nearest whole millisecond.
    DateTime AddSeconds(double seconds) const;

    // "Wednesday, 1 July 1863".
    std::string LongDate() const;
    // "08:00" (24-hour clock, hours and minutes).
    std::string ShortTime() const;

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
    friend bool operator==(const DateTime&, const DateTime&) = default;

private:
    // Stops at the calendar's ends.
    explicit DateTime(int64_t milliseconds);
    int64_t m_milliseconds = 0;
};
