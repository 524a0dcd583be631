#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace qmv::testing {

// What is drawn in a part of a picture: the pixels that stand out from the ground colour, and
// the box they fill. Pixel coordinates.
struct Ink {
  int count = 0;
  int colourful = 0;  // pixels of a clear hue, neither grey nor black: an emoji, not a box
  int left = 0, top = 0, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

inline Ink inkIn(const QImage& picture, QRect region, QColor ground) {
  Ink ink;
  ink.left = region.right() + 1;
  ink.top = region.bottom() + 1;
  region &= picture.rect();
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      const int away =
          std::max({std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                    std::abs(c.blue() - ground.blue())});
      if (away < 60) continue;
      ++ink.count;
      const int spread =
          std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
      if (spread > 90) ++ink.colourful;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

}  // namespace qmv::testing
