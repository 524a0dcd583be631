#pragma once

namespace qmv::engine {
class DisplayObject;
}

namespace qmv::scenes {

// Makes the object take every touch, tap and wheel turn that lands on it, so that a panel's
// background keeps them from the rows underneath.
void shieldTouches(engine::DisplayObject& object);

}  // namespace qmv::scenes
