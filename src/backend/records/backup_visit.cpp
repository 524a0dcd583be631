#include "backend/records/backup_visit.h"

#include <algorithm>

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::backend::backup_visit {
namespace {

using nlohmann::json;

void query(RestClient& rest, json where, OnFound<BackupVisit> onFound) {
  rest.getObjects(kClass, {{"where", std::move(where)}},
                  [onFound = std::move(onFound)](const ParseResponse& answer) {
                    if (onFound) onFound(readFound(answer, &read));
                  });
}

}  // namespace

BackupVisit read(const json& record) {
  return {core::readText(record, "VDate"), core::readText(record, "preEmpDateString"),
          core::readId(record, "pid"), core::readId(record, "tid")};
}

void queryPreemptiveVisits(RestClient& rest, long long parentId, const std::string& fromDate,
                           OnFound<BackupVisit> onFound) {
  query(rest, {{"parentID", parentId}, {"type", kPreemptiveType}, {"VDate", {{"$gte", fromDate}}}},
        std::move(onFound));
}

void queryVisitsSince(RestClient& rest, long long parentId, const std::string& fromDate,
                      OnFound<BackupVisit> onFound) {
  query(rest,
        {{"parentID", parentId},
         {"type", {{"$ne", kPreemptiveType}}},
         {"VDate", {{"$gte", fromDate}}}},
        std::move(onFound));
}

std::optional<BackupVisit> latestVisit(const std::vector<BackupVisit>& visits) {
  if (visits.empty()) return std::nullopt;
  std::vector<BackupVisit> sorted = visits;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.VDate < b.VDate; });
  return sorted.back();
}

}  // namespace qmv::backend::backup_visit
