#pragma once

#include <string>
#include <vector>

namespace qmv::bench {

// What becomes of a child's standard output and error.
enum class ChildOutput {
  Shared,    // written where this process writes
  Captured,  // its standard output handed back, its errors shared
  Dropped,   // both thrown away
};

struct ChildEnd {
  int exitCode = -1;        // -1 when it did not exit on its own
  int signal = 0;           // the signal that ended it, or 0
  std::string output;       // its standard output, when captured
  long peakResidentKb = 0;  // the most of its memory that was resident at once

  bool succeeded() const { return exitCode == 0; }
  // "exit 3", "signal 11 (Segmentation fault)", or "could not be started".
  std::string describe() const;
};

// Runs the program (arguments[0], a path) with this process's environment, and waits for its end.
ChildEnd runChild(const std::vector<std::string>& arguments, ChildOutput output);

// This program's own path, to run itself again.
std::string ownProgram();

}  // namespace qmv::bench
