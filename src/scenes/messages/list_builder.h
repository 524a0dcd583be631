#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/directory_client.h"
#include "backend/records/patient_file.h"
#include "backend/records/therapist_file.h"
#include "engine/lifetime.h"
#include "scenes/messages/list_entry.h"

namespace qmv::core {
class ProfileStore;
}
namespace qmv::backend {
class RestClient;
}

namespace qmv::scenes {

enum class Viewer { Visitor, Parent, Therapist };

// Who the signed-in user can write to, found once per run. A parent's list is the therapists
// that the backend links to the children (and the office entries), as far as the directory lists
// them as active, under the names the directory gives; a therapist's list is the parents that the
// backend keeps on the therapist's own record; a visitor's list needs no query. The phases run
// one request at a time, each going on when its request fails.
class ListBuilder {
 public:
  using OnBuilt = std::function<void(Viewer viewer, ListEntries entries)>;
  // Every patient record read on the way, so the language preference can follow it.
  using OnPatientFile = std::function<void(const backend::patient_file::PatientFile& ptFile)>;

  ListBuilder(backend::RestClient& rest, backend::DirectoryClient& directory,
              core::ProfileStore& profiles, OnPatientFile onPatientFile);

  // Builds the rows for whoever is signed in; `onBuilt` hears them once.
  void configureView(OnBuilt onBuilt);
  // False when a request of the last building went unanswered, so its list may lack rows that
  // exist; the list is worth building again once the services answer.
  bool complete() const { return complete_; }

 private:
  void queryForOfficeTherapists();
  void queryForTherapists(std::size_t index);
  // The top bar of a conversation names the children a therapist sees.
  void noteChild(long long therapistId, const std::string& child);
  // The directory's therapist list has answered: the parent's rows are built from it.
  void networkListenerParent(const backend::DirectoryAnswer& answer);
  void queryForPatients();
  void saveTids();

  backend::RestClient& rest_;
  backend::DirectoryClient& directory_;
  core::ProfileStore& profiles_;
  OnPatientFile onPatientFile_;
  OnBuilt onBuilt_;
  std::vector<long long> tids_;
  std::map<long long, std::vector<std::string>> childrenOf_;
  bool complete_ = true;
  engine::Lifetime lifetime_;
};

// The therapist rows of a parent's list from the directory's therapist list, limited to the
// allow-list `tids`; a directory therapist who is allowed but inactive or nameless leaves it.
// Sorted by name with the office entries first.
ListEntries directoryTherapists(const std::string& therapistList, std::vector<long long>& tids);

// A therapist's rows from the `parentIDs` of the own record: name, id, name, id, ...
ListEntries parentEntries(const std::vector<backend::therapist_file::ParentEntry>& parents);

}  // namespace qmv::scenes
