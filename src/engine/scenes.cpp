/*
 * Builds scenes by name when they are first needed, keeps them loaded, and moves the display from
 * one to the next. A change runs from gotoScene() through load() and runEffect() to
 * finishChange(), which tells both scenes it is over, at once or when the effect ends. A running
 * effect refers to entries of `loaded_`, so changing, removing and rebuilding scenes all finish it
 * first. Factories and scene callbacks run inside the loop's guard.
 */
#include "engine/scenes.h"

#include "engine/display_object.h"
#include "engine/kept_typing.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/stage.h"

namespace qmv::engine {

SceneManager::SceneManager(Stage& stage, Transitions& transitions)
    : stage_(stage), transitions_(transitions) {}

SceneManager::~SceneManager() {
  // The completion callback uses this manager and its entries, so it must not outlive them.
  for (const TransitionId id : effectMoves_) transitions_.cancel(id);
}

void SceneManager::registerScene(const std::string& name, Factory factory) {
  factories_[name] = std::move(factory);
}

Scene* SceneManager::loadedScene(const std::string& name) const {
  const auto it = loaded_.find(name);
  return it == loaded_.end() ? nullptr : it->second.scene.get();
}

SceneManager::Loaded* SceneManager::load(const std::string& name, const std::any& params) {
  // A loaded scene keeps its old parameters here; gotoScene() stores the new ones.
  if (const auto it = loaded_.find(name); it != loaded_.end()) return &it->second;
  Loaded loaded{nullptr, nullptr, params};
  if (!build(name, loaded)) return nullptr;
  // The entry joins the map only once built, so a failed build leaves nothing behind.
  return &(loaded_[name] = std::move(loaded));
}

// The screen's module and its view, then create() with the parameters the entry holds.
bool SceneManager::build(const std::string& name, Loaded& loaded) {
  const auto factory = factories_.find(name);
  if (factory == factories_.end()) {
    log::error("no scene named " + name);
    return false;
  }
  std::unique_ptr<Scene> scene;
  stage_.loop().guard([&] { scene = factory->second(); });
  // Still null when the factory gave nothing or did not get as far as returning.
  if (!scene) return false;
  Group* view = stage_.root().newGroup();
  view->setVisible(false);
  loaded.scene = std::move(scene);
  loaded.view = view;
  stage_.loop().guard([&] { loaded.scene->create(*view, loaded.params); });
  return true;
}

// The entry stays in `loaded_`, for the caller to erase or build again.
void SceneManager::unload(Loaded& loaded) {
  stage_.loop().guard([&] { loaded.scene->destroy(*loaded.view); });
  // The scene first: what it built may still hold on to its view, which must outlive it.
  loaded.scene.reset();
  loaded.view->removeSelf();
  loaded.view = nullptr;
}

void SceneManager::finishRunningEffect() {
  if (!changing()) return;
  // A copy, because the completion callback clears `effectMoves_` while this loop runs.
  const auto moves = effectMoves_;
  for (const TransitionId id : moves) transitions_.finish(id);
}

void SceneManager::gotoScene(const std::string& name, SceneChange change) {
  finishRunningEffect();
  // Parameters given for the scene already shown are dropped.
  if (name == current_) return;
  Loaded* incoming = load(name, change.params);
  if (!incoming) return;
  // Kept so that rebuildScenes() can create the scene again with its latest parameters.
  incoming->params = change.params;
  Loaded* outgoing = current_.empty() ? nullptr : &loaded_.at(current_);
  current_ = name;

  Loop& loop = stage_.loop();
  if (outgoing) loop.guard([&] { outgoing->scene->hide(ScenePhase::Will, *outgoing->view); });
  Group& view = *incoming->view;
  view.setPosition(0, 0);
  view.setAlpha(1);
  view.setVisible(true);
  view.toFront();
  loop.guard([&] { incoming->scene->show(ScenePhase::Will, view, change.params); });
  runEffect(outgoing, *incoming, change);
}

// Fading takes the old screen out in the first half of the time and brings the new one in over
// the second; slides bring the new screen over the old one, which stays where it is.
void SceneManager::runEffect(Loaded* outgoing, Loaded& incoming, const SceneChange& change) {
  if (change.effect == SceneEffect::None || change.time <= 0) {
    finishChange(outgoing, incoming, change.params);
    return;
  }
  auto done = [this, outgoing, &incoming, params = change.params] {
    effectMoves_.clear();
    finishChange(outgoing, incoming, params);
  };
  Group& view = *incoming.view;
  TransitionOptions move;
  move.time = change.time;
  // Only the incoming view's move carries the callback, so the change is finished once.
  move.onComplete = done;
  switch (change.effect) {
    case SceneEffect::Fade: {
      // With a time of 301, the old screen fades for 150, then the new one waits 150 and fades for
      // 151, ending at 301. Without an old screen the wait remains.
      const std::int64_t half = change.time / 2;
      if (outgoing) {
        TransitionOptions fadeOut;
        fadeOut.alpha = 0;
        fadeOut.time = half;
        effectMoves_.push_back(transitions_.to(*outgoing->view, std::move(fadeOut)));
      }
      view.setAlpha(0);
      move.alpha = 1;
      move.delay = half;
      move.time = change.time - half;
      break;
    }
    case SceneEffect::SlideUp:
      // With a content height of 480, the view starts at 480 and moves to 0.
      view.setY(stage_.contentHeight());
      move.y = 0;
      break;
    case SceneEffect::SlideDown:
      view.setY(-stage_.contentHeight());
      move.y = 0;
      break;
    case SceneEffect::None:
      break;
  }
  effectMoves_.push_back(transitions_.to(view, std::move(move)));
}

void SceneManager::finishChange(Loaded* outgoing, Loaded& incoming, const std::any& params) {
  Loop& loop = stage_.loop();
  if (outgoing) {
    Group& old = *outgoing->view;
    old.setVisible(false);
    // A fade leaves the old view at alpha 0; it is restored once hidden.
    old.setAlpha(1);
    old.setPosition(0, 0);
    loop.guard([&] { outgoing->scene->hide(ScenePhase::Did, old); });
  }
  loop.guard([&] { incoming.scene->show(ScenePhase::Did, *incoming.view, params); });
}

void SceneManager::removeScene(const std::string& name) {
  // A scene still sliding away is referred to by the running change.
  finishRunningEffect();
  const auto it = loaded_.find(name);
  if (it == loaded_.end()) return;
  // `current_` must name a loaded entry, since gotoScene() looks it up with at().
  if (name == current_) {
    log::warn("the shown scene cannot be removed: " + name);
    return;
  }
  unload(it->second);
  loaded_.erase(it);
}

void SceneManager::rebuildScenes() {
  finishRunningEffect();
  Loop& loop = stage_.loop();
  for (auto it = loaded_.begin(); it != loaded_.end();) {
    const std::string& name = it->first;
    Loaded& loaded = it->second;
    const bool shown = name == current_;
    // Taken before unload(), which removes the view.
    const KeptTyping typed = KeptTyping::of(*loaded.view);
    if (shown) {
      loop.guard([&] { loaded.scene->hide(ScenePhase::Will, *loaded.view); });
      loop.guard([&] { loaded.scene->hide(ScenePhase::Did, *loaded.view); });
    }
    unload(loaded);
    if (!build(name, loaded)) {
      // Otherwise the next gotoScene() would look for an erased entry.
      if (shown) current_.clear();
      it = loaded_.erase(it);
      continue;
    }
    if (shown) {
      Group& view = *loaded.view;
      view.setVisible(true);
      view.toFront();
      loop.guard([&] { loaded.scene->show(ScenePhase::Will, view, loaded.params); });
      loop.guard([&] { loaded.scene->show(ScenePhase::Did, view, loaded.params); });
    }
    // Last, so that what create() and show() set up does not replace the typing; hidden scenes get
    // theirs back too.
    loop.guard([&] { typed.restoreInto(*loaded.view); });
    ++it;
  }
}

}  // namespace qmv::engine
