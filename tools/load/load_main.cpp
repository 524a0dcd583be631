// qmv-load: a practice's busy day on one machine, a few hundred phones against a local backend
// of its own. ./qmv load starts that backend and gives this program its addresses.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "load_run.h"

namespace {

// The status 2 marks a command line that main turned down, where an exception during the run gives
// 1. The options --shard and --control are accepted as well, though the text leaves them out.
int usage() {
  std::cerr
      << "usage: qmv-load --settings FILE --directory FILE --data-dir DIR --assets DIR\n"
         "                --backend URL [--backend URL ...] [--ctl PATH --restart-port PORT]\n"
         "                [--phones N] [--minutes M] [--no-signing] [--request-log FILE]\n"
         "       qmv-load ... --capacity [--drivers N] [--servers N] [--step-seconds S]\n"
         "                [--start-rate R] [--rate-step R] [--result FILE] [--baseline FILE]\n"
         "                [--plot PNG]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qmv::load::LoadOptions options;
  // On Linux this link names the running executable itself, however the program was called.
  options.program = std::filesystem::read_symlink("/proc/self/exe");
  options.arguments.assign(argv + 1, argv + argc);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The options without a value are handled before the check for a following argument, so they
    // may also stand last.
    if (arg == "--no-signing") {
      options.signing = false;
      continue;
    }
    if (arg == "--capacity") {
      options.capacity = true;
      continue;
    }
    if (i + 1 >= argc) return usage();
    // Stepping i here keeps the value from being read as an option in the next round. A repeated
    // --backend adds to the list, while for the other options the last value counts.
    const std::string value = argv[++i];
    if (arg == "--settings")
      options.settingsFile = value;
    else if (arg == "--directory")
      options.directoryFile = value;
    else if (arg == "--data-dir")
      options.dataDir = value;
    else if (arg == "--assets")
      options.assetDir = value;
    else if (arg == "--backend")
      options.backends.push_back(value);
    else if (arg == "--ctl")
      options.ctl = value;
    else if (arg == "--restart-port")
      options.restartPort = std::atoi(value.c_str());
    else if (arg == "--phones")
      options.phones = static_cast<std::size_t>(std::atol(value.c_str()));
    else if (arg == "--minutes")
      options.minutes = std::atof(value.c_str());
    else if (arg == "--request-log")
      options.requestLog = value;
    else if (arg == "--drivers")
      options.drivers = static_cast<std::size_t>(std::atol(value.c_str()));
    else if (arg == "--servers")
      options.servers = std::atoi(value.c_str());
    else if (arg == "--step-seconds")
      options.schedule.stepSeconds = std::atof(value.c_str());
    else if (arg == "--start-rate")
      options.schedule.startRate = std::atof(value.c_str());
    else if (arg == "--rate-step")
      options.schedule.rateStep = std::atof(value.c_str());
    else if (arg == "--result")
      options.resultFile = value;
    else if (arg == "--baseline")
      options.baselineFile = value;
    else if (arg == "--plot")
      options.plotFile = value;
    else if (arg == "--shard")
      options.shard = static_cast<std::size_t>(std::atol(value.c_str()));
    else if (arg == "--control")
      options.controlDir = value;
    else
      return usage();
  }
  // Text that is no number reads as 0, so "--minutes abc" ends here too. A restart port needs the
  // ctl program, and a shard needs a capacity run, a control directory and an index below the
  // number of drivers: with 4 drivers, 0 to 3. A rate step of 0 is allowed.
  if (options.settingsFile.empty() || options.directoryFile.empty() || options.dataDir.empty() ||
      options.assetDir.empty() || options.backends.empty() || options.phones == 0 ||
      options.minutes <= 0 || (options.restartPort > 0 && options.ctl.empty()) ||
      (options.capacity &&
       (options.drivers == 0 || options.servers < 1 || options.schedule.stepSeconds <= 0 ||
        options.schedule.startRate <= 0 || options.schedule.rateStep < 0)) ||
      (options.shard &&
       (!options.capacity || options.controlDir.empty() || *options.shard >= options.drivers))) {
    return usage();
  }
  try {
    // A shard has capacity set too, as the check above demands, so it must be asked for first;
    // otherwise a driver would start a whole capacity run instead of its own part.
    if (options.shard) return qmv::load::runCapacityDriver(options);
    if (options.capacity) return qmv::load::runCapacity(options);
    return qmv::load::runLoad(options);
  } catch (const std::exception& e) {
    std::cerr << "qmv-load: " << e.what() << "\n";
    return 1;
  }
}
