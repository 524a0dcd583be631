#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::engine {
class Group;
class Platform;
class Text;
}  // namespace qmv::engine

namespace qmv::app {

class Panel;

// A note that slides in at the top of whatever screen is shown, for something that arrived away
// from it: a title, one line, and a tap that takes the user there. It goes by itself after a few
// seconds; a newer note takes the place of one still shown. Built on its first use, so that a
// phone that never gets one pays nothing for it.
class Banner {
 public:
  static constexpr std::int64_t kShownMs = 5000;

  explicit Banner(engine::Platform& platform);
  ~Banner();
  Banner(const Banner&) = delete;
  Banner& operator=(const Banner&) = delete;

  // The texts are cut to one line each.
  void show(const std::string& title, const std::string& line, std::function<void()> onTap);
  // Slides away; a tap takes it away at once.
  void hide();

  bool isShown() const { return shown_; }
  const std::string& title() const { return titleText_; }
  const std::string& line() const { return lineText_; }
  // What a finger or a screen reader reaches; null until the first note.
  engine::Group* view() const;

 private:
  void build();
  void tapped();
  void leave(bool atOnce);

  engine::Platform& platform_;
  std::unique_ptr<Panel> panel_;
  engine::Text* title_ = nullptr;
  engine::Text* line_ = nullptr;
  double textWidth_ = 0;
  std::string titleText_;
  std::string lineText_;
  std::function<void()> onTap_;
  std::optional<engine::TimerId> hideTimer_;
  bool shown_ = false;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::app
