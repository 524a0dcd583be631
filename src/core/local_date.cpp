#include "core/local_date.h"

#include <cstdio>
#include <ctime>

namespace qmv::core {
namespace {

std::tm localTime(std::int64_t epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string format(const std::tm& local) {
  char text[40];  // room for any int, so the compiler sees no truncation
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

bool sameWallTime(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

std::string localDateText(std::int64_t epochMs) { return format(localTime(epochMs)); }

std::string localDateTextDaysBefore(std::int64_t epochMs, int days) {
  std::tm local = localTime(epochMs);
  local.tm_mday -= days;
  local.tm_hour = 12;  // midday: far from any daylight-saving jump
  local.tm_isdst = -1;
  std::mktime(&local);  // normalises the day into month and year
  return format(local);
}

std::string localMinuteText(std::int64_t epochMs) {
  const std::tm local = localTime(epochMs);
  char text[64];
  std::snprintf(text, sizeof text, "%s %02d:%02d", format(local).c_str(), local.tm_hour,
                local.tm_min);
  return text;
}

std::tm brokenDownTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;  // the zone's rule for that day decides
  return fields;
}

std::int64_t localEpochMs(int year, int month, int day, int hour, int minute, int second,
                          std::optional<bool> daylightSaving) {
  const std::tm fields = brokenDownTime(year, month, day, hour, minute, second);
  std::tm guessed = fields;
  const std::time_t guess = std::mktime(&guessed);
  if (daylightSaving && guessed.tm_isdst >= 0 && (guessed.tm_isdst > 0) != *daylightSaving) {
    std::tm flagged = fields;
    flagged.tm_isdst = *daylightSaving ? 1 : 0;
    const std::time_t other = std::mktime(&flagged);
    // mktime moves a time whose flag is wrong for it by the zone's saving; only when the clock
    // then shows the same wall time is this the other reading of a repeated hour.
    if ((flagged.tm_isdst > 0) == *daylightSaving && sameWallTime(flagged, guessed)) {
      return static_cast<std::int64_t>(other) * 1000;
    }
  }
  return static_cast<std::int64_t>(guess) * 1000;
}

nlohmann::json dateRecord(std::int64_t epochMs) {
  const std::tm local = localTime(epochMs);
  return {
      {"year", local.tm_year + 1900}, {"month", local.tm_mon + 1}, {"day", local.tm_mday},
      {"hour", local.tm_hour},        {"min", local.tm_min},       {"sec", local.tm_sec},
      {"wday", local.tm_wday + 1},    {"yday", local.tm_yday + 1}, {"isdst", local.tm_isdst > 0}};
}

}  // namespace qmv::core
