// Runs the benchmarks, each bench file's in a child process of its own (this program again, with
// a filter that names that file's benchmarks and a file for the figures it measured), then prints
// one line per goal and fails when a goal is missed or could not be measured, or when a child did
// not end well.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "child_process.h"
#include "goal_check.h"
#include "goals.h"

namespace qmv::bench {
namespace {

using nlohmann::json;

// The name of the do-nothing benchmark that opens a file's group in the list of benchmarks.
constexpr const char* kGroupPrefix = "bench file ";
constexpr const char* kFiguresFlag = "--qmv-figures";
constexpr const char* kSourceFlag = "--qmv-source";
constexpr const char* kFilterFlag = "--benchmark_filter=";
constexpr const char* kListFlag = "--benchmark_list_tests";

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

void writeFigures(const std::string& path) {
  json figures = json::array();
  for (const auto& [name, line] : lines()) {
    if (!line.value) continue;
    figures.push_back({{"name", name},
                       {"value", *line.value},
                       {"unit", line.unit},
                       {"goal", line.goal},
                       {"note", line.note}});
  }
  std::ofstream(path) << figures.dump();
}

// The figures a child wrote; false when it wrote none that can be read.
bool readFigures(const std::filesystem::path& path) {
  std::ifstream file(path);
  const json figures = json::parse(file, nullptr, false);
  if (!figures.is_array()) return false;
  for (const json& figure : figures) {
    if (!figure.is_object()) return false;
    // A figure that came out as no number (0 / 0) stays unmeasured.
    if (!figure.value("value", json()).is_number()) continue;
    Line& line = lines()[figure.value("name", "")];
    line.unit = figure.value("unit", "");
    line.goal = figure.value("goal", "");
    line.note = figure.value("note", "");
    line.value = figure["value"].get<double>();
  }
  return true;
}

struct Group {
  std::string file;
  std::vector<std::string> benchmarks;
};

std::vector<std::string> listedNames(const std::vector<std::string>& command, std::string& error) {
  const ChildEnd end = runChild(command, ChildOutput::Captured);
  if (!end.succeeded()) error = "listing the benchmarks ended with " + end.describe();
  std::vector<std::string> names;
  std::istringstream listed(end.output);
  for (std::string name; std::getline(listed, name);) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// The groups in the order of registration, with only the benchmarks the filter (if any) selects.
std::vector<Group> listGroups(const std::vector<std::string>& passed,
                              const std::optional<std::string>& filter, std::string& error) {
  std::vector<std::string> command = {ownProgram()};
  command.insert(command.end(), passed.begin(), passed.end());
  command.push_back(std::string(kListFlag) + "=true");
  const std::vector<std::string> all = listedNames(command, error);
  std::optional<std::set<std::string>> selected;
  if (filter) {
    command.push_back(kFilterFlag + *filter);
    const std::vector<std::string> chosen = listedNames(command, error);
    selected.emplace(chosen.begin(), chosen.end());
  }
  std::vector<Group> groups;
  for (const std::string& name : all) {
    if (name.rfind(kGroupPrefix, 0) == 0) {
      groups.push_back({name.substr(std::strlen(kGroupPrefix)), {}});
    } else if (!selected || selected->count(name)) {
      if (groups.empty()) groups.push_back({"(no file)", {}});
      groups.back().benchmarks.push_back(name);
    }
  }
  return groups;
}

// A filter that selects exactly these benchmarks.
std::string exactFilter(const std::vector<std::string>& names) {
  std::string filter = "^(";
  for (const std::string& name : names) {
    if (filter.size() > 2) filter += '|';
    for (const char c : name) {
      if (std::strchr("\\^$.|?*+()[]{}", c)) filter += '\\';
      filter += c;
    }
  }
  return filter + ")$";
}

// Runs each group in a child; the number of groups that did not end well.
int runGroups(const std::vector<std::string>& passed, const std::optional<std::string>& filter) {
  std::string error;
  const std::vector<Group> groups = listGroups(passed, filter, error);
  if (!error.empty()) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  int failed = 0;
  std::vector<std::string> endings;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& group = groups[i];
    if (group.benchmarks.empty()) continue;
    const auto figures = std::filesystem::temp_directory_path() /
                         ("qmv_bench_" + std::to_string(getpid()) + "_" + std::to_string(i));
    std::vector<std::string> command = {ownProgram()};
    command.insert(command.end(), passed.begin(), passed.end());
    command.insert(command.end(),
                   {kFilterFlag + exactFilter(group.benchmarks), kFiguresFlag, figures.string()});
    std::printf("\n%s%s\n", kGroupPrefix, group.file.c_str());
    const ChildEnd end = runChild(command, ChildOutput::Shared);
    const bool read = readFigures(figures);
    std::filesystem::remove(figures);
    if (!end.succeeded() || !read) {
      ++failed;
      endings.push_back(std::string(kGroupPrefix) + group.file + ": ended with " + end.describe() +
                        (read ? "" : ", no figures"));
    }
  }
  std::printf("\n");
  for (const std::string& ending : endings) std::printf("%s\n", ending.c_str());
  return failed;
}

void noBenchmark(benchmark::State& state) {
  for (auto _ : state) {
  }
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

double medianOf(std::vector<double> figures) {
  const auto middle = figures.begin() + static_cast<std::ptrdiff_t>(figures.size() / 2);
  std::nth_element(figures.begin(), middle, figures.end());
  return *middle;
}

const std::string& sourceDir() { return source(); }

int openBenchGroup(const char* file) {
  const std::string name = kGroupPrefix + std::filesystem::path(file).filename().string();
  benchmark::RegisterBenchmark(name.c_str(), noBenchmark);
  return 0;
}

}  // namespace qmv::bench

// Without --qmv-figures (or a list of the benchmarks asked for) this is the run of every group;
// with it, the run of the benchmarks its filter names, in this process.
int main(int argc, char** argv) {
  using namespace qmv::bench;
  std::vector<char*> rest;
  std::vector<std::string> passed;  // what each child is given again
  std::optional<std::string> figures;
  std::optional<std::string> filter;
  bool listing = false;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == kSourceFlag && i + 1 < argc) {
      source() = argv[++i];
      passed.insert(passed.end(), {kSourceFlag, source()});
      continue;
    }
    if (argument == kFiguresFlag && i + 1 < argc) {
      figures = argv[++i];
      continue;
    }
    rest.push_back(argv[i]);
    if (i == 0) continue;
    if (argument.rfind(kFilterFlag, 0) == 0) {
      filter = argument.substr(std::strlen(kFilterFlag));
    } else {
      listing = listing || argument.rfind(kListFlag, 0) == 0;
      passed.push_back(argument);
    }
  }
  if (figures || listing) {
    // glibc hands freed memory back to the kernel once enough of it lies free at the top of the
    // heap, and faults fresh pages in again on the next allocations: which samples of a benchmark
    // pay for those faults then depends on what the process freed before. Kept instead, freed
    // memory serves the next allocations, and a late sample costs what an early one does.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures) writeFigures(*figures);
    return 0;
  }
  const int broken = runGroups(passed, filter);
  const int failed = printLines();
  if (failed > 0) std::printf("%d goal(s) missed or not measured\n", failed);
  return failed > 0 || broken > 0 ? 1 : 0;
}
