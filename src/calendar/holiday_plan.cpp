#include "calendar/holiday_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "backend/directory_text.h"
#include "calendar/therapy_calendar.h"
#include "calendar/time_stamps.h"
#include "core/language.h"
#include "core/record_fields.h"

namespace qmv::calendar {

namespace {

using nlohmann::json;

// Added to a local midnight this gives 23:59:59: 86,399 seconds, or 86,399,000 ms.
constexpr std::int64_t kLastSecondOfDayMs = (24 * 3600 - 1) * 1000;

// A period whose text carries no name still needs one in both languages of the title.
constexpr const char* kUnnamedHoliday = "Holiday";
constexpr const char* kUnnamedHolidaySpanish = "Día Festivo";

// The order matters, since the lookup takes the first entry found inside the text. "Christmas Eve"
// contains "Christmas" and "New Year's Eve" contains "New Year's", so the longer names must stay
// ahead of the shorter ones.
constexpr std::array<std::pair<const char*, const char*>, 9> kSpanishHolidays = {{
    {"Christmas Eve", "Nochebuena"},
    {"Christmas", "Navidad"},
    {"New Year's Eve", "Vispera de Año Nuevo"},
    {"New Year's", "Año Nuevo"},
    {"Labor Day", "Día Laboral"},
    {"Thanksgiving", "Día de Gracias"},
    {"Spring Break", "Vacaciones de Primavera"},
    {"4th of July", "El 4 de Julio"},
    {"Memorial Day", "Día Conmemorativo"},
}};

struct HolidayPeriod {
  // Kept exactly as it arrived, because booked visits are matched to the period by this text and
  // not by a parsed date.
  std::string firstDayText;
  std::string name;
  json firstDay;             // local midnight
  std::int64_t startMs = 0;  // S: local midnight of the first day
  std::int64_t endMs = 0;    // E: the last second of the last day
};

// "first day,last day,name"; nothing when either day cannot be read.
std::optional<HolidayPeriod> readPeriod(const json& entry) {
  if (!entry.is_string()) return std::nullopt;
  const std::vector<std::string> fields = backend::split(entry.get<std::string>(), ",");
  if (fields.size() < 2) return std::nullopt;
  const auto first = makeTimeStampFlipped(fields[0]);
  const auto last = makeTimeStampFlipped(fields[1]);
  if (!first || !last) return std::nullopt;
  HolidayPeriod period;
  period.firstDayText = fields[0];
  for (std::size_t k = 2; k < fields.size(); ++k) {
    period.name += (k > 2 ? "," : "") + fields[k];  // a name may hold commas of its own
  }
  period.firstDay = *first;
  period.startMs = localTimeOf(*first);
  period.endMs = localTimeOf(*last) + kLastSecondOfDayMs;
  return period;
}

std::size_t preemptiveVisitsFor(const json& preemptives, const std::string& firstDayText) {
  if (!preemptives.is_array()) return 0;
  // The size check protects the access to element 1. An element that is not a string compares
  // unequal and is not counted.
  return std::count_if(preemptives.begin(), preemptives.end(), [&](const json& visit) {
    return visit.is_array() && visit.size() > 1 && visit[1] == firstDayText;
  });
}

std::string shortDate(const json& day) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", day["month"].get<int>(), day["day"].get<int>(),
                day["year"].get<int>() % 100);
  return text;
}

// A usual visit day on the first day of its weekday from the period's first day on.
struct DatedVisit {
  int wday = 0;
  json date;  // local midnight
};

// Each weekday of the usual visit days once, dated inside the period, in date order. A weekday
// that does not occur in a period shorter than a week has no visit to plan for.
std::vector<DatedVisit> visitsInPeriod(const std::vector<json>& days, const HolidayPeriod& period) {
  std::vector<DatedVisit> visits;
  std::set<int> named;
  const json& first = period.firstDay;
  for (const json& day : days) {
    const auto found = day.find("wday");
    const int wday = found != day.end() && found->is_number() ? found->get<int>() : 0;
    if (wday < 1 || wday > 7 || !named.insert(wday).second) continue;
    const int daysOn = ((wday - core::readId(first, "wday")) % 7 + 7) % 7;
    json date = localMidnight(first["year"].get<int>(), first["month"].get<int>(),
                              first["day"].get<int>() + daysOn);
    if (localTimeOf(date) > period.endMs) continue;
    visits.push_back({wday, std::move(date)});
  }
  std::stable_sort(visits.begin(), visits.end(), [](const DatedVisit& a, const DatedVisit& b) {
    return localTimeOf(a.date) < localTimeOf(b.date);
  });
  return visits;
}

