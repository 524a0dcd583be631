/*
 * Decides which text size is in effect and carries it to the stage. A size for this run, when set,
 * hides the one in the profile; both setters reject values that are not steps, store theirs and
 * then call apply(), which compares step() with the stage and schedules a rebuild only on a
 * difference.
 */
#include "app/text_size_setting.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "core/language.h"
#include "engine/platform.h"
#include "engine/text_scale.h"

namespace qmv::app {

TextSizeSetting::TextSizeSetting(App& app) : app_(app) {}

int TextSizeSetting::step() const { return forRun_ ? *forRun_ : app_.profiles().view().textSize; }

void TextSizeSetting::set(int percent) {
  if (!engine::isTextSizeStep(percent)) return;
  // Has to go before apply(), because step() prefers the run's size and would otherwise hide the
  // new choice.
  forRun_.reset();
  auto profile = app_.profiles().loadGameData();
  profile["textSize"] = percent;
  app_.profiles().saveGameData(profile);
  apply();
}

void TextSizeSetting::setForRun(int percent) {
  if (!engine::isTextSizeStep(percent)) return;
  forRun_ = percent;
  apply();
}

void TextSizeSetting::apply() {
  engine::Platform& platform = app_.platform();
  if (platform.stage().textSize() == step()) return;
  platform.stage().setTextSize(step());
  // The stage has its size by now, so the first screens are built with it and need no rebuild.
  if (platform.scenes().currentScene().empty()) return;  // nothing built yet
  pendingRebuild_.renew();
  platform.loop().after(0,
                        pendingRebuild_.bind([&platform] { platform.scenes().rebuildScenes(); }));
}

void TextSizeSetting::ask() {
  const core::Language lang = app_.profiles().view().language;
  std::vector<std::string> buttons;
  for (const int percent : engine::kTextSizeSteps) buttons.push_back(textSizeStepLabel(percent));
  app_.platform().alerts().show(
      textSizeTitle(lang),
      core::localized(lang, "How large should the texts be?", "¿De qué tamaño quiere los textos?",
                      core::Joiner::Message),
      buttons, lifetime_.bind([this](const engine::AlertResult& result) {
        // The buttons were made from kTextSizeSteps in order, so the button's index is also the
        // step's index.
        if (result.dismissed || result.index < 0) return;
        set(engine::kTextSizeSteps.at(static_cast<std::size_t>(result.index)));
      }));
}

std::string textSizeTitle(core::Language language) {
  return core::localized(language, "Text size", "Tamaño del texto", core::Joiner::Label);
}

std::string textSizeStepLabel(int percent) { return std::to_string(percent) + " %"; }

}  // namespace qmv::app
