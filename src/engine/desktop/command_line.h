#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qmv::engine {

struct DesktopOptions {
  std::string device = "iphone";
  std::filesystem::path dataDir;     // empty: the shell's default folder
  std::filesystem::path screenshot;  // when set: write the settled screen there, then quit
  bool exitAfterFirstFrame = false;  // quit once the window's first frame has been painted
  std::optional<int> textSize;       // a step of kTextSizeSteps for this run, over the profile's
  std::vector<std::string> others;   // arguments left for other parts of the shell (--position)
};

struct CommandLineResult {
  std::optional<DesktopOptions> options;
  bool help = false;  // --help: print the usage and start nothing
  std::string error;  // why there are no options
};

// Reads --device NAME, --data-dir DIR, --screenshot FILE, --text-size PERCENT and --position
// LAT,LON (also written
// --name=value), --exit-after-first-frame and --help. Anything else is refused: a mistyped flag
// would otherwise start a phone that silently ignores what was asked of it.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

// Every flag with what it does, for --help and after a refused command line.
std::string commandLineUsage(const std::string& program);

}  // namespace qmv::engine
