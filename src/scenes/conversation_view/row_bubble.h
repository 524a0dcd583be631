#pragma once

namespace qmv::engine {
class Rect;
}

namespace qmv::scenes {

// A drawn row's bubble, in the row's coordinates: where the answer controls stand and what an
// answer tints.
struct RowBubble {
  engine::Rect* rect = nullptr;
  double centreX = 0;
  double top = 0;
  double bottom = 0;
  double width = 0;
  // Where the body's text starts, and the width it is laid out to.
  double textTop = 0;
  double textWidth = 0;
  double left() const { return centreX - width / 2; }
};

}  // namespace qmv::scenes
