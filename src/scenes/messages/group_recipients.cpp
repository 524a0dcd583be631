/*
 * Gathers parent ids in found_ through a chain of queries: each answer either asks for the page
 * after its last record or ends the chain by handing the list, or none, to onCollected_.
 */
#include "scenes/messages/group_recipients.h"

#include "backend/records/patient_file.h"

namespace qmv::scenes {
GroupRecipients::GroupRecipients(backend::RestClient& rest) : rest_(rest) {}

void GroupRecipients::queryForAllPatients(OnCollected onCollected) {
  lifetime_.renew();
  onCollected_ = std::move(onCollected);
  found_.clear();
  queryPage("");
}

void GroupRecipients::queryPage(const std::string& afterObjectId) {
  namespace patient_file = backend::patient_file;
  patient_file::queryCurrentPatientsPage(
      rest_, afterObjectId,
      lifetime_.bind([this, afterObjectId](backend::Found<patient_file::PatientFile> found) {
        if (!found.ok) {
          if (onCollected_) onCollected_(std::nullopt);
          return;
        }
        const auto& patients = found.records;
        for (const auto& patient : patients) {
          // Two children of parent 12 add 12 once, and files without positive ids are passed over.
          if (patient.ID > 0 && patient.parentID > 0) found_.insert(patient.parentID);
        }
        const std::string last = patients.empty() ? "" : patients.back().objectId;
        // A short page is the last. Patients that fill their pages exactly cost one more query,
        // which comes back empty.
        if (patients.size() < patient_file::kCurrentPatientsPageSize) {
          if (onCollected_) onCollected_(std::vector<long long>(found_.begin(), found_.end()));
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
