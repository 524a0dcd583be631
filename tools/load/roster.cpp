/*
 * Reads the practice's directory JSON into one flat list of people, therapists first and parents
 * after them, and finds a person's place in it again by kind and id. That place is also the number
 * of the person's phone, so the order made here carries meaning.
 */
#include "roster.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/record_fields.h"

namespace qmv::load {

Roster Roster::read(const std::filesystem::path& directoryFile) {
  std::ifstream in(directoryFile);
  const nlohmann::json directory = nlohmann::json::parse(in, nullptr, false);
  // Parsing runs without exceptions, so unreadable or malformed input gives a discarded value that
  // fails is_object() and ends in this same throw.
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

std::optional<std::size_t> Roster::phoneOf(bool parent, long long id) const {
  for (std::size_t i = 0; i < people.size(); ++i) {
    if (people[i].parent == parent && people[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace qmv::load
