#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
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
// The parents a group message is for: those of the current patients, each once.
std::set<long long> parentsOfCurrentPatients(LiveBackend& live);

}  // namespace qmv::testing
