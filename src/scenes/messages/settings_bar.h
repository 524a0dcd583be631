#pragma once

namespace qmv::app {
class App;
}
namespace qmv::engine {
class Group;
class Text;
}  // namespace qmv::engine

namespace qmv::scenes {

// The list's top bar: the way to the settings, a button on the right named in the preference's
// form.
class SettingsBar {
 public:
  static constexpr double kHeight = 40;

  // Placed from `top` down; the list starts at bottom().
  SettingsBar(app::App& app, engine::Group& view, double top);

  double bottom() const { return bottom_; }
  // The language may have changed in the settings.
  void refresh();

 private:
  app::App& app_;
  engine::Text* button_ = nullptr;
  double bottom_ = 0;
};

}  // namespace qmv::scenes
