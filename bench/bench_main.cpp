// Runs the benchmarks, then prints one line per goal and fails when a goal is missed or could
// not be measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "goal_check.h"
#include "goals.h"

namespace qmv::bench {
namespace {

struct Line {
  std::string unit;
  std::string goal;  // empty for a figure that is no goal
  std::optional<double> value;
  std::string note;  // of a figure that is no goal
};

std::map<std::string, Line>& lines() {
  static std::map<std::string, Line> all;
  return all;
}

std::string& source() {
  static std::string dir = QMV_SOURCE_DIR;
  return dir;
}

// Prints every line; the number of goals missed or not measured.
int printLines() {
  int failed = 0;
  for (const auto& [name, line] : lines()) {
    if (line.goal.empty()) {
      std::printf("%s: %.4g %s (%s)\n", name.c_str(), line.value.value_or(0), line.unit.c_str(),
                  line.note.c_str());
      continue;
    }
    if (!line.value) {
      ++failed;
      std::printf("%s: not measured (goal %s)\n", name.c_str(), line.goal.c_str());
      continue;
    }
    const auto limit = readLimit(line.goal);
    const bool met = limit && limit->met(*line.value);
    if (!met) ++failed;
    std::printf("%s: %.4g %s (goal %s)%s\n", name.c_str(), *line.value, line.unit.c_str(),
                line.goal.c_str(), met ? "" : " MISSED");
  }
  return failed;
}

}  // namespace

Goal::Goal(std::string name, std::string unit, std::string goal) : name_(std::move(name)) {
  lines()[name_] = Line{std::move(unit), std::move(goal), std::nullopt, ""};
}

void Goal::report(double value) const { lines()[name_].value = value; }

void reportFigure(const std::string& name, double value, const std::string& unit,
                  const std::string& note) {
  lines()[name] = Line{unit, "", value, note};
}

const std::string& sourceDir() { return source(); }

}  // namespace qmv::bench

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--qmv-source") == 0 && i + 1 < argc) {
      qmv::bench::source() = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n");
  const int failed = qmv::bench::printLines();
  if (failed > 0) std::printf("%d goal(s) missed or not measured\n", failed);
  return failed > 0 ? 1 : 0;
}
