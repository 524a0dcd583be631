/*
 * Fetches directory records and turns their JSON into `TherapistFile` values. Each public query
 * only chooses a `where` filter; the shared `query` sends it and has `readFound` apply `read` to
 * what comes back. `parentIDsJson` goes the other way, from parsed parents to the flat list.
 */
#include "backend/records/therapist_file.h"

#include <charconv>
#include <cmath>

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::backend::therapist_file {
namespace {

using nlohmann::json;

// `latestMessengerUpdate` is a number, or a text that holds one.
std::optional<double> versionNumber(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  double number = 0;
  // `from_chars` stops at the first character it cannot use, so "2.5" is a number while "2.5b"
  // leaves `end` short of the text and is none. It also accepts "inf", which the finite check
  // turns away.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

void query(RestClient& rest, json where, OnFound<TherapistFile> onFound) {
  rest.getObjects(kClass, {{"where", std::move(where)}},
                  [onFound = std::move(onFound)](const ParseResponse& answer) {
                    if (onFound) onFound(readFound(answer, &read));
                  });
}

}  // namespace

TherapistFile read(const json& record) {
  TherapistFile file;
  if (!record.is_object()) return file;
  file.objectId = core::readText(record, "objectId");
  // Presence is kept apart from the value, because 0 is a real `ID`.
  file.hasID = record.contains("ID");
  file.ID = core::readId(record, "ID");
  file.notActive = core::readFlag(record, "notActive");
  const auto parents = record.find("parentIDs");
  if (parents != record.end() && parents->is_array()) {
    file.parentIDs.reserve(parents->size() / 2);
    // Takes name and id as a pair; `i + 1` drops a last name without an id, so five elements give
    // two parents. A name that is not text becomes empty, and its id is still kept.
    for (std::size_t i = 0; i + 1 < parents->size(); i += 2) {
      const auto& name = (*parents)[i];
      file.parentIDs.push_back({name.is_string() ? name.get<std::string>() : std::string(),
                                core::readId((*parents)[i + 1])});
    }
  }
  const auto latest = record.find("latestMessengerUpdate");
  if (latest != record.end()) file.latestMessengerUpdate = versionNumber(*latest);
  return file;
}

json parentIDsJson(const std::vector<ParentEntry>& parents) {
  // Starts as an array so that no parents give `[]` and not null.
  json list = json::array();
  for (const auto& parent : parents) {
    list.push_back(parent.name);
    list.push_back(parent.id);
  }
  return list;
}

void queryVersionRecord(RestClient& rest, OnFound<TherapistFile> onFound) {
  query(rest, {{"ID", 0}}, std::move(onFound));
}

void queryOfficeAccounts(RestClient& rest, OnFound<TherapistFile> onFound) {
  query(rest, {{"office", 1}, {"officeShow", 1}}, std::move(onFound));
}

void queryTherapist(RestClient& rest, long long therapistId, OnFound<TherapistFile> onFound) {
  query(rest, {{"ID", therapistId}}, std::move(onFound));
}

}  // namespace qmv::backend::therapist_file
