#include "scenes/messages/list_builder.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "backend/directory_text.h"
#include "backend/rest_client.h"
#include "core/profile_store.h"
#include "core/record_fields.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;

// The developer is always offered to parents; test and system accounts never are.
constexpr long long kAlwaysAllowed = 5;
constexpr std::array<long long, 3> kNeverListed = {9, 106, 107};
constexpr std::array<const char*, 3> kNeverListedText = {"9", "106", "107"};
// A full name of at most this many bytes is no real name.
constexpr std::size_t kShortestNameBytes = 4;

// The places of a patient record that name the child's therapists, in the order they are read.
constexpr std::array<const char*, 18> kTherapistFields = {
    "ptTID1",   "ptTID1_1", "ptTID1_2", "ptTID1_3", "ptTID1_4", "ptTID2",
    "ptTID2_1", "ptTID2_2", "ptTID2_3", "sid1",     "sid1_1",   "sid1_2",
    "sid1_3",   "sid1_4",   "sid2",     "sid2_1",   "sid2_2",   "sid2_3"};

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
    const bool listed = name.size() > kShortestNameBytes && (active == "1" || active == "2");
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
        std::erase_if(entries, [id](const auto& e) { return e.id == id; });
      }
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.name < b.name; });
  std::stable_partition(entries.begin(), entries.end(), isOffice);
  return entries;
}

ListEntries parentEntries(const json& parentIDs) {
  ListEntries entries;
  if (!parentIDs.is_array()) return entries;
  for (std::size_t i = 0; i + 1 < parentIDs.size(); i += 2) {
    const auto& name = parentIDs[i];
    entries.push_back({ListEntry::Type::Parent, core::readId(parentIDs[i + 1]),
                       name.is_string() ? name.get<std::string>() : std::string()});
  }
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
  profile["tids"] = json::array();
  profile["tNames"] = json::array();
  profiles_.saveGameData(profile);
  const core::ProfileView user = core::profileView(profile);
  if (user.visitor) {
    onBuilt_(Viewer::Visitor, {signatureRow()});
  } else if (user.isParent()) {
    queryForOfficeTherapists();
  } else {
    queryForPatients();
  }
}

void ListBuilder::saveTids() {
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
  rest_.getObjects("TherapistFile", {{"where", {{"office", 1}, {"officeShow", 1}}}},
                   lifetime_.bind([this](const backend::ParseResponse& answer) {
                     if (!answer.ok()) complete_ = false;
                     for (const auto& record : answer.resultList()) {
                       if (core::readFlag(record, "notActive") || !record.contains("ID")) continue;
                       const long long id = core::readId(record, "ID");
                       if (!contains(tids_, id)) tids_.push_back(id);
                     }
                     saveTids();
                     if (!contains(tids_, kAlwaysAllowed)) tids_.push_back(kAlwaysAllowed);
                     queryForTherapists(0);
                   }));
}

void ListBuilder::queryForTherapists(std::size_t index) {
  const std::vector<long long> pids = profiles_.view().pids;
  if (index >= pids.size()) {
    directory_.requestTherapistList(lifetime_.bind(
        [this](const backend::DirectoryAnswer& answer) { networkListenerParent(answer); }));
    return;
  }
  rest_.getObjects("PatientFile", {{"where", {{"ID", pids[index]}}}},
                   lifetime_.bind([this, index](const backend::ParseResponse& answer) {
                     if (!answer.ok()) complete_ = false;
                     const auto results = answer.resultList();
                     if (!results.empty() && results.front().is_object()) {
                       const auto& record = results.front();
                       if (onPatientFile_) onPatientFile_(record);
                       const std::string child = core::readText(record, "name");
                       for (const char* field : kTherapistFields) {
                         if (!record.contains(field)) continue;
                         const long long id = core::readId(record, field);
                         if (id != 0 && !neverListed(id) && !contains(tids_, id))
                           tids_.push_back(id);
                         if (id != 0) noteChild(id, child);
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
  if (!answer.failed({backend::kEmptyTherapistList})) {
    therapists = directoryTherapists(answer.text, tids_);
  }
  for (auto& therapist : therapists) therapist.children = childrenOf_[therapist.id];
  ListEntries entries{divider("Therapists")};
  entries.insert(entries.end(), therapists.begin(), therapists.end());
  entries.push_back(signatureRow());

  // Every row's id is in the allow-list already: it is kept there once, as a number.
  auto profile = profiles_.loadGameData();
  json names = json::array();
  for (const auto& therapist : therapists) names.push_back(therapist.name);
  profile["tids"] = tids_;
  profile["tNames"] = std::move(names);
  profiles_.saveGameData(profile);
  onBuilt_(Viewer::Parent, std::move(entries));
}

void ListBuilder::queryForPatients() {
  const long long therapistId = profiles_.view().therapistID;
  rest_.getObjects("TherapistFile", {{"where", {{"ID", therapistId}}}},
                   lifetime_.bind([this](backend::ParseResponse&& answer) {
                     if (!answer.ok()) complete_ = false;
                     json results = std::move(answer).resultList();
                     ListEntries entries;
                     if (!results.empty() && results.front().is_object()) {
                       // Thousands of parents: the list is moved along, never copied.
                       json& record = results.front();
                       const auto stored = record.find("parentIDs");
                       json parentIDs = stored == record.end() ? json::array() : std::move(*stored);
                       entries.push_back(divider("Patients"));
                       auto parents = parentEntries(parentIDs);
                       entries.insert(entries.end(), std::make_move_iterator(parents.begin()),
                                      std::make_move_iterator(parents.end()));
                       auto profile = profiles_.loadGameData();
                       profile["parentIDs"] = std::move(parentIDs);
                       profiles_.saveGameData(std::move(profile));
                     }
                     onBuilt_(Viewer::Therapist, std::move(entries));
                   }));
}

}  // namespace qmv::scenes
