#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qmv::load {

// One person of the generated practice, signed in on one phone of the load.
struct Person {
  bool parent = false;
  long long id = 0;  // the parent id or the therapist id
  std::string username;
  std::string password;
  std::string name;
};

// Everyone of the practice that the load's directory holds, one phone each.
struct Roster {
  std::vector<Person> people;

  // Reads the directory file of the load's seed; throws std::runtime_error when it cannot.
  static Roster read(const std::filesystem::path& directoryFile);
  std::optional<std::size_t> phoneOf(bool parent, long long id) const;
  // Which of `shards` driver processes runs the phone. The generated practice gives parent n the
  // therapists n and n + 1 (counted around): a parent goes with its first therapist, so every
  // phone keeps a partner in its own process, and a text whose partner is there stays there.
  std::size_t shardOf(std::size_t phone, std::size_t shards) const;
};

}  // namespace qmv::load
