#pragma once

#include <optional>
#include <string>

namespace qmv::bench {

// A goal's text read as its comparison: "< 1 %", "<= 1.5 (flat)". Nothing when it does not begin
// with one, which makes the goal one that cannot be met.
struct Limit {
  bool inclusive = false;
  double value = 0;
  bool met(double figure) const { return inclusive ? figure <= value : figure < value; }
};
std::optional<Limit> readLimit(const std::string& goal);

}  // namespace qmv::bench
