/*
 * Plain value types for positions, sizes and rectangles, compared field by field.
 */
#pragma once

namespace qmv::engine {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Bounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // All four edges count as inside: with x = 10 and width = 20, both 10 and 30 match.
  bool contains(Point p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace qmv::engine
