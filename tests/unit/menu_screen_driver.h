/*
 * Finds objects on the login screen by placeholder, image file, text or vertical position, and
 * turns user actions into touches and typing on the stage. Lookups walk the stage tree afresh at
 * each call, so nothing here goes stale when the screen is rebuilt, but a returned reference lasts
 * no longer than its object. A lookup of a single object throws std::logic_error when nothing
 * matches, while errorLine gives an empty text when no line stands level with the error image.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/display_object.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::scenes::testing {

// Drives the login screen on a stage as a user does: finds its objects by what they show,
// types into its fields and taps its buttons.
class MenuScreenDriver {
 public:
  explicit MenuScreenDriver(engine::Stage& stage) : stage_(stage) {}

  template <typename T>
  std::vector<T*> screenObjects() const {
    // Walks the groups with a stack, so children of one group come in order but the last nested
    // group is entered first. Hidden objects are included, and the callers below take the first
    // match.
    std::vector<T*> found;
    std::vector<engine::Group*> groups{&stage_.root()};
    while (!groups.empty()) {
      engine::Group* group = groups.back();
      groups.pop_back();
      for (const auto& child : group->children()) {
        if (auto* g = dynamic_cast<engine::Group*>(child.get())) groups.push_back(g);
        if (auto* t = dynamic_cast<T*>(child.get())) found.push_back(t);
      }
    }
    return found;
  }
  engine::TextInput& field(const std::string& placeholder) const {
    for (auto* input : screenObjects<engine::TextInput>()) {
      if (input->placeholder() == placeholder) return *input;
    }
    throw std::logic_error("no field " + placeholder);
  }
  engine::ImageButton& button(const std::string& file) const {
    for (auto* b : screenObjects<engine::ImageButton>()) {
      if (b->file() == file) return *b;
    }
    throw std::logic_error("no button " + file);
  }
  engine::Text& loginLabel() const {
    for (auto* t : screenObjects<engine::Text>()) {
      if (t->text() == "Log In") return *t;
    }
    throw std::logic_error("no Log In label");
  }
  engine::Image& errorImage() const {
    for (auto* image : screenObjects<engine::Image>()) {
      if (image->file() == "errorSplash.png") return *image;
    }
    throw std::logic_error("no error image");
  }
  // The red line stands on the error image.
  std::string errorLine() const {
    for (auto* t : screenObjects<engine::Text>()) {
      // Relies on both having exactly the same y; a hidden line would be returned too.
      if (t->y() == errorImage().y()) return t->text();
    }
    return {};
  }
  bool errorImageShown() const { return errorImage().isVisible(); }
  // The line between the password field and the Log In button.
  engine::Text& hintText() const {
    const double below = field("password").y();
    const double above = button("solid_button.png").y();
    for (auto* t : screenObjects<engine::Text>()) {
      if (t->y() > below && t->y() < above) return *t;
    }
    throw std::logic_error("no hint line");
  }
  std::string hintLine() const { return hintText().text(); }

  void tap(const engine::DisplayObject& object) const {
    const auto bounds = object.contentBounds();
    // The touch carries just a point, the middle of the object (x 10 and width 40 give 30), and
    // the stage decides what receives it.
    const double x = bounds.x + bounds.width / 2;
    const double y = bounds.y + bounds.height / 2;
    stage_.touch(engine::TouchPhase::Began, x, y);
    stage_.touch(engine::TouchPhase::Ended, x, y);
  }
  // Types into both fields, ending with the keyboard put away.
  void fill(const std::string& username, const std::string& password) const {
    auto& user = field("username");
    auto& secret = field("password");
    // typeText adds to what a field holds, so both are emptied first.
    user.setText("");
    secret.setText("");
    stage_.setKeyboardFocus(&user);
    user.typeText(username);
    stage_.setKeyboardFocus(&secret);
    secret.typeText(password);
    stage_.setKeyboardFocus(nullptr);
  }
  void logIn(const std::string& username, const std::string& password) const {
    fill(username, password);
    // The button is tapped whether or not it is enabled.
    tap(button("solid_button.png"));
  }

 private:
  engine::Stage& stage_;
};

}  // namespace qmv::scenes::testing
