#pragma once

#include <string>

namespace qmv::bench {

// A figure a benchmark measured against its goal; the run ends by printing every one as
// "NAME: VALUE UNIT (goal GOAL)". Reporting a name again replaces its figure.
void reportGoal(const std::string& name, double value, const std::string& unit,
                const std::string& goal);

// The repository's folder, for assets and shared traces (given as --qmv-source DIR).
const std::string& sourceDir();

}  // namespace qmv::bench
