/*
 * Renders the current call stack as text, one indented line for each caller, with at most 64
 * frames captured.
 */
#include "engine/stack_trace.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace qmv::engine {

std::string stackTrace() {
  constexpr int kMostFrames = 64;
  void* frames[kMostFrames];
  const int count = backtrace(frames, kMostFrames);
  // The names come in one allocated block, so a single free releases them.
  const std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames, count),
                                                           &std::free);
  if (!names) return {};
  std::string trace;
  // The first frame is this function's own.
  for (int i = 1; i < count; ++i) {
    trace += "  ";
    trace += names.get()[i];
    trace += '\n';
  }
  return trace;
}

}  // namespace qmv::engine
