#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qmv::calendar {

// The practice's calendar as the holiday plan sees it. "Now" is a clock reading in milliseconds
// since the epoch (Loop::now()); days are local; results are date records of local midnight.

// This year's floating holidays.
nlohmann::json calculateLaborDay(std::int64_t nowMs);
nlohmann::json calculateThanksgiving(std::int64_t nowMs);
nlohmann::json calculateMemorialDay(std::int64_t nowMs);

// The days the practice closes, in the order the plan lists them: 1 January, 4 July, Labor Day,
// Thanksgiving, 24, 25 and 31 December of this year, 1 January of the next, Memorial Day.
std::vector<nlohmann::json> knownHolidays(std::int64_t nowMs);

// Weekday abbreviations by `wday` (1 = Sunday ... 7 = Saturday); empty for any other number.
std::string returnWkDayString(int wday);
std::string returnWkDayStringSpan(int wday);

// The patients' usual visit days: the calendar days (`ptCalDays` of the profile) of the latest
// Saturday-to-Friday week, ended today or before, that has any, looking back four weeks at most.
std::vector<nlohmann::json> usualVisitDays(const nlohmann::json& ptCalDays, std::int64_t nowMs);

}  // namespace qmv::calendar
