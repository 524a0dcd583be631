#pragma once

#include <string>
#include <vector>

#include "backend/records/found_records.h"

namespace qmv::backend {

class RestClient;

// The backend class `PatientCalDay`: a day of a parent's therapy calendar.
namespace patient_cal_day {

inline constexpr const char* kClass = "PatientCalDay";
// `makeupType` of a make-up day.
inline constexpr int kMakeupDay = 1;

struct PatientCalDay {
  // `NSStartTime` as its ISO text; empty when the record has none.
  std::string NSStartTime{};
  // The holiday period texts of `preEmpDates`, which arrives as a list or as a map.
  std::vector<std::string> preEmpDates{};
};

PatientCalDay read(const nlohmann::json& record);

// The parent's make-up days from `fromDate` on.
void queryMakeupDays(RestClient& rest, long long parentId, const std::string& fromDate,
                     OnFound<PatientCalDay> onFound);

}  // namespace patient_cal_day
}  // namespace qmv::backend
