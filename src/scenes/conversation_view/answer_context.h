#pragma once

#include <cstdint>
#include <vector>

#include "core/language.h"

namespace qmv::app {
class App;
}
namespace qmv::engine {
class Lifetime;
}

namespace qmv::scenes {

struct AnswerGuard;

// What the answer controls of one row drawing share with the scene. Backend answers and alert
// choices are bound to the scene's lifetime, so none arrives after the scene is gone.
struct AnswerContext {
  app::App& app;
  AnswerGuard& guard;
  const engine::Lifetime& lifetime;
  double fontSize = 0;
  core::Language language = core::Language::Both;
  long long viewerId = 0;
  std::vector<long long> pids;
  std::int64_t drawnAtMs = 0;

  // An answer is under way: the guard holds and the busy indicator shows.
  void begin() const;
  // The answer is over: the guard and the indicator are released. When the backend did not
  // store it the viewer is told that it can be given again.
  void finish(bool stored) const;
};

}  // namespace qmv::scenes
