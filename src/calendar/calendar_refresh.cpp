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

constexpr int kCalendarDaysBack = 30;

}  // namespace

CalendarRefresh::CalendarRefresh(backend::RestClient& rest, core::ProfileStore& profiles,
                                 engine::Loop& loop)
    : rest_(rest), profiles_(profiles), loop_(loop) {}

void CalendarRefresh::getPreemptivesAndPtCalDays() {
  backend::backup_visit::queryPreemptiveVisits(
      rest_, core::readId(profiles_.loadGameData(), "parentID"), core::localDateText(loop_.now()),
      [this](backend::Found<backend::backup_visit::BackupVisit> found) {
        backupVisitCallback(found);
      });
}

void CalendarRefresh::backupVisitCallback(
    const backend::Found<backend::backup_visit::BackupVisit>& found) {
  json profile = profiles_.loadGameData();
  if (found.ok) {
    json preemptives = json::array();
    for (const auto& visit : found.records) {
      preemptives.push_back(json::array({visit.VDate, visit.preEmpDateString, visit.pid}));
    }
    profile["preemptives"] = std::move(preemptives);
    profiles_.saveGameData(profile);
  }
  backend::patient_cal_day::queryMakeupDays(
      rest_, core::readId(profile, "parentID"),
      core::localDateTextDaysBefore(loop_.now(), kCalendarDaysBack),
      [this](backend::Found<backend::patient_cal_day::PatientCalDay> found) {
        ptCalDayCallback(found);
      });
}

void CalendarRefresh::ptCalDayCallback(
    const backend::Found<backend::patient_cal_day::PatientCalDay>& found) {
  if (!found.ok) return;
  std::vector<std::pair<std::int64_t, json>> days;
  json holidays = json::array();
  for (const auto& day : found.records) {
    // A day without a readable start time cannot be placed in a week: it is left out.
    if (const auto startMs = isoTimeToEpochMs(day.NSStartTime)) {
      days.emplace_back(*startMs, *makeTimeStampFull(day.NSStartTime));
    }
    for (const auto& period : day.preEmpDates) {
      if (std::find(holidays.begin(), holidays.end(), period) == holidays.end()) {
        holidays.push_back(period);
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
