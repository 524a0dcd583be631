#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmv::scenes {

// User names match whatever their letter case, also for the letters of Spanish names (Ñ, Á).
bool sameUserName(std::string_view a, std::string_view b);

// The entries of a parent list (one per child) that name a user, in the order of the list.
std::vector<std::string> namedEntries(std::string_view parentList);
// Those whose `username` value is the given name as a whole, never a name that merely contains
// it.
std::vector<std::string> userEntries(std::string_view parentList, std::string_view username);

}  // namespace qmv::scenes
