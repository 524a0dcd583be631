#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/color.h"
#include "engine/display_object.h"

namespace qmv::engine {
class ImageButton;
class Text;
}  // namespace qmv::engine

namespace qmv::scenes {

// A display object of a row, held without keeping it: the table releases a row that scrolls far
// out of view, and an answer from the backend may come after that.
template <typename T>
class RowObject {
 public:
  RowObject() = default;
  explicit RowObject(T* object) {
    if (object) held_ = object->weak_from_this();
  }
  T* get() const {
    const auto object = held_.lock();
    return object ? static_cast<T*>(object.get()) : nullptr;
  }

 private:
  std::weak_ptr<engine::DisplayObject> held_;
};

// A button of an answer row: the practice's solid button with its label in the colour that
// carries the answer's meaning, acting on the first phase of a touch.
struct AnswerButton {
  RowObject<engine::ImageButton> button;
  RowObject<engine::Text> label;

  void setVisible(bool visible) const;
};

struct AnswerButtonOptions {
  std::string text;
  engine::Color ink;
  double centreX = 0;
  double top = 0;
  double width = 0;
  double fontSize = 0;
  std::function<void()> onPress;
  // What the button answers, which a reader hears after its label (the appointment).
  std::string answers{};
};

// The button is 1.3 font sizes high; a label too wide for it shrinks until it fits inside.
AnswerButton newAnswerButton(engine::Group& row, const AnswerButtonOptions& options);

// A label in the buttons' place once the row is answered, centred on the point.
RowObject<engine::Text> newStatusLabel(engine::Group& row, const std::string& text,
                                       const engine::Color& ink, double centreX, double centreY,
                                       double fontSize, bool visible);
void showStatus(const RowObject<engine::Text>& label, const std::string& text,
                const engine::Color& ink);

}  // namespace qmv::scenes
