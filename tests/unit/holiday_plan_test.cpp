/*
 * Checks how holidayPlan turns a profile and a moment into the title and schedule line for a
 * coming holiday period, and how returnHolidaySpan translates holiday names. Most cases start from
 * profileWith, which supplies a Monday and a Wednesday visit, and ask for the plan as of kFriday.
 * They then vary one input at a time: the language, the visits, the periods or the visits already
 * booked. An empty result means that no period qualifies.
 */
#include "calendar/holiday_plan.h"

#include <gtest/gtest.h>

#include "calendar/time_stamps.h"

namespace qmv::calendar {
namespace {

using nlohmann::json;

// Test binaries run in America/Chicago.
json localTime(int year, int month, int day, int hour) {
  // The weekday is taken from the calendar for the same date, so a record cannot carry a weekday
  // that contradicts its day.
  json record{{"year", year}, {"month", month}, {"day", day},
              {"hour", hour}, {"min", 0},       {"sec", 0}};
  record["wday"] = localMidnight(year, month, day)["wday"];
  return record;
}

std::int64_t at(int year, int month, int day, int hour) {
  return localTimeOf(localTime(year, month, day, hour));
}

// A period is written as first day, last day and name, separated by commas. Both of these begin on
// a Saturday.
const char* const kThanksgiving = "2024-11-23,2024-11-29,Thanksgiving";
const char* const kChristmas = "2024-12-21,2024-12-31,Christmas Break";

// Friday 22 November 2024: the week just ended had visits on Monday and Wednesday.
const std::int64_t kFriday = at(2024, 11, 22, 12);

// The two default visits fall on different weekdays, so two booked visits are what it takes to
// fill a period.
json profileWith(const std::string& lang, json holidays, json preemptives = json::array()) {
  return {{"langPreference", lang},
          {"ptCalDays", json::array({localTime(2024, 11, 18, 10), localTime(2024, 11, 20, 15)})},
          {"holidays", std::move(holidays)},
          {"preemptives", std::move(preemptives)}};
}

// The middle entry is the first day of the period the visit was booked for and is what ties it to
// that period. The other two are the same in every test.
json preemptive(const std::string& firstDay) { return json::array({"2024-11-21", firstDay, 7}); }

TEST(HolidayPlan, TitleAndScheduleLineInTheThreeLanguageForms) {
  struct Case {
    std::string lang;
    std::string title;
    std::string schedule;
  };
  // The date in the title is that of the holiday inside the period, the 28th, and not the period's
  // first or last day.
  const std::string english = "ST Plan: Thanksgiving (11/28/24)";
  const std::string spanish = "Plan de Terapia: Día de Gracias (11/28/24)";
  // Counted from Saturday the 23rd, the first Monday is the 25th and the first Wednesday the 27th.
  const std::string englishLine = "Mon. (11/25/24) and Wed. (11/27/24)";
  const std::string spanishLine = "es Lu. (11/25/24) y Mi. (11/27/24)";
  const Case cases[] = {
      {"english", english, englishLine},
      {"spanish", spanish, spanishLine},
      {"", english + "\n" + spanish, englishLine + "\n" + spanishLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const auto plan = holidayPlan(profileWith(c.lang, {kThanksgiving}), kFriday);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->title, c.title);
    EXPECT_EQ(plan->scheduleLine, c.schedule);
  }
}

TEST(HolidayPlan, EachWeekdayIsNamedOnceInTheOrderOfTheVisits) {
  json profile = profileWith("english", {kThanksgiving});
  // Wednesday comes first and Monday twice, yet the line names Monday once and puts it ahead of
  // Wednesday.
  profile["ptCalDays"] = json::array(
      {localTime(2024, 11, 20, 9), localTime(2024, 11, 18, 15), localTime(2024, 11, 18, 9)});
  const auto plan = holidayPlan(profile, kFriday);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->scheduleLine, "Mon. (11/25/24) and Wed. (11/27/24)");
}

// Each visit day is dated on the first day of its weekday from the period's first day on, also
// when the period does not start on a Saturday: the days are listed in date order, and a weekday
// that does not fall inside the period is not listed.
TEST(HolidayPlan, EachDayIsDatedInsideThePeriodInDateOrder) {
  const struct {
    const char* period;
    json visits;
    const char* line;
  } cases[] = {
      {kThanksgiving,  // Saturday 23 November
       {localTime(2024, 11, 18, 10), localTime(2024, 11, 20, 15)},
       "Mon. (11/25/24) and Wed. (11/27/24)\nes Lu. (11/25/24) y Mi. (11/27/24)"},
      {"2024-12-01,2024-12-07,Winter Break",  // a Sunday
       {localTime(2024, 11, 16, 9), localTime(2024, 11, 18, 10)},
       "Mon. (12/02/24) and Sat. (12/07/24)\nes Lu. (12/02/24) y Sa. (12/07/24)"},
      {"2027-01-11,2027-01-17,Winter Break",  // a Monday; the Sunday visit comes first in the week
       {localTime(2024, 11, 17, 9), localTime(2024, 11, 19, 10)},
       "Tue. (01/12/27) and Sun. (01/17/27)\nes Ma. (01/12/27) y Do. (01/17/27)"},
      {"2024-12-24,2024-12-26,Christmas Eve",  // Tuesday to Thursday: no Monday inside
       {localTime(2024, 11, 18, 10), localTime(2024, 11, 20, 15)},
       "Wed. (12/25/24)\nes Mi. (12/25/24)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    // The empty preference gives both languages, so each case checks the English and the Spanish
    // line together.
    json profile = profileWith("", {c.period});
    profile["ptCalDays"] = c.visits;
    const auto plan = holidayPlan(profile, kFriday);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->scheduleLine, c.line);
  }
}

TEST(HolidayPlan, APeriodWithoutAUsualVisitDayInsideIsPassedOver) {
  // Saturday and Sunday only, and the visits are on Monday and Wednesday.
  const auto plan = holidayPlan(
      profileWith("english", {"2024-12-28,2024-12-29,Weekend", kThanksgiving}), kFriday);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->title, "ST Plan: Thanksgiving (11/28/24)");
  // With the weekend as the only period there is nothing to fall back on, hence no plan at all.
  EXPECT_FALSE(holidayPlan(profileWith("english", {"2024-12-28,2024-12-29,Weekend"}), kFriday));
}

