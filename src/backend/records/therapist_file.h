#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/records/found_records.h"

namespace qmv::backend {

class RestClient;

// The backend class `TherapistFile`: one record per therapist or office account of the directory,
// and the record with `ID` 0, which holds the app's latest version.
namespace therapist_file {

inline constexpr const char* kClass = "TherapistFile";

// One parent of a therapist's `parentIDs`, which lists name and id by turns.
struct ParentEntry {
  std::string name{};
  long long id = 0;
};

struct TherapistFile {
  std::string objectId{};
  bool hasID = false;  // a record without `ID` belongs to nobody
  long long ID = 0;
  bool notActive = false;
  std::vector<ParentEntry> parentIDs{};
  // Only on the version record; missing when it holds no number.
  std::optional<double> latestMessengerUpdate{};
};

TherapistFile read(const nlohmann::json& record);
// `parentIDs` as the backend and the profile keep it: name, id, name, id, ...
nlohmann::json parentIDsJson(const std::vector<ParentEntry>& parents);

// The version record (`ID` 0).
void queryVersionRecord(RestClient& rest, OnFound<TherapistFile> onFound);
// The office accounts that parents are offered (`office` 1, `officeShow` 1).
void queryOfficeAccounts(RestClient& rest, OnFound<TherapistFile> onFound);
// The record of one therapist.
void queryTherapist(RestClient& rest, long long therapistId, OnFound<TherapistFile> onFound);

}  // namespace therapist_file
}  // namespace qmv::backend
