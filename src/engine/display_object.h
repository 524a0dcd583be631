#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/accessibility.h"
#include "engine/geometry.h"

namespace qmv::engine {

class Stage;
class Group;
class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  int id = 0;    // one finger, or the mouse
  double x = 0;  // content coordinates
  double y = 0;
  double xStart = 0;  // where this touch began
  double yStart = 0;
  DisplayObject* target = nullptr;  // the object whose listener is called
};

struct TapEvent {
  double x = 0;
  double y = 0;
  DisplayObject* target = nullptr;
};

// A listener returns true when it handled the event; that stops the event from going on to the
// objects underneath. The object that handles a touch's began phase keeps the touch until it ends.
using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;
using WheelListener = std::function<bool(double deltaY)>;

// The least a finger needs, in points: an object that listens for touches or taps takes them in a
// square at least this large around its centre, however small it is drawn.
inline constexpr double kFingerSize = 44;

enum class DisplayKind { Group, Rect, Circle, Line, Text, Image, TexturedQuad, TextInput };

// A node of the retained display tree. Positions are in the parent group's coordinates: x and y
// place the object's anchor point (0..1 across its width and height, the centre by default).
// Every object belongs to a group on a stage; removeSelf() takes it off, after which the screens'
// pointers to it must not be used.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  virtual ~DisplayObject() = default;

  DisplayKind kind() const { return kind_; }
  Stage& stage() const { return stage_; }
  Group* parent() const { return parent_; }
  bool isOnStage() const;

  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double x);
  void setY(double y);
  void setPosition(double x, double y);
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  virtual void setSize(double width, double height);
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }
  void setAnchor(double anchorX, double anchorY);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isVisible() const { return visible_; }
  void setVisible(bool visible);

  // The area the object covers, in its parent's coordinates.
  virtual Bounds bounds() const;
  // Content coordinates of the origin of the space that x and y are given in.
  Point parentOrigin() const;
  // An area given in the parent's coordinates, in content coordinates.
  Bounds inContent(Bounds box) const;
  Bounds contentBounds() const;
  // Where the object takes touches, in its parent's coordinates: its bounds, grown to kFingerSize
  // around their centre where they are smaller, when it listens for touches or taps.
  Bounds touchBounds() const;
  Bounds contentTouchBounds() const;

  void toFront();
  void toBack();
  void removeSelf();

  void setTouchListener(TouchListener listener) { touchListener_ = std::move(listener); }
  void setTapListener(TapListener listener) { tapListener_ = std::move(listener); }
  void setWheelListener(WheelListener listener) { wheelListener_ = std::move(listener); }
  const TouchListener& touchListener() const { return touchListener_; }
  const TapListener& tapListener() const { return tapListener_; }
  const WheelListener& wheelListener() const { return wheelListener_; }

  // What a screen reader hears of the object beyond the defaults of engine/accessibility.h.
  AccessibleTraits& accessible();
  const AccessibleTraits* accessibleTraits() const { return accessible_.get(); }

 protected:
  DisplayObject(Stage& stage, DisplayKind kind, double anchor = 0.5);
  // Every change that alters the picture goes through here so the window knows to repaint.
  void changed();
  void setMeasuredSize(double width, double height);

 private:
  friend class Group;
  Stage& stage_;
  DisplayKind kind_;
  Group* parent_ = nullptr;
  double x_ = 0;
  double y_ = 0;
  double width_ = 0;
  double height_ = 0;
  double anchorX_;
  double anchorY_;
  double alpha_ = 1;
  bool visible_ = true;
  TouchListener touchListener_;
  TapListener tapListener_;
  WheelListener wheelListener_;
  std::unique_ptr<AccessibleTraits> accessible_;  // only where a screen said more
};

class Rect;
class Circle;
class Line;
class Text;
class Image;
class ImageButton;
class TexturedQuad;
class TextInput;
struct TextOptions;
struct ImageOptions;
struct ImageButtonOptions;
struct QuadCorners;
struct TextInputOptions;

// A group places its children in its own coordinate space, whose origin lies at the group's x
// and y; children are drawn in order, the last one on top. A clip rectangle (in the group's own
// coordinates) cuts away drawing and touches outside it.
class Group : public DisplayObject {
 public:
  explicit Group(Stage& stage);
  // A child held elsewhere (a reader's handle) outlives its group without a parent to walk to.
  ~Group() override;

  std::size_t numChildren() const { return children_.size(); }
  DisplayObject& child(std::size_t index) const { return *children_.at(index); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  // Moves an object (from wherever it is) to the top of this group, keeping its x and y.
  void insert(DisplayObject& object);
  void removeAll();

  void setClip(std::optional<Bounds> clip);
  const std::optional<Bounds>& clip() const { return clip_; }

  // A group of pure decoration (ink, thousands of shapes) is skipped by hit testing as a whole.
  void setTouchesPassThrough(bool pass) { touchesPassThrough_ = pass; }
  bool touchesPassThrough() const { return touchesPassThrough_; }
  // A group whose children are only ever added on top and never change once added (ink): the
  // renderer may keep what it painted of them and paint only the new ones.
  void setKeepsPainting(bool keeps) { keepsPainting_ = keeps; }
  bool keepsPainting() const { return keepsPainting_; }

  // A group's size is the extent of its children; setting it has no effect.
  void setSize(double width, double height) override;
  double width() const override { return bounds().width; }
  double height() const override { return bounds().height; }
  Bounds bounds() const override;

  Group* newGroup();
  Rect* newRect(double x, double y, double width, double height, double cornerRadius = 0);
  Circle* newCircle(double x, double y, double radius);
  Line* newLine(double x1, double y1, double x2, double y2);
  Text* newText(const TextOptions& options);
  Image* newImage(const ImageOptions& options);
  ImageButton* newImageButton(const ImageButtonOptions& options);
  TexturedQuad* newTexturedQuad(const QuadCorners& corners, const std::string& textureFile);
  TextInput* newTextInput(const TextInputOptions& options);

 private:
  friend class DisplayObject;
  template <typename T>
  T* adopt(std::shared_ptr<T> object);
  std::shared_ptr<DisplayObject> detach(DisplayObject& object);
  void place(std::shared_ptr<DisplayObject> object, bool onTop);

  std::vector<std::shared_ptr<DisplayObject>> children_;
  std::optional<Bounds> clip_;
  bool touchesPassThrough_ = false;
  bool keepsPainting_ = false;
};

}  // namespace qmv::engine
