#pragma once

#include <string>

namespace qmv::bench {

// A goal of the run, declared where its benchmark is (at namespace scope, so that the run knows
// every goal before any benchmark runs). The goal reads "< LIMIT …" or "<= LIMIT …"; the run ends
// by printing every goal as "NAME: VALUE UNIT (goal GOAL)", or as not measured, and fails when a
// goal is missed or was not measured.
class Goal {
 public:
  Goal(std::string name, std::string unit, std::string goal);
  // Reporting again replaces the figure.
  void report(double value) const;

 private:
  std::string name_;
};

// A figure that is no goal of its own (the reference a goal is measured against), printed as
// "NAME: VALUE UNIT (NOTE)" with the goals.
void reportFigure(const std::string& name, double value, const std::string& unit,
                  const std::string& note);

// The repository's folder, for assets and shared traces (given as --qmv-source DIR).
const std::string& sourceDir();

}  // namespace qmv::bench
