#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qmv::calendar {

// The holiday question of the signature screen, in the profile's language form: the first two
// rows of its question list.
struct HolidayPlan {
  std::string title;         // "ST Plan: <holiday> (<dates>)"
  std::string scheduleLine;  // the usual visit days, dated inside the holiday period in date order
};

// The Spanish name of a holiday, by the first known English name that the text contains; a name
// it does not know stays as it is.
std::string returnHolidaySpan(const std::string& name);

// The plan for the first coming holiday period (the profile's `holidays`) with fewer pre-emptive
// visits booked (`preemptives`) than the patients have usual visit days (`ptCalDays`), and in
// which one of those days falls; nothing when no period qualifies.
std::optional<HolidayPlan> holidayPlan(const nlohmann::json& profile, std::int64_t nowMs);

}  // namespace qmv::calendar
