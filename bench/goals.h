#pragma once

#include <string>
#include <vector>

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

// The middle of a run of figures (the upper middle of an even run): unlike the mean, one figure
// that met a busy moment of the machine does not move it. The run must not be empty.
double medianOf(std::vector<double> figures);

// The repository's folder, for assets and shared traces (given as --qmv-source DIR).
const std::string& sourceDir();

// Opens the group of the bench file being initialised: the benchmarks registered after it, up to
// the next group, run together in a child process of their own, so that no file's benchmark
// inherits the heap another file left behind. Benchmarks of one file may share what they build.
int openBenchGroup(const char* file);

}  // namespace qmv::bench

namespace {
// Included above the file's BENCHMARKs, this registers before any of them.
[[maybe_unused]] const int kQmvBenchGroup = qmv::bench::openBenchGroup(__BASE_FILE__);
}  // namespace
