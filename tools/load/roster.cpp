/*
 * Loads the practice into one flat list in which a person's position is the number of their phone.
 * Therapists are put in before parents, and shardOf relies on that order to find a parent's
 * therapist by arithmetic alone.
 */
#include "roster.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/record_fields.h"

namespace qmv::load {

Roster Roster::read(const std::filesystem::path& directoryFile) {
  std::ifstream in(directoryFile);
  // Parsing without exceptions turns a missing or broken file into a discarded value, which is no
  // object, so it ends in the same error as a file without the two lists.
  const nlohmann::json directory = nlohmann::json::parse(in, nullptr, false);
  if (!directory.is_object() || !directory.contains("parents") ||
      !directory.contains("therapists")) {
    throw std::runtime_error("no practice directory in " + directoryFile.string());
  }
  Roster roster;
  for (const auto& t : directory["therapists"]) {
    roster.people.push_back({false, core::readId(t, "tid"), core::readText(t, "username"),
                             core::readText(t, "password"),
                             core::readText(t, "firstName") + " " + core::readText(t, "lastName")});
  }
  for (const auto& p : directory["parents"]) {
    roster.people.push_back({true, core::readId(p, "parentid"), core::readText(p, "username"),
                             core::readText(p, "password"), core::readText(p, "name")});
  }
  return roster;
}

// Both the role and the id must match, so a parent and a therapist may share a number.
std::optional<std::size_t> Roster::phoneOf(bool parent, long long id) const {
  for (std::size_t i = 0; i < people.size(); ++i) {
    if (people[i].parent == parent && people[i].id == id) return i;
  }
  return std::nullopt;
}

// With 3 therapists and 2 shards, phone 4 is parent 1, goes with therapist 1 and lands in shard 1;
// phone 6 wraps round to therapist 0 and shard 0.
std::size_t Roster::shardOf(std::size_t phone, std::size_t shards) const {
  const auto therapists = static_cast<std::size_t>(
      std::count_if(people.begin(), people.end(), [](const Person& p) { return !p.parent; }));
  if (shards <= 1 || therapists == 0) return 0;
  // The roster holds the therapists first, then the parents in their order.
  const std::size_t therapist = phone < therapists ? phone : (phone - therapists) % therapists;
  return therapist % shards;
}

}  // namespace qmv::load
