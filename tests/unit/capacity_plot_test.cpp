// The capacity run's picture: every server count measured must come out as its p50 and p99
// lines, each drawn from its own block of the data, beside the 1 s limit.
#include "capacity_plot.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace qmv::load {
namespace {

// Stands for a percentile that fell on a request without an answer. It compares equal to itself,
// so the checks on it need no tolerance.
constexpr double kUnanswered = std::numeric_limits<double>::infinity();

// The data's blocks (gnuplot's `index`), each as its rows of numbers in text.
std::vector<std::vector<std::string>> blocksOf(const std::string& data) {
  // One block is open from the start, so data without blank lines still comes out as a single
  // block.
  std::vector<std::vector<std::string>> blocks(1);
  std::istringstream in(data);
  int blanks = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      // Two blank lines in a row open a block; one alone changes nothing and a third opens no
      // further block.
      if (++blanks == 2) blocks.emplace_back();
      continue;
    }
    // A comment line ends a run of blanks too, though its own text is dropped below.
    blanks = 0;
    if (line.front() != '#') blocks.back().push_back(line);
  }
  return blocks;
}

// What the script plots from the data file: (block, column, title) of each line.
std::set<std::tuple<int, int, std::string>> linesOf(const std::string& script) {
  std::set<std::tuple<int, int, std::string>> lines;
  // Between the columns and the title neither a comma nor a backslash may stand. That keeps a
  // match inside one clause of the plot command, so one clause's index is not paired with the next
  // one's title.
  const std::regex clause(R"re("data\.dat" index (\d+) using 1:(\d+) [^,\\]* title "([^"]*)")re");
  for (auto m = std::sregex_iterator(script.begin(), script.end(), clause);
       m != std::sregex_iterator(); ++m) {
    lines.emplace(std::stoi((*m)[1]), std::stoi((*m)[2]), (*m)[3]);
  }
  return lines;
}

// The columns are offered rate, p50, p99 and the mark for an unanswered p99, and in each row one
// of the last two is NaN.
TEST(CapacityPlotTest, EachServerCountIsDrawnAsItsP50AndP99FromItsOwnBlock) {
  const std::vector<LatencyCurve> curves = {
      {1, {{10, 40, 90}, {20, 60, 400}, {30, 900, kUnanswered}}},
      {2, {{10, 35, 80}, {20, 45, 150}}},
      {3, {{10, 30, 70}}},
  };
  const std::vector<std::vector<std::string>> blocks = blocksOf(plotData(curves));
  ASSERT_EQ(blocks.size(), 3u) << plotData(curves);
  EXPECT_EQ(blocks[0],
            (std::vector<std::string>{"10 40 90 NaN", "20 60 400 NaN", "30 900 NaN 10000"}))
      << "an unanswered p99 is left out of the line and marked at the top instead";
  EXPECT_EQ(blocks[1], (std::vector<std::string>{"10 35 80 NaN", "20 45 150 NaN"}));
  EXPECT_EQ(blocks[2], (std::vector<std::string>{"10 30 70 NaN"}));

  const std::string script = plotScript(curves, "data.dat", "out.png");
  std::set<std::tuple<int, int, std::string>> wanted;
  // Block indexes count from 0, so one server is index 0. The p99 unanswered clause is wanted for
  // every count, even for 2 and 3 servers, whose fourth column holds nothing but NaN.
  for (const auto& [index, name] : {std::pair{0, "1 Parse Server"}, std::pair{1, "2 Parse Servers"},
                                    std::pair{2, "3 Parse Servers"}}) {
    wanted.emplace(index, 2, std::string(name) + ", p50");
    wanted.emplace(index, 3, std::string(name) + ", p99");
    wanted.emplace(index, 4, std::string(name) + ", p99 unanswered");
  }
  EXPECT_EQ(linesOf(script), wanted) << script;
  EXPECT_NE(script.find("plot 1000 with lines"), std::string::npos) << "the p99 limit";
  for (const char* part : {"set output \"out.png\"", "set title ", "set xlabel ", "set ylabel "}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
  }
}

TEST(CapacityPlotTest, ACurveTakesEachJudgedStepAndTravelsThroughTheResultFile) {
  CapacitySchedule schedule;
  schedule.stepSeconds = 1;
  StepReport quick;
  quick.step = 0;
  quick.arrivals = 4;
  // Out of order on purpose of the check: sorted they are 10, 20, 30, 40, so the p50 is the second
  // of four, 20, and the p99 the fourth, 40.
  quick.latenciesMs = {40, 10, 30, 20};
  StepReport halfAnswered;
  halfAnswered.step = 1;
  halfAnswered.arrivals = 4;
  // Two answers for four arrivals: the missing ones rank behind the slowest answer, so the second
  // of four is 60 and the fourth is unanswered.
  halfAnswered.latenciesMs = {50, 60};
  const LatencyCurve curve =
      latencyCurveOf(2, {judgeStep({quick}, schedule), judgeStep({halfAnswered}, schedule)});
  ASSERT_EQ(curve.points.size(), 2u);
  EXPECT_DOUBLE_EQ(curve.points[0].offered, schedule.rateOf(0));
  EXPECT_DOUBLE_EQ(curve.points[0].p50Ms, 20);
  EXPECT_DOUBLE_EQ(curve.points[0].p99Ms, 40);
  EXPECT_DOUBLE_EQ(curve.points[1].offered, schedule.rateOf(1));
  EXPECT_DOUBLE_EQ(curve.points[1].p50Ms, 60) << "half answered: the median is the slower answer";
  EXPECT_EQ(curve.points[1].p99Ms, kUnanswered);

  // Going through dump and parse matters: the library writes infinity as null in the text, which a
  // comparison of the json values alone would not show.
  const LatencyCurve back = latencyCurveFrom(nlohmann::json::parse(toJson(curve).dump()));
  EXPECT_EQ(back.servers, 2);
  ASSERT_EQ(back.points.size(), 2u);
  EXPECT_DOUBLE_EQ(back.points[0].p50Ms, 20);
  EXPECT_DOUBLE_EQ(back.points[1].offered, schedule.rateOf(1));
  EXPECT_EQ(back.points[1].p99Ms, kUnanswered) << "JSON has no infinity; it must come back";
  EXPECT_TRUE(latencyCurveFrom(nullptr).points.empty()) << "a baseline file that did not parse";
}

}  // namespace
}  // namespace qmv::load
