#include "calendar/time_stamps.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/local_date.h"

namespace qmv::calendar {

namespace {

// No date the app shows lies a million years, days or seconds away; a field beyond that reads as
// missing, before the arithmetic on it can overflow.
constexpr double kFarthestField = 1e6;

int field(const nlohmann::json& record, const char* name) {
  const auto it = record.find(name);
  if (it == record.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  return std::fabs(value) <= kFarthestField ? static_cast<int>(value) : 0;
}

}  // namespace

std::optional<std::int64_t> isoTimeToEpochMs(const std::string& isoText) {
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, used = 0;
  unsigned fraction = 0;
  if (std::sscanf(isoText.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%u%n", &year, &month, &day, &hour, &min,
                  &sec, &fraction, &used) != 7 ||
      used + 1 != static_cast<int>(isoText.size()) || isoText.back() != 'Z' || hour > 23 ||
      min > 59 || sec > 59) {
    return std::nullopt;
  }
  std::tm utc = core::brokenDownTime(year, month, day, hour, min, sec);
  const std::time_t seconds = timegm(&utc);
  // A day the calendar does not have (30 February) would roll over into the next month.
  if (utc.tm_year != year - 1900 || utc.tm_mon != month - 1 || utc.tm_mday != day) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(seconds) * 1000;
}

std::optional<nlohmann::json> makeTimeStampFull(const std::string& isoText) {
  // The zone's offset on that day, not today's, so a time from before a clock change keeps its
  // hour.
  const std::optional<std::int64_t> epochMs = isoTimeToEpochMs(isoText);
  if (!epochMs) return std::nullopt;
  return core::dateRecord(*epochMs);
}

nlohmann::json localMidnight(int year, int month, int day) {
  return core::dateRecord(core::localEpochMs(year, month, day));
}

std::int64_t localTimeOf(const nlohmann::json& record) {
  if (!record.is_object()) return 0;
  const auto isdst = record.find("isdst");
  const std::optional<bool> daylightSaving =
      isdst != record.end() && isdst->is_boolean() ? std::optional<bool>(*isdst) : std::nullopt;
  return core::localEpochMs(field(record, "year"), field(record, "month"), field(record, "day"),
                            field(record, "hour"), field(record, "min"), field(record, "sec"),
                            daylightSaving);
}

std::optional<nlohmann::json> makeTimeStampFlipped(const std::string& dateText) {
  int year = 0, month = 0, day = 0, used = 0;
  if (dateText.size() != 10 ||
      std::sscanf(dateText.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 ||
      used != 10) {
    return std::nullopt;
  }
  nlohmann::json midnight = localMidnight(year, month, day);
  // As above: no rolling over from a day that does not exist.
  if (midnight["year"] != year || midnight["month"] != month || midnight["day"] != day) {
    return std::nullopt;
  }
  return midnight;
}

}  // namespace qmv::calendar
