/*
 * Reads and deletes records of the local backend through the live client, one awaited request at a
 * time. Both other functions start from liveRecords, so a failed query fails the running test
 * there.
 */
#include "support/live_records.h"

#include <gtest/gtest.h>

namespace qmv::testing {
namespace {

// Sent with each query, since Parse returns only 100 records when no limit is named.
constexpr int kLargePage = 1000;

}  // namespace

std::vector<nlohmann::json> liveRecords(LiveBackend& live, const std::string& cls,
                                        const nlohmann::json& where) {
  const auto answer = live.await([&](auto cb) {
    live.client().getObjects(cls, {{"where", where}, {"limit", kLargePage}}, cb);
  });
  // EXPECT records the failure but does not leave the function.
  EXPECT_TRUE(answer.ok()) << cls << ": " << answer.error.value_or("");
  const nlohmann::json results = answer.resultList();
  return {results.begin(), results.end()};
}

std::set<long long> parentsOfCurrentPatients(LiveBackend& live) {
  std::set<long long> parents;
  for (const auto& patient : liveRecords(live, "PatientFile", {{"discharged", 0}})) {
    // A missing ID or parentID reads as 0 and is skipped; two patients with parentID 7 yield one
    // entry.
    if (patient.value("ID", 0LL) > 0 && patient.value("parentID", 0LL) > 0) {
      parents.insert(patient["parentID"].get<long long>());
    }
  }
  return parents;
}

void removeLiveRecords(LiveBackend& live, const std::string& cls, const nlohmann::json& where) {
  // The matches are read in full before the first deletion, so deleting does not disturb the list
  // being walked.
  for (const auto& record : liveRecords(live, cls, where)) {
    live.await([&](auto cb) { live.client().deleteObject(cls, record.value("objectId", ""), cb); });
  }
}

}  // namespace qmv::testing
