#include "backend/records/patient_cal_day.h"

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::backend::patient_cal_day {

using nlohmann::json;

PatientCalDay read(const json& record) {
  PatientCalDay day;
  if (!record.is_object()) return day;
  const auto start = record.find("NSStartTime");
  if (start != record.end() && start->is_object()) day.NSStartTime = core::readText(*start, "iso");
  const auto dates = record.find("preEmpDates");
  if (dates != record.end() && (dates->is_array() || dates->is_object())) {
    for (const auto& value : *dates) {
      if (value.is_string()) day.preEmpDates.push_back(value.get<std::string>());
    }
  }
  return day;
}

void queryMakeupDays(RestClient& rest, long long parentId, const std::string& fromDate,
                     OnFound<PatientCalDay> onFound) {
  const json where{
      {"parentID", parentId}, {"makeupType", kMakeupDay}, {"VDate", {{"$gte", fromDate}}}};
  rest.getObjects(kClass, {{"where", where}},
                  [onFound = std::move(onFound)](const ParseResponse& answer) {
                    if (onFound) onFound(readFound(answer, &read));
                  });
}

}  // namespace qmv::backend::patient_cal_day
