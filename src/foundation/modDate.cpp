/*
 * Builds the battle's fixed dates and turns a date into the texts the game shows: a long date, a
 * short time, a temperature and a sortable timestamp. It also steps a date forward by twelve hours
 * or by a day, rebuilding the date field by field.
 */
#include "foundation/modDate.h"

#include <cstdio>

namespace modDate {

DateTime GameDateOrigin() { return DateTime::FromFields(1863, 7, 1, 8, 0, 0); }

DateTime MorningMark(const DateTime& date)
{
    return DateTime::FromFields(date.Year(), date.Month(), date.Day(), 7, 50, 0);
}

std::string GameDayAsString(const DateTime* date)
{
    return date != nullptr ? date->LongDate() : std::string();
}

std::string GameTimeAsString(const DateTime* date)
{
    return date != nullptr ? date->ShortTime() : std::string();
}

std::string GameWeatherAsString(const DateTime* date)
{
    static const char kDegree[] = "\xC2\xB0"; // U+00B0
    // Temperatures of the first three days of the battle, morning, midday and afternoon.
    static const char* const kTemperatures[3][3] = {
        {"68", "72", "76"},
        {"71", "78", "81"},
        {"72", "80", "87"},
    };
    // A null date, or any day of the month other than 1 to 3, keeps this default, the first
    // morning's temperature.
    std::string temperature = "68";
    if (date != nullptr) {
        const int day = date->Day();
        if (day >= 1 && day <= 3) {
            const int hour = date->Hour();
            // Hours before 10 read the morning column, 10 to 13 the midday column, and 14 on the
            // afternoon column; for example, day 2 at 12:00 gives "78°".
            const int column = hour < 10 ? 0 : (hour < 14 ? 1 : 2);
            temperature = kTemperatures[day - 1][column];
        }
    }
    return temperature + kDegree;
}

std::string GameDayTimeAsString(const DateTime& date)
{
    // 32 bytes hold the 19 characters of a four-digit-year timestamp plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.Year(), date.Month(),
                  date.Day(), date.Hour(), date.Minute(), date.Second());
    return text;
}

DateTime AddTwelveHours(const DateTime& date)
{
    return DateTime::FromFields(date.Year(), date.Month(), date.Day(), date.Hour() + 12,
                                date.Minute(), date.Second());
}

DateTime AddOneDay(const DateTime& date)
{
    return DateTime::FromFields(date.Year(), date.Month(), date.Day() + 1, date.Hour(),
                                date.Minute(), date.Second());
}

} // namespace modDate
