/*
 * Sends each log line through one path: take the lock, replace every registered secret, then hand
 * the result to the sink or to stderr. The secrets, the sink and the mutex that guards them live
 * in one shared State.
 */
#include "engine/log.h"

#include <iostream>
#include <mutex>
#include <set>

namespace qmv::engine::log {
namespace {

// Longest first, so that a secret which contains a shorter one is redacted whole.
struct LongestFirst {
  bool operator()(const std::string& a, const std::string& b) const {
    // The alphabetical tie-break keeps different secrets of equal length apart; by length alone
    // the set would drop the second.
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  }
};

struct State {
  std::mutex mutex;  // log lines may come from Qt's own threads (e.g. message handlers)
  std::set<std::string, LongestFirst> secrets;
  Sink sink;
};

State& state() {
  static State s;
  return s;
}

const char* levelName(Level level) {
  switch (level) {
    case Level::Info:
      return "info";
    case Level::Warn:
      return "warn";
    case Level::Error:
      return "error";
  }
  return "info";
}

std::string scrubLocked(State& s, std::string_view line) {
  std::string out(line);
  for (const auto& secret : s.secrets) {
    for (std::size_t pos = out.find(secret); pos != std::string::npos;
         pos = out.find(secret, pos)) {
      out.replace(pos, secret.size(), "[redacted]");
      // Steps over the 10 characters of the replacement; otherwise a secret such as "redacted"
      // would be found inside it again without end.
      pos += 10;
    }
  }
  return out;
}

void write(Level level, std::string_view line) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  const std::string clean = scrubLocked(s, line);
  if (s.sink) {
    // The sink runs with the mutex held, so it must not log or call scrub() itself.
    s.sink(level, clean);
  } else {
    std::cerr << "[qmv " << levelName(level) << "] " << clean << '\n';
  }
}

}  // namespace

void info(std::string_view line) { write(Level::Info, line); }
void warn(std::string_view line) { write(Level::Warn, line); }
void error(std::string_view line) { write(Level::Error, line); }

void addSecret(std::string_view secret) {
  if (secret.size() < 3) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.secrets.emplace(secret);
}

std::string scrub(std::string_view line) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return scrubLocked(s, line);
}

Sink setSink(Sink sink) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // After the swap the parameter holds the previous sink; setting an empty one brings stderr back.
  std::swap(s.sink, sink);
  return sink;
}

}  // namespace qmv::engine::log
