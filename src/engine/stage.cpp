/*
 * Routes touches, taps and the wheel to the objects under a point, keeps track of the keyboard's
 * field and passes pictures on to the graphics. objectsAt() lists what lies under a point, and an
 * event goes down that list until a listener returns true. The object that takes a Began gets the
 * rest of that touch id, while a touch nobody took is offered afresh at each phase. Between events
 * objects are held by weak pointers, so the focus does not keep a removed object alive.
 */
#include "engine/stage.h"

#include <cmath>

#include "engine/graphics.h"
#include "engine/loop.h"
#include "engine/text_input.h"

namespace qmv::engine {

namespace {

// A touch that moves less than this between began and ended counts as a tap.
constexpr double kTapSlop = 10;

// Walks depth first with `point` in the parent's coordinates: in a group at x 100, a touch at x
// 130 becomes 30. Children go last to first, and a group is added after them, so a child hears an
// event before the group around it.
void collectHits(const std::shared_ptr<DisplayObject>& object, Point point,
                 std::vector<std::shared_ptr<DisplayObject>>& hits) {
  if (!object->isVisible() || object->alpha() <= 0) return;
  if (object->kind() == DisplayKind::Group) {
    const auto& group = static_cast<const Group&>(*object);
    if (group.touchesPassThrough()) return;
    const Point local{point.x - group.x(), point.y - group.y()};
    if (group.clip() && !group.clip()->contains(local)) return;
    // A group without a clip counts as hit only if something inside it was, which the grown list
    // shows.
    const std::size_t before = hits.size();
    const auto& children = group.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) collectHits(*it, local, hits);
    // A clipped group is a panel: it takes touches anywhere inside its clip.
    if (hits.size() > before || group.clip()) hits.push_back(object);
    return;
  }
  if (object->kind() == DisplayKind::Line) return;
  if (object->touchBounds().contains(point)) hits.push_back(object);
}

}  // namespace

Stage::Stage(DeviceProfile profile, Graphics& graphics, Loop& loop)
    : profile_(std::move(profile)),
      graphics_(graphics),
      loop_(loop),
      root_(std::make_shared<Group>(*this)),
      overlay_(std::make_shared<Group>(*this)) {}

Stage::~Stage() = default;

bool Stage::isLayer(const DisplayObject& object) const {
  return &object == root_.get() || &object == overlay_.get();
}

void Stage::setBackground(const Color& color) {
  background_ = color;
  notifyChanged();
}

std::vector<std::shared_ptr<DisplayObject>> Stage::objectsAt(Point point) const {
  std::vector<std::shared_ptr<DisplayObject>> hits;
  collectHits(overlay_, point, hits);
  collectHits(root_, point, hits);
  return hits;
}

bool Stage::deliver(DisplayObject& object, const TouchEvent& event) const {
  const TouchListener listener = object.touchListener();
  if (!listener) return false;
  TouchEvent copy = event;
  copy.target = &object;
  bool handled = false;
  loop_.guard([&] { handled = listener(copy); });
  return handled;
}

