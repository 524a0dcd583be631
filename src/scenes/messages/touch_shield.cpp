/*
 * Registers touch, tap and wheel listeners that do nothing but return true, which marks each event
 * as handled.
 */
#include "scenes/messages/touch_shield.h"

#include "engine/display_object.h"

namespace qmv::scenes {

void shieldTouches(engine::DisplayObject& object) {
  object.setTouchListener([](const engine::TouchEvent&) { return true; });
  object.setTapListener([](const engine::TapEvent&) { return true; });
  object.setWheelListener([](double) { return true; });
}

}  // namespace qmv::scenes
