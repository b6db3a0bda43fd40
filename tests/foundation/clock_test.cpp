// The battle calendar: the starting moment, the texts of a date, the weather and the steps over
// the night.
#include "foundation/BattleState.h"
#include "foundation/modDate.h"

#include <gtest/gtest.h>

using namespace modDate;

namespace {

// Fixes the year at 1863 so each case names only month, day and time; seconds default to zero.
DateTime At(int month, int day, int hour, int minute, int second = 0)
{
    return DateTime::FromFields(1863, month, day, hour, minute, second);
}

} // namespace

TEST(GameCalendar, StartsOnTheFirstMorning)
{
    const DateTime origin = GameDateOrigin();
    // The origin is 08:00 on 1 July 1863, printed as year-month-day and hour:minute:second with
    // every field zero-padded.
    EXPECT_EQ(GameDayTimeAsString(origin), "1863-07-01 08:00:00");
    EXPECT_EQ(GameDayAsString(&origin), "Wednesday, 1 July 1863");
    EXPECT_EQ(GameTimeAsString(&origin), "08:00");
    EXPECT_EQ(GameDayTimeAsString(At(7, 1, 7, 50)), "1863-07-01 07:50:00");
    // Year 863 comes out as 0863, so the year is padded to four digits as well.
    EXPECT_EQ(GameDayTimeAsString(DateTime::FromFields(863, 12, 3, 4, 5, 6)), "0863-12-03 04:05:06");
}

TEST(GameCalendar, DateTimeTextsCompareInTheOrderOfTime)
{
    const DateTime moments[] = {At(7, 1, 7, 50), At(7, 1, 8, 0), At(7, 1, 8, 0, 1), At(7, 1, 19, 59, 59),
                                At(7, 2, 0, 0), At(7, 9, 23, 0), At(7, 10, 6, 0), At(12, 1, 0, 0)};
    // Each adjacent pair, seven comparisons over eight moments, must sort as text the way it sorts
    // in time; the fixed widths put 19:59:59 before the next day's 00:00:00 and July before
    // December.
    for (size_t i = 1; i < std::size(moments); ++i) {
        EXPECT_LT(GameDayTimeAsString(moments[i - 1]), GameDayTimeAsString(moments[i]));
    }
}

TEST(GameCalendar, MissingClockGivesNeutralTexts)
{
    EXPECT_EQ(GameDayAsString(nullptr), "");
    EXPECT_EQ(GameTimeAsString(nullptr), "");
    // With no clock the day and time texts are empty, yet the weather still gives a reading: 68
    // with the suffix the weather cases append.
    EXPECT_EQ(GameWeatherAsString(nullptr), "68\xC2\xB0");
}

TEST(GameCalendar, WeatherByDayAndHour)
{
    struct Case {
        int month, day, hour, minute;
        const char* temperature;
    } cases[] = {
        {7, 1, 9, 59, "68"},  {7, 1, 10, 0, "72"}, {7, 1, 13, 59, "72"}, {7, 1, 14, 0, "76"},
        {7, 1, 0, 0, "68"},   {7, 1, 23, 59, "76"}, {7, 2, 8, 0, "71"},  {7, 2, 12, 0, "78"},
        {7, 2, 20, 0, "81"},  {7, 3, 8, 0, "72"},  {7, 3, 11, 0, "80"},  {7, 3, 15, 0, "87"},
        {7, 4, 8, 0, "68"},   {7, 4, 15, 0, "68"}, {8, 2, 8, 0, "71"},   {7, 31, 15, 0, "68"},
    };
    // On 1 July the reading steps from 68 to 72 at 10:00 and to 76 at 14:00, pinned by the 9:59
    // and 13:59 neighbours; from 4 July on both hours give 68, and 2 August matches 2 July at
    // 08:00.
    for (const Case& c : cases) {
        const DateTime date = At(c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(GameWeatherAsString(&date), std::string(c.temperature) + "\xC2\xB0")
            << c.month << "/" << c.day << " " << c.hour << ":" << c.minute;
    }
}

TEST(GameCalendar, StepsOverTheNight)
{
    struct Case {
        // Twelve hours from 20:00 lands at 08:00 the next day and one day at 20:00; the cases
        // cross a month end and a year end.
        DateTime from, twelveHours, oneDay;
    } cases[] = {
        {At(7, 1, 20, 0), At(7, 2, 8, 0), At(7, 2, 20, 0)},
        {At(7, 31, 20, 0), At(8, 1, 8, 0), At(8, 1, 20, 0)},
        {DateTime::FromFields(1863, 12, 31, 20, 0, 0), DateTime::FromFields(1864, 1, 1, 8, 0, 0),
         DateTime::FromFields(1864, 1, 1, 20, 0, 0)},
    };
    for (const Case& c : cases) {
        // A copy taken before the calls shows that neither step alters the moment it is given.
        const DateTime before = c.from;
        EXPECT_EQ(AddTwelveHours(c.from), c.twelveHours) << GameDayTimeAsString(c.from);
        EXPECT_EQ(AddOneDay(c.from), c.oneDay) << GameDayTimeAsString(c.from);
        EXPECT_EQ(c.from, before);
    }
    // The fraction of a second is dropped: the steps rebuild from whole-second fields.
    const DateTime fractional = At(7, 1, 20, 0).AddMilliseconds(600);
    EXPECT_EQ(AddTwelveHours(fractional), At(7, 2, 8, 0));
    EXPECT_EQ(AddOneDay(fractional), At(7, 2, 20, 0));
}

TEST(GameCalendar, PublishedClockIsReadableWithoutLocks)
{
    BattleState state;
    EXPECT_FALSE(state.Clock().has_value());
    const DateTime moment = GameDateOrigin().AddMilliseconds(1200);
    state.PublishClock(moment);
    ASSERT_TRUE(state.Clock().has_value());
    // The 1200 ms fraction survives publishing, so the value read back equals the published one
    // exactly.
    EXPECT_EQ(*state.Clock(), moment);
    // A state made after the publish still has no clock, so the clock is not shared between
    // states.
    EXPECT_FALSE(BattleState().Clock().has_value()) << "each battle has a clock of its own";
}
