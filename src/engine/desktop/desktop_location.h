#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/location.h"

namespace qmv::engine {

class Loop;

struct PositionFlag {
  bool given = false;                    // --position was on the command line
  std::optional<LocationReport> report;  // the position it names, when it is well formed
  std::string error;                     // why it is not
};

// Reads --position LAT,LON (also --position=LAT,LON) from the arguments the shell left over.
PositionFlag parsePositionFlag(const std::vector<std::string>& arguments);

// The simulator's position source: the position given by --position, else the system's own
// source where one exists (looked up when first started), else none, so that both the found and
// the missing position can be tried by hand. Nothing, with the error, when --position is malformed.
std::unique_ptr<Location> makeDesktopLocation(Loop& loop, const std::vector<std::string>& arguments,
                                              std::string& error);

}  // namespace qmv::engine
