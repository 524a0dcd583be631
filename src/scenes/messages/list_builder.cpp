/*
 * Builds the rows of the conversation list and stores the matching ids and names in the profile.
 * configureView resets the state and picks the way: a visitor gets the signature row at once, a
 * parent goes through the office accounts, one query per patient and then the directory, and
 * anyone else gets the parents from their therapist record. On the parent's way tids_ gathers the
 * allowed ids, and directoryTherapists prunes it against the directory. A failed query clears
 * complete_ but does not stop the chain, so onBuilt_ still gets what was found.
 */
#include "scenes/messages/list_builder.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "backend/directory_text.h"
#include "backend/records/patient_file.h"
#include "backend/records/therapist_file.h"
#include "backend/rest_client.h"
#include "core/profile_store.h"
#include "core/record_fields.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;

// The developer is always offered to parents; test and system accounts never are.
constexpr long long kAlwaysAllowed = 5;
// The same ids twice: as numbers for the patient files, as text for the directory's tid. A change
// to one list needs the same change in the other.
constexpr std::array<long long, 3> kNeverListed = {9, 106, 107};
constexpr std::array<const char*, 3> kNeverListedText = {"9", "106", "107"};
// A full name of at most this many bytes is no real name.
constexpr std::size_t kShortestNameBytes = 4;

bool contains(const std::vector<long long>& ids, long long id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool neverListed(long long id) {
  return std::find(kNeverListed.begin(), kNeverListed.end(), id) != kNeverListed.end();
}

ListEntry divider(const char* title) { return {ListEntry::Type::Divider, -1, title}; }
ListEntry signatureRow() { return {ListEntry::Type::Button, -1, ""}; }

bool isOffice(const ListEntry& entry) { return entry.name.find("Office") != std::string::npos; }

}  // namespace

// Rows come only for ids already in `tids`. An id whose piece does not pass as listed is erased
// from `tids`; one the directory does not mention stays there without a row.
ListEntries directoryTherapists(const std::string& therapistList, std::vector<long long>& tids) {
  ListEntries entries;
  const auto hasEntry = [&entries](long long id) {
    return std::any_of(entries.begin(), entries.end(), [id](const auto& e) { return e.id == id; });
  };
  for (const auto& piece : backend::split(therapistList, "therapist>")) {
    if (piece.find("<active>") == std::string::npos) continue;
    const auto tid = backend::tagValue(piece, "tid").value_or("");
    if (std::find(kNeverListedText.begin(), kNeverListedText.end(), tid) !=
        kNeverListedText.end()) {
      continue;
    }
    const auto name = backend::tagValue(piece, "firstName").value_or("") + " " +
                      backend::tagValue(piece, "lastName").value_or("");
    const auto active = backend::tagValue(piece, "active").value_or("");
    // The name includes the joining space: "Al" and "Bo" make 5 bytes and pass, while two missing
    // names make a single space and fail.
    const bool listed = name.size() > kShortestNameBytes && (active == "1" || active == "2");
    // erase returns the next place, so only the branches that keep an id step forward.
    for (auto place = tids.begin(); place != tids.end();) {
      if (std::to_string(*place) != tid) {
        ++place;
        continue;
      }
      const long long id = *place;
      if (listed) {
        if (!hasEntry(id)) entries.push_back({ListEntry::Type::Therapist, id, name});
        ++place;
      } else {
        place = tids.erase(place);
        // An earlier piece may have given this id a row; it goes with the id.
        std::erase_if(entries, [id](const auto& e) { return e.id == id; });
      }
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.name < b.name; });
  // Moves offices to the front and, being stable, keeps both groups sorted by name: Amy Lee, Main
  // Office, Zoe Ray becomes Main Office, Amy Lee, Zoe Ray.
  std::stable_partition(entries.begin(), entries.end(), isOffice);
  return entries;
}

ListEntries parentEntries(const std::vector<backend::therapist_file::ParentEntry>& parents) {
  ListEntries entries;
  entries.reserve(parents.size());
  for (const auto& parent : parents)
    entries.push_back({ListEntry::Type::Parent, parent.id, parent.name});
  return entries;
}

ListBuilder::ListBuilder(backend::RestClient& rest, backend::DirectoryClient& directory,
                         core::ProfileStore& profiles, OnPatientFile onPatientFile)
    : rest_(rest),
      directory_(directory),
      profiles_(profiles),
      onPatientFile_(std::move(onPatientFile)) {}

void ListBuilder::configureView(OnBuilt onBuilt) {
  onBuilt_ = std::move(onBuilt);
  tids_.clear();
  childrenOf_.clear();
  complete_ = true;
  auto profile = profiles_.loadGameData();
  // Emptied before any query, so ids of an earlier build do not stay in the profile while this one
  // runs.
  profile["tids"] = json::array();
  profile["tNames"] = json::array();
  profiles_.saveGameData(profile);
  const core::ProfileView user = core::profileView(profile);
  if (user.visitor) {
    // Needs no query, so the callback runs before configureView returns.
    onBuilt_(Viewer::Visitor, {signatureRow()});
  } else if (user.isParent()) {
    queryForOfficeTherapists();
  } else {
    queryForPatients();
  }
}

