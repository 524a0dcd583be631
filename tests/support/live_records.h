#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/live_backend.h"

namespace qmv::testing {

// The local backend's records that meet `where`, read with the test's own client in one large
// page; empty (and a test failure) when the query fails.
std::vector<nlohmann::json> liveRecords(LiveBackend& live, const std::string& cls,
                                        const nlohmann::json& where);
// Deletes them again: what a test wrote for the shared demo accounts should not stay for the
// next test to count.
void removeLiveRecords(LiveBackend& live, const std::string& cls, const nlohmann::json& where);
// Takes what a test wrote back out of the demo practice when the test ends, so that no later
// run, tour or list meets it: each `add` names a class and the records of it to remove.
class WrittenRecords {
 public:
  explicit WrittenRecords(LiveBackend& live) : live_(live) {}
  ~WrittenRecords() {
    for (const auto& [cls, where] : wheres_) removeLiveRecords(live_, cls, where);
  }
  WrittenRecords(const WrittenRecords&) = delete;
  WrittenRecords& operator=(const WrittenRecords&) = delete;
  void add(const std::string& cls, nlohmann::json where) {
    wheres_.emplace_back(cls, std::move(where));
  }

 private:
  LiveBackend& live_;
  std::vector<std::pair<std::string, nlohmann::json>> wheres_;
};
// The parents a group message is for: those of the current patients, each once.
std::set<long long> parentsOfCurrentPatients(LiveBackend& live);

}  // namespace qmv::testing
