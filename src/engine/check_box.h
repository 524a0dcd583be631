#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/geometry.h"

namespace qmv::engine {

class Group;
class Image;

struct CheckBoxOptions {
  std::string sheetFile;  // one sprite sheet holding both faces, e.g. "boxes.png"
  Bounds onFrame;         // pixels of the checked face in the sheet
  Bounds offFrame;
  double x = 0;
  double y = 0;
  double width = 0;  // 0: the frame's own size
  double height = 0;
  bool on = false;
  std::function<void(bool on)> onPress;  // with the new state
};

// A switch that flips on every press and shows one of two frames of a sprite sheet.
class CheckBox {
 public:
  CheckBox(Group& parent, CheckBoxOptions options);
  ~CheckBox();
  CheckBox(const CheckBox&) = delete;
  CheckBox& operator=(const CheckBox&) = delete;

  bool isOn() const { return on_; }
  // Changing the state from the app does not call onPress.
  void setState(bool on);
  Image& image() const { return *image_; }

 private:
  CheckBoxOptions options_;
  std::shared_ptr<Image> image_;
  bool on_;
};

}  // namespace qmv::engine
