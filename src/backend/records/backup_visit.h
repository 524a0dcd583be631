#pragma once

#include <optional>
#include <string>

#include "backend/records/found_records.h"

namespace qmv::backend {

class RestClient;

// The backend class `BackupVisit`: a patient's visit with a therapist, or a pre-emptive visit
// for a holiday period.
namespace backup_visit {

inline constexpr const char* kClass = "BackupVisit";
// `type` of a pre-emptive visit.
inline constexpr int kPreemptiveType = 30;

struct BackupVisit {
  std::string VDate{};  // "%Y-%m-%d"
  std::string preEmpDateString{};
  long long pid = 0;
  long long tid = 0;
};

BackupVisit read(const nlohmann::json& record);

// The parent's pre-emptive visits from `fromDate` on.
void queryPreemptiveVisits(RestClient& rest, long long parentId, const std::string& fromDate,
                           OnFound<BackupVisit> onFound);
// The parent's other visits from `fromDate` on.
void queryVisitsSince(RestClient& rest, long long parentId, const std::string& fromDate,
                      OnFound<BackupVisit> onFound);
// The visit of the latest `VDate` (the last found of that date); none when there is none.
std::optional<BackupVisit> latestVisit(const std::vector<BackupVisit>& visits);

}  // namespace backup_visit
}  // namespace qmv::backend
