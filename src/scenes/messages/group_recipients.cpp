#include "scenes/messages/group_recipients.h"

#include <nlohmann/json.hpp>

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::scenes {
namespace {

constexpr const char* kPatientFile = "PatientFile";
// Parse Server's own page size when a query names none.
constexpr std::size_t kPageSize = 100;

}  // namespace

GroupRecipients::GroupRecipients(backend::RestClient& rest) : rest_(rest) {}

void GroupRecipients::queryForAllPatients(OnCollected onCollected) {
  lifetime_.renew();
  onCollected_ = std::move(onCollected);
  found_.clear();
  queryPage("");
}

// Pages follow the objectId, which every record has once and which records added or discharged
// meanwhile cannot shift, as they would shift a count of records to skip.
void GroupRecipients::queryPage(const std::string& afterObjectId) {
  nlohmann::json where = {{"discharged", 0}};
  if (!afterObjectId.empty()) where["objectId"] = {{"$gt", afterObjectId}};
  const nlohmann::json query = {{"where", where}, {"order", "objectId"}, {"limit", kPageSize}};
  rest_.getObjects(kPatientFile, query,
                   lifetime_.bind([this, afterObjectId](const backend::ParseResponse& answer) {
                     const auto patients = answer.resultList();
                     if (!answer.ok()) {
                       if (onCollected_) onCollected_(std::nullopt);
                       return;
                     }
                     for (const auto& patient : patients) {
                       const long long parentId = core::readId(patient, "parentID");
                       if (core::readId(patient, "ID") > 0 && parentId > 0) found_.insert(parentId);
                     }
                     const std::string last =
                         patients.empty() ? "" : core::readText(patients.back(), "objectId");
                     if (patients.size() < kPageSize) {
                       if (onCollected_)
                         onCollected_(std::vector<long long>(found_.begin(), found_.end()));
                       return;
                     }
                     // A full page whose last record has no id to go on from cannot be followed.
                     if (last.empty() || last <= afterObjectId) {
                       if (onCollected_) onCollected_(std::nullopt);
                       return;
                     }
                     queryPage(last);
                   }));
}

}  // namespace qmv::scenes
