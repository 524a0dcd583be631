/*
 * Does the practice's date arithmetic on local date records, stepping by calendar day and reading
 * the weekday off each result. The floating holidays walk from a fixed date until the right
 * weekday turns up, and `knownHolidays` joins them with the fixed ones. `usualVisitDays` uses the
 * same steps to cut the cached days into weeks and stops at the newest week with a visit.
 */
#include "calendar/therapy_calendar.h"

#include <array>

#include "calendar/time_stamps.h"
#include "core/local_date.h"

namespace qmv::calendar {

namespace {

using nlohmann::json;

constexpr int kSunday = 1;
constexpr int kMonday = 2;
constexpr int kThursday = 5;
constexpr int kFriday = 6;
constexpr int kWeeksExamined = 4;

constexpr std::array<const char*, 7> kEnglishDays = {"Sun.", "Mon.", "Tue.", "Wed.",
                                                     "Thu.", "Fri.", "Sat."};
constexpr std::array<const char*, 7> kSpanishDays = {"Do.", "Lu.", "Ma.", "Mi.",
                                                     "Ju.", "Vi.", "Sa."};

int thisYear(std::int64_t nowMs) { return core::dateRecord(nowMs)["year"].get<int>(); }

// Steps through the calendar a day at a time, as the holidays are defined.
json dayAfter(const json& day, int days) {
  // Changing the day number, rather than adding 24 hours, keeps the result at midnight across a
  // clock change. The number may leave the month, as in 1 June minus 1, and is then carried into
  // the neighbouring one.
  return localMidnight(day["year"].get<int>(), day["month"].get<int>(),
                       day["day"].get<int>() + days);
}

std::string dayName(const std::array<const char*, 7>& names, int wday) {
  // The numbers start at 1 and the array at 0; anything outside 1 to 7 must not reach the index.
  if (wday < kSunday || wday > static_cast<int>(names.size())) return {};
  return names[wday - kSunday];
}

}  // namespace

json calculateLaborDay(std::int64_t nowMs) {
  json day = localMidnight(thisYear(nowMs), 9, 1);
  while (day["wday"] != kMonday) day = dayAfter(day, 1);
  return day;
}

json calculateThanksgiving(std::int64_t nowMs) {
  // Starts a day early because the loop steps before it tests. In 2024, 31 October is itself a
  // Thursday and is not counted, so the fourth is 28 November.
  json day = localMidnight(thisYear(nowMs), 10, 31);
  int thursdays = 0;
  while (thursdays < 4) {
    day = dayAfter(day, 1);
    if (day["wday"] == kThursday) ++thursdays;
  }
  return day;
}

json calculateMemorialDay(std::int64_t nowMs) {
  json day = localMidnight(thisYear(nowMs), 6, 1);
  // The step comes before the test, so a Monday on 1 June is not taken: 2026 gives 25 May.
  do {
    day = dayAfter(day, -1);
  } while (day["wday"] != kMonday);
  return day;
}

std::vector<json> knownHolidays(std::int64_t nowMs) {
  const int year = thisYear(nowMs);
  return {localMidnight(year, 1, 1),    localMidnight(year, 7, 4),     calculateLaborDay(nowMs),
          calculateThanksgiving(nowMs), localMidnight(year, 12, 24),   localMidnight(year, 12, 25),
          localMidnight(year, 12, 31),  localMidnight(year + 1, 1, 1), calculateMemorialDay(nowMs)};
}

std::string returnWkDayString(int wday) { return dayName(kEnglishDays, wday); }

std::string returnWkDayStringSpan(int wday) { return dayName(kSpanishDays, wday); }

std::vector<json> usualVisitDays(const json& ptCalDays, std::int64_t nowMs) {
  std::vector<json> days;
  if (!ptCalDays.is_array()) return days;
  const json today = core::dateRecord(nowMs);
  // Back to the latest Friday that is today or past, then to the Saturday that begins its week.
  const int daysBackToFriday = (today["wday"].get<int>() - kFriday + 7) % 7;
  // `today` still holds the time of day; a step of zero days reduces it to midnight.
  const json todayMidnight = dayAfter(today, 0);
  for (int week = 0; week < kWeeksExamined; ++week) {
    // On a Wednesday (4) the latest Friday is 5 days back, so the first week runs from the
    // Saturday 11 days back up to the one 4 days back.
    const int fridayOffset = -daysBackToFriday - 7 * week;
    const std::int64_t start = localTimeOf(dayAfter(todayMidnight, fridayOffset - 6));
    const std::int64_t end = localTimeOf(dayAfter(todayMidnight, fridayOffset + 1));
    for (const json& day : ptCalDays) {
      if (!day.is_object()) continue;
      const std::int64_t at = localTimeOf(day);
      if (at > start && at < end) days.push_back(day);
    }
    // Stopping here keeps weeks from mixing, so a regular weekly visit is not counted once for
    // each week examined.
    if (!days.empty()) break;
  }
  return days;
}

}  // namespace qmv::calendar