void ListBuilder::saveTids() {
  // Loaded afresh, since the profile may have changed between two answers and an old copy would
  // undo that.
  auto profile = profiles_.loadGameData();
  profile["tids"] = tids_;
  profiles_.saveGameData(profile);
}

void ListBuilder::noteChild(long long therapistId, const std::string& child) {
  auto& children = childrenOf_[therapistId];
  if (!child.empty() && std::find(children.begin(), children.end(), child) == children.end()) {
    children.push_back(child);
  }
}

void ListBuilder::queryForOfficeTherapists() {
  backend::therapist_file::queryOfficeAccounts(
      rest_, lifetime_.bind([this](backend::Found<backend::therapist_file::TherapistFile> found) {
        if (!found.ok) complete_ = false;
        for (const auto& office : found.records) {
          if (office.notActive || !office.hasID) continue;
          if (!contains(tids_, office.ID)) tids_.push_back(office.ID);
        }
        saveTids();
        if (!contains(tids_, kAlwaysAllowed)) tids_.push_back(kAlwaysAllowed);
        queryForTherapists(0);
      }));
}

// Asks for one patient at a time, each answer starting the next: with two pids the calls are 0, 1
// and 2, and the last turns to the directory.
void ListBuilder::queryForTherapists(std::size_t index) {
  const std::vector<long long> pids = profiles_.view().pids;
  if (index >= pids.size()) {
    directory_.requestTherapistList(lifetime_.bind(
        [this](const backend::DirectoryAnswer& answer) { networkListenerParent(answer); }));
    return;
  }
  backend::patient_file::queryPatient(
      rest_, pids[index],
      lifetime_.bind([this, index](backend::Found<backend::patient_file::PatientFile> found) {
        if (!found.ok) complete_ = false;
        if (!found.records.empty()) {
          const auto& patient = found.records.front();
          if (onPatientFile_) onPatientFile_(patient);
          for (const long long id : patient.therapistIds) {
            if (id == 0) continue;
            // Two children with therapist 31 leave one 31 in tids_ and both names under it in
            // childrenOf_.
            if (!neverListed(id) && !contains(tids_, id)) tids_.push_back(id);
            noteChild(id, patient.name);
          }
        }
        saveTids();
        queryForTherapists(index + 1);
      }));
}

void ListBuilder::networkListenerParent(const backend::DirectoryAnswer& answer) {
  // An error text in a delivered answer is what the directory knows; only a lost or refused
  // request leaves the list short of therapists who exist.
  if (answer.networkError || answer.status < 200 || answer.status > 299) complete_ = false;
  ListEntries therapists;
  // When the answer counts as failed there are no therapist rows, and tids_ keeps the ids gathered
  // so far.
  if (!answer.failed({backend::kEmptyTherapistList})) {
    therapists = directoryTherapists(answer.text, tids_);
  }
  // Filled in before the rows are copied into entries, or the copies would lack the children.
  for (auto& therapist : therapists) therapist.children = childrenOf_[therapist.id];
  ListEntries entries{divider("Therapists")};
  entries.insert(entries.end(), therapists.begin(), therapists.end());
  entries.push_back(signatureRow());

  // Every row's id is in the allow-list already: it is kept there once, as a number.
  auto profile = profiles_.loadGameData();
  json names = json::array();
  for (const auto& therapist : therapists) names.push_back(therapist.name);
  // tids keeps the order in which the ids were found, tNames that of the rows, so positions do not
  // pair them.
  profile["tids"] = tids_;
  profile["tNames"] = std::move(names);
  profiles_.saveGameData(profile);
  onBuilt_(Viewer::Parent, std::move(entries));
}

void ListBuilder::queryForPatients() {
  backend::therapist_file::queryTherapist(
      rest_, profiles_.view().therapistID,
      lifetime_.bind([this](backend::Found<backend::therapist_file::TherapistFile> found) {
        if (!found.ok) complete_ = false;
        ListEntries entries;
        // Without a record the list stays empty, with no divider either, and the stored parentIDs
        // are left as they were.
        if (!found.records.empty()) {
          const auto& parents = found.records.front().parentIDs;
          entries.push_back(divider("Patients"));
          auto rows = parentEntries(parents);
          entries.insert(entries.end(), std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.end()));
          auto profile = profiles_.loadGameData();
          profile["parentIDs"] = backend::therapist_file::parentIDsJson(parents);
          profiles_.saveGameData(std::move(profile));
        }
        onBuilt_(Viewer::Therapist, std::move(entries));
      }));
}

}  // namespace qmv::scenes
