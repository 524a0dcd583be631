// qmv-load: a practice's busy day on one machine, a few hundred phones against a local backend
// of its own. ./qmv load starts that backend and gives this program its addresses.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "load_run.h"

namespace {

// Returns the exit code as well, so main can end with it directly: 2 for wrong arguments, apart
// from the 1 of a run that threw.
int usage() {
  std::cerr
      << "usage: qmv-load --settings FILE --directory FILE --data-dir DIR --assets DIR\n"
         "                --backend URL [--backend URL ...] [--ctl PATH --restart-port PORT]\n"
         "                [--phones N] [--minutes M] [--no-signing]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qmv::load::LoadOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The one option without a value, so it must be handled before the check below, which would
    // turn it down as the last argument.
    if (arg == "--no-signing") {
      options.signing = false;
      continue;
    }
    if (i + 1 >= argc) return usage();
    // Steps past the value, so the loop goes on with the next option.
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
    else
      return usage();
  }
  // Text that is no number is read as 0, so "--phones abc" and "--minutes abc" both end here. A
  // restart port needs the ctl path, while a path without a port is accepted.
  if (options.settingsFile.empty() || options.directoryFile.empty() || options.dataDir.empty() ||
      options.assetDir.empty() || options.backends.empty() || options.phones == 0 ||
      options.minutes <= 0 || (options.restartPort > 0 && options.ctl.empty())) {
    return usage();
  }
  try {
    // Once the arguments are accepted, the run itself decides the exit code.
    return qmv::load::runLoad(options);
  } catch (const std::exception& e) {
    std::cerr << "qmv-load: " << e.what() << "\n";
    return 1;
  }
}
