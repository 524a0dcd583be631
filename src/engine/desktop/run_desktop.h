#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/desktop/command_line.h"

namespace qmv::engine {

class Platform;

struct DesktopApp {
  std::string name;                // shown in the window title
  std::filesystem::path assetDir;  // where images are found by file name
  // Where the build keeps the asset folder's images decoded; none when empty.
  std::filesystem::path preparedImageDir;
  // Builds the app on the platform; runs once, on the loop, before the window shows. The run
  // keeps what it returns and ends it before the window, the platform and the loop that it
  // stands on: its timers and requests are cancelled on a loop that still exists.
  std::function<std::shared_ptr<void>(Platform&, const DesktopOptions&)> start;
};

// The desktop simulator: reads the command line, makes the Qt application, the loop, the stage
// and its window for the chosen phone, starts the app and runs until the window closes or the app
// asks to exit. With --screenshot it writes the screen once it has settled (no move under way and
// nothing redrawn for a second) and quits; that also works on Qt's offscreen platform. With
// --exit-after-first-frame it quits once the window's first frame has been painted.
int runDesktop(int argc, char** argv, const DesktopApp& app);

}  // namespace qmv::engine
