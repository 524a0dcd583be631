/*
 * Checks the calendar's date rules: holidays, weekday names, the week that shows a patient's usual
 * visits, and the reading of date texts. The helpers build local times and turn results into short
 * texts, so that a failure shows a date instead of a number. Expected values depend on the time
 * zone named below, above all where midnight or a daylight-time change matters.
 */
#include "calendar/therapy_calendar.h"

#include <gtest/gtest.h>

#include "calendar/time_stamps.h"

namespace qmv::calendar {
namespace {

using nlohmann::json;

// Test binaries run in America/Chicago.
json localTime(int year, int month, int day, int hour, int min = 0) {
  return {{"year", year}, {"month", month}, {"day", day}, {"hour", hour}, {"min", min}, {"sec", 0}};
}

std::int64_t at(int year, int month, int day, int hour) {
  return localTimeOf(localTime(year, month, day, hour));
}

// Month and day are not padded, so expected dates are written like "9/2/2024".
std::string dayText(const json& record) {
  return std::to_string(record["month"].get<int>()) + "/" +
         std::to_string(record["day"].get<int>()) + "/" + std::to_string(record["year"].get<int>());
}

// Weekdays count from 1 for Sunday, so 2 is a Monday and 5 a Thursday.
TEST(TherapyCalendar, FloatingHolidaysFallOnTheirWeekdayAtLocalMidnight) {
  struct Case {
    json (*holiday)(std::int64_t);
    int year;
    std::string date;
    int wday;
  };
  const Case cases[] = {
      {calculateLaborDay, 2024, "9/2/2024", 2},
      {calculateLaborDay, 2025, "9/1/2025", 2},  // 1 September itself is the Monday
      {calculateThanksgiving, 2024, "11/28/2024", 5},
      {calculateMemorialDay, 2024, "5/27/2024", 2},
      {calculateMemorialDay, 2026, "5/25/2026", 2},  // 1 June 2026 is a Monday, and not taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // Any instant of the year will do as input. This one lies in daylight time and Thanksgiving in
    // standard time, so counting on in steps of 24 hours would miss midnight by an hour.
    const json day = c.holiday(at(c.year, 3, 15, 12));
    EXPECT_EQ(dayText(day), c.date);
    EXPECT_EQ(day["wday"], c.wday);
    EXPECT_EQ(day["hour"], 0);
  }
}

// The order is not by date: Memorial Day comes last, after New Year's Day of the following year.
// The comparison is by position, so sorting the list would fail here.
TEST(TherapyCalendar, KnownHolidaysComeInTheOrderThePlanListsThem) {
  std::vector<std::string> dates;
  for (const json& day : knownHolidays(at(2024, 6, 1, 12))) dates.push_back(dayText(day));
  EXPECT_EQ(dates, (std::vector<std::string>{"1/1/2024", "7/4/2024", "9/2/2024", "11/28/2024",
                                             "12/24/2024", "12/25/2024", "12/31/2024", "1/1/2025",
                                             "5/27/2024"}));
}

// Numbers outside 1 to 7 give an empty text, checked with 0 and 8, just beyond each end.
TEST(TherapyCalendar, WeekdayAbbreviationsInBothLanguages) {
  EXPECT_EQ(returnWkDayString(1), "Sun.");
  EXPECT_EQ(returnWkDayString(7), "Sat.");
  EXPECT_EQ(returnWkDayStringSpan(2), "Lu.");
  EXPECT_EQ(returnWkDayStringSpan(4), "Mi.");
  EXPECT_EQ(returnWkDayString(0), "");
  EXPECT_EQ(returnWkDayStringSpan(8), "");
}

// Calendar days around Thanksgiving week 2024: Saturday 16 to Friday 29 November.
const json kCalendarDays = json::array({
    localTime(2024, 11, 16, 0),   // the very first instant of a week is not inside it
    localTime(2024, 11, 16, 9),   // Saturday
    localTime(2024, 11, 22, 16),  // Friday
    localTime(2024, 11, 23, 9),   // Saturday
    localTime(2024, 11, 29, 16),  // Friday
    localTime(2024, 11, 30, 9),   // Saturday, in the week not yet over
});

std::vector<std::string> visitDays(const json& ptCalDays, std::int64_t now) {
  std::vector<std::string> days;
  for (const json& day : usualVisitDays(ptCalDays, now)) {
    days.push_back(dayText(day) + " " + std::to_string(day["hour"].get<int>()));
  }
  return days;
}

// Weeks run from Saturday to Friday, and the search stops at the first one with visits. On Friday
// the 29th at 8:00 the visit at 16:00 the same day already counts, so the week reaches to the end
// of Friday and not just to the present moment.
TEST(UsualVisitDays, TheFirstWeekExaminedIsTheLatestOneEndedByAFriday) {
  using Days = std::vector<std::string>;
  // Friday: the week ending today.
  EXPECT_EQ(visitDays(kCalendarDays, at(2024, 11, 29, 8)), (Days{"11/23/2024 9", "11/29/2024 16"}));
  // Saturday: the week that ended yesterday.
  EXPECT_EQ(visitDays(kCalendarDays, at(2024, 11, 30, 20)),
            (Days{"11/23/2024 9", "11/29/2024 16"}));
  // Thursday: the week that ended last Friday.
  EXPECT_EQ(visitDays(kCalendarDays, at(2024, 11, 28, 12)),
            (Days{"11/16/2024 9", "11/22/2024 16"}));
}

// Counted back from Friday 29 November, the fourth week runs from the 2nd to the 8th and holds the
// 6th. 30 October falls in the fifth and is no longer found.
TEST(UsualVisitDays, LooksBackFourWeeksAtMost) {
  const json inTheFourthWeek = json::array({localTime(2024, 11, 6, 10)});
  EXPECT_EQ(visitDays(inTheFourthWeek, at(2024, 11, 29, 8)).size(), 1u);
  const json inTheFifthWeek = json::array({localTime(2024, 10, 30, 10)});
  EXPECT_TRUE(visitDays(inTheFifthWeek, at(2024, 11, 29, 8)).empty());
  EXPECT_TRUE(visitDays(json::array(), at(2024, 11, 29, 8)).empty());
  // A null value, as for a patient without calendar days, is treated like an empty list.
  EXPECT_TRUE(visitDays(json(), at(2024, 11, 29, 8)).empty());
}

TEST(TimeStamps, FlippedDateIsLocalMidnightOfThatDay) {
  const auto day = makeTimeStampFlipped("2024-11-23");
  ASSERT_TRUE(day);
  EXPECT_EQ(dayText(*day), "11/23/2024");
  EXPECT_EQ((*day)["hour"], 0);
  EXPECT_EQ((*day)["wday"], 7);
  EXPECT_EQ(localTimeOf(*day), at(2024, 11, 23, 0));

  // Dates that do not exist must be refused and not rolled over, as 30 February would otherwise
  // become 1 March. Text after a complete date is refused too.
  for (const char* bad :
       {"", "2024-11", "2024-13-01", "2024-02-30", "23/11/2024", "2024-11-23x", "Thanksgiving"}) {
    EXPECT_FALSE(makeTimeStampFlipped(bad)) << bad;
  }
}

TEST(TimeStamps, BackendTimesAreReadAsUtcAndNeedTheirFraction) {
  // Reading the text as Chicago time would give a value 6 hours, or 21600000 ms, higher.
  EXPECT_EQ(isoTimeToEpochMs("2024-11-25T15:30:00.000Z"), 1732548600000);
  for (const char* bad : {"2024-11-25T15:30:00Z", "2024-11-25T15:30:00.000", "2024-11-25", ""}) {
    EXPECT_FALSE(isoTimeToEpochMs(bad)) << bad;
    EXPECT_FALSE(makeTimeStampFull(bad)) << bad;
  }
}

}  // namespace
}  // namespace qmv::calendar
