#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace qmv::bench {

// What the reference windows tell of their first frame, as the app tells it with
// --exit-after-first-frame: the moment on the machine's monotonic clock, and the most memory the
// process has had resident until then (the kernel's VmHWM).
inline void tellFirstFrame() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::cout << "first frame at monotonic ns "
            << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << "\n";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::cout << "peak resident kB " << std::strtoll(line.c_str() + 6, nullptr, 10) << "\n";
    }
  }
  std::cout << std::flush;
}

}  // namespace qmv::bench