std::string scheduleLine(const std::vector<DatedVisit>& visits, core::Language language) {
  std::string english;
  std::string spanish;
  for (const DatedVisit& visit : visits) {
    const std::string dated = " (" + shortDate(visit.date) + ")";
    english = (english.empty() ? "" : english + " and ") + returnWkDayString(visit.wday) + dated;
    spanish =
        (spanish.empty() ? "es " : spanish + " y ") + returnWkDayStringSpan(visit.wday) + dated;
  }
  return core::localized(language, english, spanish, core::Joiner::Message);
}

struct ChosenPeriod {
  HolidayPeriod period;
  std::vector<DatedVisit> visits;
};

// The first coming period with fewer pre-emptive visits booked than there are usual visit days,
// among those in which a usual visit day falls.
std::optional<ChosenPeriod> choosePeriod(const json& holidays, const std::vector<json>& days,
                                         const json& preemptives, std::int64_t nowMs) {
  if (!holidays.is_array()) return std::nullopt;
  for (const json& entry : holidays) {
    std::optional<HolidayPeriod> period = readPeriod(entry);
    if (!period || period->startMs <= nowMs) continue;
    if (preemptiveVisitsFor(preemptives, period->firstDayText) >= days.size()) continue;
    std::vector<DatedVisit> visits = visitsInPeriod(days, *period);
    if (!visits.empty()) return ChosenPeriod{std::move(*period), std::move(visits)};
  }
  return std::nullopt;
}

std::string holidayDates(const HolidayPeriod& period, std::int64_t nowMs) {
  std::string dates;
  for (const json& holiday : knownHolidays(nowMs)) {
    const std::int64_t at = localTimeOf(holiday);
    // Both bounds are strict. A holiday on the first day equals `startMs` and is not listed, while
    // one on the last day is, because `endMs` lies at that day's 23:59:59.
    if (at <= period.startMs || at >= period.endMs) continue;
    dates += (dates.empty() ? "" : ", ") + shortDate(holiday);
  }
  return dates.empty() ? dates : "(" + dates + ")";
}

std::string planTitle(const HolidayPeriod& period, const std::string& dates,
                      core::Language language) {
  const std::string english = period.name.empty() ? kUnnamedHoliday : period.name;
  const std::string spanish =
      period.name.empty() ? kUnnamedHolidaySpanish : returnHolidaySpan(period.name);
  return core::localized(language, "ST Plan: " + english + " " + dates,
                         "Plan de Terapia: " + spanish + " " + dates, core::Joiner::Message);
}

}  // namespace

std::string returnHolidaySpan(const std::string& name) {
  for (const auto& [english, spanish] : kSpanishHolidays) {
    // The match is case-sensitive and may sit anywhere in the text, and the whole text is
    // replaced: "Spring Break 2025" becomes "Vacaciones de Primavera".
    if (name.find(english) != std::string::npos) return spanish;
  }
  return name;
}

std::optional<HolidayPlan> holidayPlan(const json& profile, std::int64_t nowMs) {
  if (!profile.is_object()) return std::nullopt;
  const std::vector<json> days = usualVisitDays(profile.value("ptCalDays", json::array()), nowMs);
  if (days.empty()) return std::nullopt;
  const std::optional<ChosenPeriod> chosen =
      choosePeriod(profile.value("holidays", json::array()), days,
                   profile.value("preemptives", json::array()), nowMs);
  if (!chosen) return std::nullopt;
  const core::Language language = core::languageOf(core::readText(profile, "langPreference"));
  return HolidayPlan{planTitle(chosen->period, holidayDates(chosen->period, nowMs), language),
                     scheduleLine(chosen->visits, language)};
}

}  // namespace qmv::calendar
