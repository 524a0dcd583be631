#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/color.h"
#include "engine/display_object.h"

namespace qmv::engine {

struct ImageOptions {
  std::string file;  // a file name in the asset folder, e.g. "send_button.png"
  double x = 0;
  double y = 0;
  double width = 0;  // 0 for both: the image's own size (of the frame, when one is given)
  double height = 0;
  std::optional<Bounds> frame;  // a part of the file in pixels, for sprite sheets
};

// An image from the asset folder. A missing file draws a neutral placeholder in its place.
class Image : public DisplayObject {
 public:
  Image(Stage& stage, const ImageOptions& options);

  const std::string& file() const { return file_; }
  void setFile(const std::string& file);
  const std::optional<Bounds>& frame() const { return frame_; }
  void setFrame(std::optional<Bounds> frame);
  // Multiplies the image's colours; white leaves it as it is.
  const Color& tint() const { return tint_; }
  void setTint(const Color& tint);

 private:
  std::string file_;
  std::optional<Bounds> frame_;
  Color tint_ = colors::white;
};

struct ImageButtonOptions {
  std::string defaultFile;
  std::string overFile;  // shown while pressed; empty: the default image is shaded instead
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::function<void()> onPress;
  std::function<void()> onRelease;  // only when the touch ends on the button
};

class ImageButton : public Image {
 public:
  ImageButton(Stage& stage, const ImageButtonOptions& options);

  bool isPressed() const { return pressed_; }
  void setOnPress(std::function<void()> onPress) { onPress_ = std::move(onPress); }
  void setOnRelease(std::function<void()> onRelease) { onRelease_ = std::move(onRelease); }

 private:
  bool handleTouch(const TouchEvent& event);
  void showPressed(bool pressed);

  std::string defaultFile_;
  std::string overFile_;
  std::function<void()> onPress_;
  std::function<void()> onRelease_;
  bool pressed_ = false;
};

}  // namespace qmv::engine
