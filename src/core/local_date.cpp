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

std::int64_t localEpochMs(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

nlohmann::json dateRecord(std::int64_t epochMs) {
  const std::tm local = localTime(epochMs);
  return {
      {"year", local.tm_year + 1900}, {"month", local.tm_mon + 1}, {"day", local.tm_mday},
      {"hour", local.tm_hour},        {"min", local.tm_min},       {"sec", local.tm_sec},
      {"wday", local.tm_wday + 1},    {"yday", local.tm_yday + 1}, {"isdst", local.tm_isdst > 0}};
}

}  // namespace qmv::core
