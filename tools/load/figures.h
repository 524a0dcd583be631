#pragma once

#include <string>
#include <vector>

namespace qmv::load {

// One figure of a run, printed in the benchmarks' form: `NAME: VALUE UNIT (goal GOAL)`, marked
// MISSED when its goal is missed.
struct Figure {
  std::string name;
  double value;
  std::string unit;
  std::string goal;
  bool met;
};

std::string fixed(double value, int decimals);

// Prints each figure; true when every goal is met.
bool printFigures(const std::vector<Figure>& figures);

}  // namespace qmv::load
