/*
 * Keeps the display tree's geometry, ownership and change reporting. A group's children_ owns the
 * objects while each child's parent_ is a raw pointer back, so both are updated together: place()
 * links, and detach(), removeAll() and the group's destructor unlink. The factory methods pass
 * each new object through adopt() to place(), on top of its siblings. Changes to the picture end
 * in changed(), which notifies the stage. Groups only offset their children, so converting to
 * content coordinates is plain addition.
 */
#include "engine/display_object.h"

#include <algorithm>

#include "engine/image.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::engine {

DisplayObject::DisplayObject(Stage& stage, DisplayKind kind, double anchor)
    : stage_(stage), kind_(kind), anchorX_(anchor), anchorY_(anchor) {}

bool DisplayObject::isOnStage() const {
  const DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  // A detached subtree ends at its own root, which is no layer, so everything in it counts as off
  // stage.
  return stage_.isLayer(*top);
}

void DisplayObject::setX(double x) { setPosition(x, y_); }

void DisplayObject::setY(double y) { setPosition(x_, y); }

void DisplayObject::setPosition(double x, double y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  changed();
}

void DisplayObject::setSize(double width, double height) { setMeasuredSize(width, height); }

// Not virtual, so a subclass whose setSize() behaves differently can still record a size here.
// Negative sizes become 0, and a change is reported even when the size stays the same.
void DisplayObject::setMeasuredSize(double width, double height) {
  width_ = std::max(0.0, width);
  height_ = std::max(0.0, height);
  changed();
}

void DisplayObject::setAnchor(double anchorX, double anchorY) {
  anchorX_ = anchorX;
  anchorY_ = anchorY;
  changed();
}

void DisplayObject::setAlpha(double alpha) {
  // Clamped before the comparison, so setAlpha(1.5) on an opaque object becomes 1 and reports no
  // change.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  alpha_ = alpha;
  changed();
}

void DisplayObject::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed();
}

Bounds DisplayObject::bounds() const {
  return {x_ - anchorX_ * width_, y_ - anchorY_ * height_, width_, height_};
}

Point DisplayObject::parentOrigin() const {
  Point origin;
  // Starts at the parent, because the object's own x and y are already part of its bounds().
  for (const Group* group = parent_; group; group = group->parent_) {
    origin.x += group->x_;
    origin.y += group->y_;
  }
  return origin;
}

Bounds DisplayObject::inContent(Bounds box) const {
  const Point origin = parentOrigin();
  box.x += origin.x;
  box.y += origin.y;
  return box;
}

Bounds DisplayObject::contentBounds() const { return inContent(bounds()); }

Bounds DisplayObject::touchBounds() const {
  Bounds box = bounds();
  if (!touchListener_ && !tapListener_) return box;
  // Each axis grows on its own: a box 200 by 20 at y 100 becomes 200 by 44 at y 88, the missing 24
  // split evenly above and below.
  const auto grow = [](double& start, double& size) {
    if (size >= kFingerSize) return;
    start -= (kFingerSize - size) / 2;
    size = kFingerSize;
  };
  grow(box.x, box.width);
  grow(box.y, box.height);
  return box;
}

Bounds DisplayObject::contentTouchBounds() const { return inContent(touchBounds()); }

AccessibleTraits& DisplayObject::accessible() {
  if (!accessible_) accessible_ = std::make_unique<AccessibleTraits>();
  return *accessible_;
}

void DisplayObject::toFront() {
  // The outer parent_ is read before detach() sets it to null, since C++17 evaluates a call's
  // object before its arguments.
  if (parent_) parent_->place(parent_->detach(*this), true);
}

void DisplayObject::toBack() {
  if (parent_) parent_->place(parent_->detach(*this), false);
}

void DisplayObject::removeSelf() {
  // The pointer detach() returns is dropped here, so unless someone else holds the object it is
  // destroyed before this returns.
  if (parent_) parent_->detach(*this);
}

void DisplayObject::changed() { stage_.notifyChanged(); }

// Anchor 0, as x and y are the origin of the children's space; Group::bounds() ignores the anchor.
Group::Group(Stage& stage) : DisplayObject(stage, DisplayKind::Group, 0) {}

