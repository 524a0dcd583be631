#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/color.h"
#include "engine/device_profile.h"
#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/text_scale.h"

namespace qmv::engine {

class Loop;
class TextInput;

// The logical content area of the phone and everything on it. It has two layers: the root, where
// the screens draw, and the overlay above it, where alerts and the activity indicator go. Input
// arrives here in content coordinates (the window undoes the letterboxing).
class Stage {
 public:
  Stage(DeviceProfile profile, Graphics& graphics, Loop& loop);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  const DeviceProfile& profile() const { return profile_; }
  double contentWidth() const { return profile_.contentWidth; }
  double contentHeight() const { return profile_.contentHeight; }
  Graphics& graphics() const { return graphics_; }
  // The reader's text size, a step of kTextSizeSteps. Screens multiply their font sizes, and the
  // room their texts need, by textScale() when they lay out; a change reaches a screen when it
  // is built again.
  int textSize() const { return textSize_; }
  double textScale() const { return textScaleOf(textSize_); }
  void setTextSize(int percent) { textSize_ = isTextSizeStep(percent) ? percent : kPlainTextSize; }
  Loop& loop() const { return loop_; }

  Group& root() const { return *root_; }
  Group& overlay() const { return *overlay_; }
  bool isLayer(const DisplayObject& object) const;
  const Color& background() const { return background_; }
  void setBackground(const Color& color);

  void touch(TouchPhase phase, double x, double y, int id = 0);
  // What a touch at the point may reach, the topmost first.
  std::vector<std::shared_ptr<DisplayObject>> objectsAt(Point point) const;
  void wheel(double x, double y, double deltaY);
  // Hands a touch that is under way to an object (or frees it with nullptr).
  void setTouchFocus(DisplayObject* object, int id = 0);
  DisplayObject* touchFocus(int id = 0) const;

  void setKeyboardFocus(TextInput* input);
  TextInput* keyboardFocus() const;

  // One layer or group alone, where it stands, on a transparent picture of the phone's pixels.
  bool renderToPng(const DisplayObject& object, const std::filesystem::path& path) const;
  // The same picture as a job that may run away from the loop. The object leaves the stage for it,
  // so that nothing changes it while it is drawn.
  PngJob takeToPng(DisplayObject& object);
  // Both layers over the background colour: what the phone's screen shows.
  bool saveScreenshot(const std::filesystem::path& path) const;

  // The window repaints when told that the picture changed.
  void setChangeListener(std::function<void()> listener) { changeListener_ = std::move(listener); }
  void notifyChanged() const;

 private:
  bool deliver(DisplayObject& object, const TouchEvent& event) const;

  struct ActiveTouch {
    Point start;
    bool claimed = false;  // an object took the touch; if it is gone, the rest of the touch is lost
    std::weak_ptr<DisplayObject> focus;
  };

  DeviceProfile profile_;
  Graphics& graphics_;
  Loop& loop_;
  std::shared_ptr<Group> root_;
  std::shared_ptr<Group> overlay_;
  Color background_ = colors::white;
  int textSize_ = kPlainTextSize;
  std::map<int, ActiveTouch> touches_;
  std::weak_ptr<DisplayObject> keyboardFocus_;
  std::function<void()> changeListener_;
};

}  // namespace qmv::engine
