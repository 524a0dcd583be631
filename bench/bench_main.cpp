// Runs the benchmarks, then prints one line per goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "goals.h"

namespace qmv::bench {
namespace {

struct Figure {
  double value;
  std::string unit;
  std::string goal;
};

std::map<std::string, Figure>& figures() {
  static std::map<std::string, Figure> all;
  return all;
}

std::string& source() {
  static std::string dir = QMV_SOURCE_DIR;
  return dir;
}

}  // namespace

void reportGoal(const std::string& name, double value, const std::string& unit,
                const std::string& goal) {
  figures()[name] = Figure{value, unit, goal};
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
  for (const auto& [name, figure] : qmv::bench::figures()) {
    std::printf("%s: %.4g %s (goal %s)\n", name.c_str(), figure.value, figure.unit.c_str(),
                figure.goal.c_str());
  }
  return 0;
}
