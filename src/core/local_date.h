#pragma once

#include <cstdint>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qmv::core {

// Local dates and times after the C library's local time (TZ honoured), from a clock reading in
// milliseconds since the epoch (Loop::now()).

// "%Y-%m-%d": the form of every date the app writes and compares on the backend.
std::string localDateText(std::int64_t epochMs);
// The same form for the day `days` before (negative: after) the given moment, counted in
// calendar days, so that a change to or from daylight saving time does not shift it.
std::string localDateTextDaysBefore(std::int64_t epochMs, int days);
// "%Y-%m-%d %H:%M": when a record was posted, to the minute.
std::string localMinuteText(std::int64_t epochMs);

// The C library's fields of a date and time (month 1-12), with daylight saving left to the zone.
std::tm brokenDownTime(int year, int month, int day, int hour, int minute, int second);

// The moment a local date and time names, in milliseconds since the epoch; the zone's rule for
// that day decides about daylight saving, and fields past their range carry over. In the hour
// that the clock shows twice when it falls back, `daylightSaving` (a date record's `isdst`) tells
// the earlier reading from the later; a flag that does not fit the time is not followed.
std::int64_t localEpochMs(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0, std::optional<bool> daylightSaving = std::nullopt);

// The broken-down local time as the profile stores it: year, month (1-12), day, hour, min, sec,
// wday (1 = Sunday ... 7 = Saturday), yday and isdst.
nlohmann::json dateRecord(std::int64_t epochMs);

}  // namespace qmv::core
