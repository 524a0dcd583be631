#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/easing.h"

namespace qmv::engine {
class Group;
class Transitions;
}  // namespace qmv::engine

namespace qmv::app {

struct PanelOptions {
  std::string location = "top";  // "top", "bottom", "left" or "right"
  std::optional<double> width;   // default: full width top/bottom, a quarter left/right
  std::optional<double> height;  // default: a quarter of the height top/bottom, full left/right
  std::int64_t speed = 500;      // ms per slide; 0 moves at once
  engine::Easing inEasing = engine::Easing::Linear;
  engine::Easing outEasing = engine::Easing::Linear;
};

// A clipping group that waits just outside one screen edge and slides in against that edge and out
// again. It keeps no state beyond its position: show on a shown panel slides to where it is.
class Panel {
 public:
  Panel(engine::Group& parent, engine::Transitions& transitions, double contentWidth,
        double contentHeight, PanelOptions options);

  void show();
  // `onHidden` runs once the panel is outside its edge.
  void hide(std::function<void()> onHidden = {});
  // Outside its edge at once, also in the middle of a slide.
  void hideAtOnce();

  engine::Group& group() const { return *group_; }
  double width() const { return width_; }
  double height() const { return height_; }

 private:
  void slideTo(double x, double y, std::int64_t speed, engine::Easing easing,
               std::function<void()> onDone = {});

  engine::Transitions& transitions_;
  engine::Group* group_;
  PanelOptions options_;
  double width_, height_;
  double outX_, outY_, inX_, inY_;
};

}  // namespace qmv::app