void Stage::touch(TouchPhase phase, double x, double y, int id) {
  const Point point{x, y};
  if (phase == TouchPhase::Began) {
    // Recorded before any listener runs, because setTouchFocus() ignores an id that has no record
    // and a listener may call it during Began.
    touches_[id] = ActiveTouch{point, false, {}};
    const TouchEvent event{phase, id, x, y, x, y, nullptr};
    for (const auto& object : objectsAt(point)) {
      if (!deliver(*object, event)) continue;
      // The listener may have handed the touch elsewhere already; that choice stands.
      auto& active = touches_[id];
      if (!active.claimed) active = ActiveTouch{point, true, object};
      break;
    }
    return;
  }

  const auto it = touches_.find(id);
  const ActiveTouch active = it != touches_.end() ? it->second : ActiveTouch{point, false, {}};
  // The record goes before the last phase is delivered, so a listener that hears Ended finds no
  // focus for this id any more; the copy above serves the rest of this call.
  if (phase != TouchPhase::Moved && it != touches_.end()) touches_.erase(it);

  const TouchEvent event{phase, id, x, y, active.start.x, active.start.y, nullptr};
  if (const auto focus = active.focus.lock()) {
    if (focus->isOnStage()) deliver(*focus, event);
  } else if (!active.claimed) {
    for (const auto& object : objectsAt(point)) {
      if (deliver(*object, event)) break;
    }
  }

  // Only the two ends of the touch count, not its path: from (10, 10) to (16, 18) is exactly 10
  // and no tap. The objects are looked up again, since the Ended listeners may have changed what
  // is there, and a claimed touch can still be a tap.
  if (phase == TouchPhase::Ended && std::hypot(x - active.start.x, y - active.start.y) < kTapSlop) {
    const TapEvent tap{x, y, nullptr};
    for (const auto& object : objectsAt(point)) {
      const TapListener listener = object->tapListener();
      if (!listener) continue;
      TapEvent copy = tap;
      copy.target = object.get();
      bool handled = false;
      loop_.guard([&] { handled = listener(copy); });
      if (handled) break;
    }
  }
}

void Stage::wheel(double x, double y, double deltaY) {
  for (const auto& object : objectsAt({x, y})) {
    const WheelListener listener = object->wheelListener();
    if (!listener) continue;
    bool handled = false;
    loop_.guard([&] { handled = listener(deltaY); });
    if (handled) break;
  }
}

// With nullptr the touch is unclaimed again, so its next phases go to whatever lies under the
// finger.
void Stage::setTouchFocus(DisplayObject* object, int id) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  it->second.claimed = object != nullptr;
  it->second.focus = object ? object->weak_from_this() : std::weak_ptr<DisplayObject>{};
}

DisplayObject* Stage::touchFocus(int id) const {
  const auto it = touches_.find(id);
  if (it == touches_.end()) return nullptr;
  const auto focus = it->second.focus.lock();
  return focus && focus->isOnStage() ? focus.get() : nullptr;
}

void Stage::setKeyboardFocus(TextInput* input) {
  TextInput* previous = keyboardFocus();
  if (previous == input) return;
  // The field that loses the keyboard hears the end of its editing before the next one gets it.
  // Dismissing the keyboard from that handler ends only its own editing, as on a phone, where a
  // tap on the other field still gives that field the keyboard.
  keyboardFocus_.reset();
  if (previous) previous->report(EditPhase::Ended);
  // If the handler of Ended gave the keyboard to some other field, that field keeps it. The focus
  // is set before Began is reported, so that handler already sees its field as the focused one.
  if (input && !keyboardFocus() && input->isOnStage()) {
    keyboardFocus_ = input->weak_from_this();
    input->report(EditPhase::Began);
  }
  notifyChanged();
}

TextInput* Stage::keyboardFocus() const {
  const auto focus = keyboardFocus_.lock();
  if (!focus || !focus->isOnStage()) return nullptr;
  return static_cast<TextInput*>(focus.get());
}

bool Stage::renderToPng(const DisplayObject& object, const std::filesystem::path& path) const {
  return graphics_.writePng({&object}, {contentWidth(), contentHeight()}, profile_.pixelRatio,
                            std::nullopt, path);
}

PngJob Stage::takeToPng(DisplayObject& object) {
  // The origin is read while the object still has its parent, and the shared pointer is taken
  // before removeSelf(), which may drop the last other reference.
  const Point origin = object.parentOrigin();
  std::shared_ptr<const DisplayObject> held = object.shared_from_this();
  object.removeSelf();
  return graphics_.pngJob(std::move(held), origin, {contentWidth(), contentHeight()},
                          profile_.pixelRatio);
}

bool Stage::saveScreenshot(const std::filesystem::path& path) const {
  return graphics_.writePng({root_.get(), overlay_.get()}, {contentWidth(), contentHeight()},
                            profile_.pixelRatio, background_, path);
}

void Stage::notifyChanged() const {
  if (changeListener_) changeListener_();
}

}  // namespace qmv::engine
