#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qmv::calendar {

// Date records (the profile's broken-down local time, see local_date.h) for the calendar's days.

// The backend's UTC time text ("2024-11-25T15:30:00.000Z": the fraction is required and then
// ignored) as milliseconds since the epoch; nothing for any other text.
std::optional<std::int64_t> isoTimeToEpochMs(const std::string& isoText);
// The same time as a local date record.
std::optional<nlohmann::json> makeTimeStampFull(const std::string& isoText);

// The record of local midnight of a day; days past the end of the month, or before its start,
// carry over into the next or the previous one.
nlohmann::json localMidnight(int year, int month, int day);
// The moment, in milliseconds since the epoch, that a record's local date and time name; its
// `isdst` tells the two readings of the hour that repeats when the clock falls back apart.
std::int64_t localTimeOf(const nlohmann::json& record);

// "%Y-%m-%d" text to the record of local midnight of that day; nothing for any other text.
std::optional<nlohmann::json> makeTimeStampFlipped(const std::string& dateText);

}  // namespace qmv::calendar