void Group::insert(DisplayObject& object) {
  for (const Group* group = this; group; group = group->parent_) {
    if (group == &object) return;  // a group cannot go inside itself
  }
  // Layers must stay roots, because isOnStage() looks for one at the end of its walk.
  if (stage().isLayer(object)) return;
  // An object without a parent must already be held by a shared_ptr, or shared_from_this() throws.
  std::shared_ptr<DisplayObject> held =
      object.parent_ ? object.parent_->detach(object) : object.shared_from_this();
  place(std::move(held), true);
}

Group::~Group() {
  for (auto& child : children_) child->parent_ = nullptr;
}

void Group::removeAll() {
  for (auto& child : children_) child->parent_ = nullptr;
  children_.clear();
  changed();
}

void Group::setClip(std::optional<Bounds> clip) {
  clip_ = clip;
  changed();
}

void Group::setSize(double, double) {}

Bounds Group::bounds() const {
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  for (const auto& child : children_) {
    // Hidden children do not count towards the extent.
    if (!child->isVisible()) continue;
    const Bounds box = child->bounds();
    left = any ? std::min(left, box.x) : box.x;
    top = any ? std::min(top, box.y) : box.y;
    right = any ? std::max(right, box.x + box.width) : box.x + box.width;
    bottom = any ? std::max(bottom, box.y + box.height) : box.y + box.height;
    any = true;
  }
  // The clip cuts the extent down: children from x 0 to 300 under a clip at x 50, 100 wide, give
  // 50 to 150. Without a visible child the clip itself is the extent.
  if (clip_) {
    left = any ? std::max(left, clip_->x) : clip_->x;
    top = any ? std::max(top, clip_->y) : clip_->y;
    right = any ? std::min(right, clip_->x + clip_->width) : clip_->x + clip_->width;
    bottom = any ? std::min(bottom, clip_->y + clip_->height) : clip_->y + clip_->height;
  }
  // Children wholly outside the clip leave right below left, which the max turns into size 0.
  return {x() + left, y() + top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

std::shared_ptr<DisplayObject> Group::detach(DisplayObject& object) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& child) { return child.get() == &object; });
  if (it == children_.end()) return nullptr;
  // Moved out before the erase, so that removing the entry does not destroy the object. The caller
  // decides whether it lives on.
  std::shared_ptr<DisplayObject> held = std::move(*it);
  children_.erase(it);
  held->parent_ = nullptr;
  changed();
  return held;
}

// The object must not be null and must already be out of its former group, as nothing here unlinks
// it.
void Group::place(std::shared_ptr<DisplayObject> object, bool onTop) {
  object->parent_ = this;
  if (onTop) {
    children_.push_back(std::move(object));
  } else {
    children_.insert(children_.begin(), std::move(object));
  }
  changed();
}

template <typename T>
T* Group::adopt(std::shared_ptr<T> object) {
  // Taken before the move empties the pointer; the group owns the object and callers get only this
  // raw pointer.
  T* raw = object.get();
  place(std::move(object), true);
  return raw;
}

Group* Group::newGroup() { return adopt(std::make_shared<Group>(stage())); }

Rect* Group::newRect(double x, double y, double width, double height, double cornerRadius) {
  Rect* rect = adopt(std::make_shared<Rect>(stage(), width, height, cornerRadius));
  rect->setPosition(x, y);
  return rect;
}

Circle* Group::newCircle(double x, double y, double radius) {
  Circle* circle = adopt(std::make_shared<Circle>(stage(), radius));
  circle->setPosition(x, y);
  return circle;
}

Line* Group::newLine(double x1, double y1, double x2, double y2) {
  // The end points go straight to the constructor, so no position is set afterwards as newRect()
  // and newCircle() do.
  return adopt(std::make_shared<Line>(stage(), Point{x1, y1}, Point{x2, y2}));
}

Text* Group::newText(const TextOptions& options) {
  return adopt(std::make_shared<Text>(stage(), options));
}

Image* Group::newImage(const ImageOptions& options) {
  return adopt(std::make_shared<Image>(stage(), options));
}

ImageButton* Group::newImageButton(const ImageButtonOptions& options) {
  return adopt(std::make_shared<ImageButton>(stage(), options));
}

TexturedQuad* Group::newTexturedQuad(const QuadCorners& corners, const std::string& textureFile) {
  return adopt(std::make_shared<TexturedQuad>(stage(), corners, textureFile));
}

TextInput* Group::newTextInput(const TextInputOptions& options) {
  return adopt(std::make_shared<TextInput>(stage(), options));
}

}  // namespace qmv::engine
