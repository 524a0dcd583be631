/*
 * Runs one callback and turns whatever it throws into a message for the error hook or the log.
 */
#include "engine/loop.h"

#include <exception>

#include "engine/log.h"

namespace qmv::engine {

void Loop::guard(const std::function<void()>& fn) const {
  std::string message;
  try {
    fn();
    return;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unknown exception";
  }
  if (errorHook_) {
    // A hook that throws is caught too, and the original message goes to the log.
    try {
      errorHook_(message);
    } catch (...) {
      log::error("error hook threw while handling: " + message);
    }
  } else {
    log::error("unhandled error in event callback: " + message);
  }
}

}  // namespace qmv::engine
