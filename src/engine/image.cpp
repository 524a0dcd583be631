/*
 * Pictures are sized once, when built, and later changes of file, frame or tint end in changed()
 * without measuring again. The button adds a pressed state on top of that. Its touches all go
 * through handleTouch, which runs the callbacks and leaves the look to showPressed, and that in
 * turn uses the picture's own setters.
 */
#include "engine/image.h"

#include "engine/graphics.h"
#include "engine/stage.h"

namespace qmv::engine {

namespace {

// A missing image still takes room, so the screen around it keeps its layout.
constexpr Size kPlaceholderSize{40, 40};

Size naturalSize(Stage& stage, const ImageOptions& options) {
  // One side alone does not count: width 100 with height 0 and a 32 by 32 frame gives 32 by 32.
  if (options.width > 0 && options.height > 0) return {options.width, options.height};
  if (options.frame) return {options.frame->width, options.frame->height};
  return stage.graphics().imageSize(options.file).value_or(kPlaceholderSize);
}

}  // namespace

Image::Image(Stage& stage, const ImageOptions& options)
    : DisplayObject(stage, DisplayKind::Image), file_(options.file), frame_(options.frame) {
  stage.graphics().prepareImage(file_);
  const Size size = naturalSize(stage, options);
  setMeasuredSize(size.width, size.height);
  setPosition(options.x, options.y);
}

void Image::setFile(const std::string& file) {
  if (file == file_) return;
  stage().graphics().prepareImage(file);
  file_ = file;
  changed();
}

void Image::setFrame(std::optional<Bounds> frame) {
  frame_ = frame;
  changed();
}

void Image::setTint(const Color& tint) {
  tint_ = tint;
  changed();
}

ImageButton::ImageButton(Stage& stage, const ImageButtonOptions& options)
    : Image(stage, {options.defaultFile, options.x, options.y, options.width, options.height, {}}),
      defaultFile_(options.defaultFile),
      overFile_(options.overFile),
      onPress_(options.onPress),
      onRelease_(options.onRelease) {
  setTouchListener([this](const TouchEvent& event) { return handleTouch(event); });
}

bool ImageButton::handleTouch(const TouchEvent& event) {
  const bool inside = contentTouchBounds().contains({event.x, event.y});
  switch (event.phase) {
    case TouchPhase::Began:
      showPressed(true);
      if (onPress_) onPress_();
      break;
    // Sliding off shows the button released and sliding back presses it again, without another
    // onPress_.
    case TouchPhase::Moved:
      showPressed(inside);
      break;
    case TouchPhase::Ended:
      showPressed(false);
      // The look is already restored when the callback runs, and a touch that ends outside or is
      // cancelled never gets here.
      if (inside && onRelease_) onRelease_();
      break;
    case TouchPhase::Cancelled:
      showPressed(false);
      break;
  }
  return true;
}

void ImageButton::showPressed(bool pressed) {
  // Moves repeat the same state many times; only a real change touches the file or tint.
  if (pressed == pressed_) return;
  pressed_ = pressed;
  if (!overFile_.empty()) {
    setFile(pressed ? overFile_ : defaultFile_);
  } else {
    setTint(pressed ? Color{0.7, 0.7, 0.7, 1} : colors::white);
  }
}

}  // namespace qmv::engine