TEST(HolidayPlan, APeriodIsChosenWhileFewerPreemptiveVisitsThanUsualDaysAreBooked) {
  const json holidays = {kThanksgiving, kChristmas};
  const auto oneBooked =
      holidayPlan(profileWith("english", holidays, {preemptive("2024-11-23")}), kFriday);
  // One booked visit is fewer than the two usual days, so Thanksgiving is still open.
  ASSERT_TRUE(oneBooked);
  EXPECT_EQ(oneBooked->title, "ST Plan: Thanksgiving (11/28/24)");

  const auto bothBooked = holidayPlan(
      profileWith("english", holidays, {preemptive("2024-11-23"), preemptive("2024-11-23")}),
      kFriday);
  ASSERT_TRUE(bothBooked);
  // Two booked visits fill Thanksgiving and the choice moves on to the next period, where three
  // holidays are listed. The Wednesday visit stays in the schedule although it falls on one of
  // them, the 25th.
  EXPECT_EQ(bothBooked->title, "ST Plan: Christmas Break (12/24/24, 12/25/24, 12/31/24)");
  EXPECT_EQ(bothBooked->scheduleLine, "Mon. (12/23/24) and Wed. (12/25/24)");

  // Visits booked for another period, or written differently, do not count.
  EXPECT_TRUE(holidayPlan(profileWith("english", holidays, {preemptive("2024-11-24")}), kFriday));
}

TEST(HolidayPlan, HolidaysOnThePeriodsFirstDayAreNotListed) {
  const auto plan =
      holidayPlan(profileWith("spanish", {"2024-12-24,2024-12-26,Christmas Eve"}), kFriday);
  ASSERT_TRUE(plan);
  // The 24th is the period's first day and is left out, so only the 25th is listed even though the
  // period is named after the 24th.
  EXPECT_EQ(plan->title, "Plan de Terapia: Nochebuena (12/25/24)");

  const auto none =
      holidayPlan(profileWith("english", {"2024-12-01,2024-12-07,Winter Break"}), kFriday);
  ASSERT_TRUE(none);
  // No holiday falls in this week, so the title has no dates in brackets, but the space after the
  // name remains.
  EXPECT_EQ(none->title, "ST Plan: Winter Break ");
}

TEST(HolidayPlan, NoPlanWithoutAComingPeriodOrWithoutUsualVisitDays) {
  // A period that starts today is not coming any more.
  EXPECT_FALSE(holidayPlan(profileWith("english", {kThanksgiving}), at(2024, 11, 23, 8)));
  EXPECT_FALSE(holidayPlan(profileWith("english", json::array()), kFriday));

  json noVisits = profileWith("english", {kThanksgiving});
  noVisits["ptCalDays"] = json::array();
  EXPECT_FALSE(holidayPlan(noVisits, kFriday));
  // A profile without any of the fields gives no plan, just as one with empty lists does.
  EXPECT_FALSE(holidayPlan(json::object(), kFriday));
}

TEST(HolidayPlan, UnreadablePeriodsAreSkippedAndAPeriodWithoutANameGetsOne) {
  // The first three are a number, a text without dates and a thirteenth month. Only the last can
  // be read; it has no third part, so the plan uses the general name in both languages.
  const json holidays = {42, "garbage", "2024-13-01,2024-13-05,Nope", "2024-12-24,2024-12-26"};
  const auto plan = holidayPlan(profileWith("", holidays), kFriday);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->title, "ST Plan: Holiday (12/25/24)\nPlan de Terapia: Día Festivo (12/25/24)");
}

TEST(HolidayPlan, SpanishNamesFollowTheFirstKnownNameInTheText) {
  struct Case {
    const char* name;
    const char* spanish;
  };
  // Several names share words, so the order of the search matters: "Christmas Eve" must not be
  // taken for plain Christmas. A name that is not known comes back unchanged, as "Teacher Day"
  // does.
  const Case cases[] = {
      {"Christmas Eve", "Nochebuena"},
      {"Christmas Break", "Navidad"},
      {"New Year's Eve", "Vispera de Año Nuevo"},
      {"New Year's Day", "Año Nuevo"},
      {"Labor Day", "Día Laboral"},
      {"Thanksgiving Week", "Día de Gracias"},
      {"Spring Break", "Vacaciones de Primavera"},
      {"4th of July", "El 4 de Julio"},
      {"Memorial Day", "Día Conmemorativo"},
      {"Teacher Day", "Teacher Day"},
  };
  for (const Case& c : cases) EXPECT_EQ(returnHolidaySpan(c.name), c.spanish) << c.name;
}

}  // namespace
}  // namespace qmv::calendar
