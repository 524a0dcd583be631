#pragma once

#include <array>
#include <string>

#include "backend/records/found_records.h"

namespace qmv::backend {

class RestClient;

// The backend class `PatientFile`: one record per child, naming the child's parent and
// therapists.
namespace patient_file {

inline constexpr const char* kClass = "PatientFile";

// The places of a patient record that name the child's therapists, in the order they are read.
inline constexpr std::array<const char*, 18> kTherapistFields = {
    "ptTID1",   "ptTID1_1", "ptTID1_2", "ptTID1_3", "ptTID1_4", "ptTID2",
    "ptTID2_1", "ptTID2_2", "ptTID2_3", "sid1",     "sid1_1",   "sid1_2",
    "sid1_3",   "sid1_4",   "sid2",     "sid2_1",   "sid2_2",   "sid2_3"};

struct PatientFile {
  std::string objectId{};
  long long ID = 0;
  long long parentID = 0;
  std::string name{};
  // `langPreference` as stored; `hasLangPreference` false when the record has none.
  bool hasLangPreference = false;
  std::string langPreference{};
  // The therapist fields in kTherapistFields' order, 0 where a field is missing or empty.
  std::array<long long, kTherapistFields.size()> therapistIds{};
};

PatientFile read(const nlohmann::json& record);

// The record of one patient.
void queryPatient(RestClient& rest, long long pid, OnFound<PatientFile> onFound);
// One page of the current patients (`discharged` 0) in objectId order, after `afterObjectId`
// (from the first when empty).
inline constexpr std::size_t kCurrentPatientsPageSize = 100;
void queryCurrentPatientsPage(RestClient& rest, const std::string& afterObjectId,
                              OnFound<PatientFile> onFound);

// Writes the parent's language choice onto the patient's record.
void saveLangPreference(RestClient& rest, const std::string& objectId,
                        const std::string& langPreference, double currentUpdate);

}  // namespace patient_file
}  // namespace qmv::backend
