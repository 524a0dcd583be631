#pragma once

#include <optional>
#include <string>

#include "core/language.h"
#include "engine/lifetime.h"

namespace qmv::app {

class App;

// The reader's text size: a step of engine::kTextSizeSteps, kept in the profile as `textSize`,
// or the one asked for on the simulator's command line, which wins for that run. Applying it sets
// the stage's size and builds the screens again, so the shown one is laid out at it at once.
//
// For a settings row: step() to show, set(percent) when the reader picks another step.
class TextSizeSetting {
 public:
  explicit TextSizeSetting(App& app);

  // The step in effect.
  int step() const;
  // Keeps the step in the profile and applies it; a step the reader picks also ends the run's
  // own size. Anything but a step is ignored.
  void set(int percent);
  // This run's size, over the profile's; the profile keeps its own.
  void setForRun(int percent);
  // The step to the stage, then, on the loop's next turn when it changed, the screens built again
  // (a settings row's touch is still under way when it calls set()).
  void apply();
  // The question of the first start, asked after the language in its form: one button per step.
  // A dismissal leaves the size as it was.
  void ask();

 private:
  App& app_;
  std::optional<int> forRun_;
  engine::Lifetime lifetime_;
  engine::Lifetime pendingRebuild_;  // renewed by each change, so only the last one's runs
};

// The setting's name in the preference's form, as the question and the settings screen say it.
std::string textSizeTitle(core::Language language);
// A step as a reader chooses it: "150 %".
std::string textSizeStepLabel(int percent);

}  // namespace qmv::app
