#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/transitions.h"

namespace qmv::engine {

class Group;
class Stage;

enum class ScenePhase { Will, Did };
enum class SceneEffect { None, Fade, SlideUp, SlideDown };

// A screen. Its view group is made for it once, before create(), and kept with it.
class Scene {
 public:
  virtual ~Scene() = default;
  // `params` holds the screen's own parameter struct, or nothing.
  virtual void create(Group& /*view*/, const std::any& /*params*/) {}
  virtual void show(ScenePhase /*phase*/, Group& /*view*/, const std::any& /*params*/) {}
  virtual void hide(ScenePhase /*phase*/, Group& /*view*/) {}
  virtual void destroy(Group& /*view*/) {}
};

struct SceneChange {
  SceneEffect effect = SceneEffect::None;
  std::int64_t time = 500;  // ms
  std::any params{};
};

// Named screens, each built on its first use (the factory is the screen's module loading: it may
// subscribe to events there) and kept for the whole run unless removed. A change of screen runs
// the outgoing hide(Will) and the incoming show(Will), then the effect, then hide(Did) and
// show(Did). With no effect (or time 0) the whole change happens inside gotoScene(). Going to the
// screen that is shown does nothing; a change asked for during an effect first ends that effect.
class SceneManager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  SceneManager(Stage& stage, Transitions& transitions);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void registerScene(const std::string& name, Factory factory);
  void gotoScene(const std::string& name, SceneChange change = {});
  // Destroys a screen that is not shown; the next visit builds it anew.
  void removeScene(const std::string& name);
  // Builds every loaded screen anew, with the parameters it was last opened with, each keeping
  // its name and place: the shown one is hidden, built and shown again at once, the others stay
  // hidden. What a screen lays out once when it is built (a new text size) so reaches all of them.
  // Call it from a turn of its own, never from inside a screen's handler: that screen goes.
  void rebuildScenes();

  const std::string& currentScene() const { return current_; }
  Scene* loadedScene(const std::string& name) const;
  bool changing() const { return !effectMoves_.empty(); }

 private:
  struct Loaded {
    std::unique_ptr<Scene> scene;
    Group* view = nullptr;
    std::any params;  // as last opened with
  };

  void finishRunningEffect();
  Loaded* load(const std::string& name, const std::any& params);
  bool build(const std::string& name, Loaded& loaded);
  void unload(Loaded& loaded);
  void runEffect(Loaded* outgoing, Loaded& incoming, const SceneChange& change);
  void finishChange(Loaded* outgoing, Loaded& incoming, const std::any& params);

  Stage& stage_;
  Transitions& transitions_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, Loaded> loaded_;
  std::string current_;
  std::vector<TransitionId> effectMoves_;
};

}  // namespace qmv::engine
