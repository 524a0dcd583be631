/*
 * Shows one of two sprite frames and swaps them as a touch begins. A press goes through setState()
 * before onPress is called, so the callback finds the state and the picture already changed.
 */
#include "engine/check_box.h"

#include "engine/image.h"

namespace qmv::engine {

CheckBox::CheckBox(Group& parent, CheckBoxOptions options)
    : options_(std::move(options)), on_(options_.on) {
  Image* image = parent.newImage({options_.sheetFile, options_.x, options_.y, options_.width,
                                  options_.height, on_ ? options_.onFrame : options_.offFrame});
  image_ = std::static_pointer_cast<Image>(image->shared_from_this());
  image_->accessible().role = AccessibleRole::CheckBox;
  image_->accessible().checked = on_;
  image_->setTouchListener([this](const TouchEvent& event) {
    if (event.phase != TouchPhase::Began) return true;
    setState(!on_);
    if (options_.onPress) options_.onPress(on_);
    return true;
  });
}

// The image's listener holds this box's address, so the image leaves its parent when the box goes.
CheckBox::~CheckBox() { image_->removeSelf(); }

void CheckBox::setState(bool on) {
  on_ = on;
  image_->accessible().checked = on;
  image_->setFrame(on ? options_.onFrame : options_.offFrame);
}

}  // namespace qmv::engine
