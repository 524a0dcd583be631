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
  std::vector<std::string> others;   // arguments left for other parts of the shell
};

struct CommandLineResult {
  std::optional<DesktopOptions> options;
  std::string error;  // why there are no options
};

// Reads --device NAME, --data-dir DIR and --screenshot FILE (also written --name=value).
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace qmv::engine
