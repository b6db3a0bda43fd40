#pragma once
// The battle calendar's texts and steps. A null pointer stands for a clock that does not exist
// yet.

#include "platform/DateTime.h"

#include <string>

namespace modDate {

// 1 July 1863, 08:00:00.
DateTime GameDateOrigin();
// 07:50:00 of the date's day: where the arrival and order marks stand at the start of a day, so
// that a day's timeline begins with the rows dated after it.
DateTime MorningMark(const DateTime& date);
// Long date, "Wednesday, 1 July 1863"; "" without a date.
std::string GameDayAsString(const DateTime* date);
// Short time, "08:00"; "" without a date.
std::string GameTimeAsString(const DateTime* date);
// Temperature of the day and hour followed by the degree sign, "72°".
std::string GameWeatherAsString(const DateTime* date);
// "1863-07-01 08:00:00": fixed width, so texts compare in the order of time.
std::string GameDayTimeAsString(const DateTime& date);
// Rebuilt from the whole-second fields: the fraction of a second is dropped.
DateTime AddTwelveHours(const DateTime& date);
DateTime AddOneDay(const DateTime& date);

} // namespace modDate
