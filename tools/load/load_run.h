#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capacity.h"

namespace qmv::load {

struct LoadOptions {
  std::filesystem::path settingsFile;   // the load instance's settings
  std::filesystem::path directoryFile;  // its generated practice
  std::filesystem::path dataDir;        // the phones' folders go below it
  std::filesystem::path assetDir;
  // The Parse Server processes the phones use, each given to every n-th phone.
  std::vector<std::string> backends;
  // The one restarted in the middle of the run, by `ctl parse-restart PORT`.
  std::filesystem::path ctl;
  int restartPort = 0;
  std::size_t phones = 300;
  double minutes = 3;
  bool signing = true;
  // The load balancer's log of the requests it passed on (request_log.h), to count what a text
  // costs; none: not counted.
  std::filesystem::path requestLog;

  // A capacity run (runCapacity): texts at a rising rate until the latency or the ledger fails.
  bool capacity = false;
  CapacitySchedule schedule;
  std::size_t drivers = 4;  // processes that run the phones
  int servers = 1;          // Parse Server processes behind the load balancer, for the report
  // A capacity run's result is kept here, and a run of more servers compares with the one kept
  // in baselineFile.
  std::filesystem::path resultFile;
  std::filesystem::path baselineFile;
  // The picture of the latencies against the rate (capacity_plot.h), the baseline's too; none:
  // not drawn.
  std::filesystem::path plotFile;
  // Set in a driver process that runCapacity started: its share of the phones and the folder
  // where it is told to begin and to stop.
  std::optional<std::size_t> shard;
  std::filesystem::path controlDir;
  // How this program was started, for runCapacity to start its drivers the same way.
  std::filesystem::path program;
  std::vector<std::string> arguments;
};

// Runs the phones for the time given, restarts a Parse Server in the middle, checks every text
// against what the backend stored and what the phones heard, and prints the figures in the
// benchmarks' form. Returns the exit status: 0 when every goal is met.
int runLoad(const LoadOptions& options);

// One driver process of a capacity run: its share of the phones signs in, then sends the texts
// its share of the schedule asks for from the moment runCapacity says, telling each step and at
// last its ledger on standard output (capacity.h).
int runCapacityDriver(const LoadOptions& options);

// Starts the drivers, judges each step from what they tell, stops them after the first step that
// fails, and prints the figures. Returns the exit status: 0 when every goal is met.
int runCapacity(const LoadOptions& options);

}  // namespace qmv::load
