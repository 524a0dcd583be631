/*
 * Runs two backend queries in a chain and boils their rows down to three arrays in the stored
 * profile. The pre-emptive visits come first, and their callback starts the calendar-day query
 * whether or not they could be read. The second answer fills both the day list and the holiday
 * periods, which are saved together.
 */
#include "calendar/calendar_refresh.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "calendar/time_stamps.h"
#include "core/local_date.h"
#include "core/record_fields.h"

namespace qmv::calendar {
namespace {

using nlohmann::json;

constexpr int kPreemptiveVisit = 30;
constexpr int kMakeupDay = 1;
constexpr int kCalendarDaysBack = 30;

// `preEmpDates` arrives as a list or as a map of period texts.
std::vector<std::string> periodTexts(const json& record) {
  std::vector<std::string> texts;
  const auto dates = record.find("preEmpDates");
  if (dates == record.end() || !(dates->is_array() || dates->is_object())) return texts;
  // Iterating a JSON object visits its values, so both forms give the same texts and a map's keys
  // are dropped.
  for (const auto& value : *dates) {
    if (value.is_string()) texts.push_back(value.get<std::string>());
  }
  return texts;
}

// A missing or malformed start gives an empty text, which `isoTimeToEpochMs` refuses, so the
// caller needs no check of its own.
std::string startIso(const json& record) {
  const auto start = record.find("NSStartTime");
  if (start == record.end() || !start->is_object()) return {};
  return core::readText(*start, "iso");
}

}  // namespace

CalendarRefresh::CalendarRefresh(backend::RestClient& rest, core::ProfileStore& profiles,
                                 engine::Loop& loop)
    : rest_(rest), profiles_(profiles), loop_(loop) {}

void CalendarRefresh::getPreemptivesAndPtCalDays() {
  const json profile = profiles_.loadGameData();
  const json where{{"parentID", core::readId(profile, "parentID")},
                   {"type", kPreemptiveVisit},
                   {"VDate", {{"$gte", core::localDateText(loop_.now())}}}};
  rest_.getObjects("BackupVisit", {{"where", where}},
                   [this](const backend::ParseResponse& answer) { backupVisitCallback(answer); });
}

void CalendarRefresh::backupVisitCallback(const backend::ParseResponse& answer) {
  // Loaded even after a failed answer, because the second query below needs the parent's ID.
  json profile = profiles_.loadGameData();
  if (answer.ok()) {
    json preemptives = json::array();
    for (const auto& visit : answer.resultList()) {
      // The positions matter: the holiday plan compares element 1, the `preEmpDateString`, with
      // the text of a period's first day.
      preemptives.push_back(
          json::array({core::readText(visit, "VDate"), core::readText(visit, "preEmpDateString"),
                       core::readId(visit, "pid")}));
    }
    profile["preemptives"] = std::move(preemptives);
    profiles_.saveGameData(profile);
  }
  const json where{
      {"parentID", core::readId(profile, "parentID")},
      {"makeupType", kMakeupDay},
      {"VDate", {{"$gte", core::localDateTextDaysBefore(loop_.now(), kCalendarDaysBack)}}}};
  rest_.getObjects("PatientCalDay", {{"where", where}},
                   [this](const backend::ParseResponse& answer) { ptCalDayCallback(answer); });
}

void CalendarRefresh::ptCalDayCallback(const backend::ParseResponse& answer) {
  if (!answer.ok()) return;
  // Each record travels with its epoch time, so the sort compares instants and need not rebuild
  // them from local fields.
  std::vector<std::pair<std::int64_t, json>> days;
  json holidays = json::array();
  for (const auto& day : answer.resultList()) {
    const std::string iso = startIso(day);
    // A day without a readable start time cannot be placed in a week: it is left out.
    if (const auto startMs = isoTimeToEpochMs(iso)) {
      // The dereference holds because `makeTimeStampFull` parses the same text with
      // `isoTimeToEpochMs`, which has just accepted it.
      days.emplace_back(*startMs, *makeTimeStampFull(iso));
    }
    for (auto& period : periodTexts(day)) {
      // Several days may name the same period. It is kept once, where it first appears, and that
      // order counts later: the plan takes the first period that qualifies.
      if (std::find(holidays.begin(), holidays.end(), period) == holidays.end()) {
        holidays.push_back(std::move(period));
      }
    }
  }
  std::stable_sort(days.begin(), days.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  json ptCalDays = json::array();
  for (auto& [startMs, record] : days) ptCalDays.push_back(std::move(record));

  json profile = profiles_.loadGameData();
  profile["ptCalDays"] = std::move(ptCalDays);
  profile["holidays"] = std::move(holidays);
  profiles_.saveGameData(profile);
}

}  // namespace qmv::calendar
