#pragma once

#include <filesystem>
#include <string>
#include <vector>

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
};

// Runs the phones for the time given, restarts a Parse Server in the middle, checks every text
// against what the backend stored and what the phones heard, and prints the figures in the
// benchmarks' form. Returns the exit status: 0 when every goal is met.
int runLoad(const LoadOptions& options);

}  // namespace qmv::load
