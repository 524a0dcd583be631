#pragma once

#include <cmath>

namespace qmv::drawing {

// A point or direction in screen units. The pen's arithmetic stays in these few operations so the
// smoothing reads like its geometry.
struct Vector2D {
  double x = 0;
  double y = 0;
  friend bool operator==(const Vector2D&, const Vector2D&) = default;
};

inline Vector2D add(Vector2D a, Vector2D b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2D sub(Vector2D a, Vector2D b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2D mult(Vector2D v, double s) { return {v.x * s, v.y * s}; }
inline double length(Vector2D v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline double dist(Vector2D a, Vector2D b) { return length(sub(b, a)); }
inline Vector2D perpendicular(Vector2D v) { return {-v.y, v.x}; }

// A zero vector has no direction: it stays zero, so a segment of no length gets no width.
inline Vector2D normalize(Vector2D v) {
  const double size = length(v);
  return size == 0 ? Vector2D{} : Vector2D{v.x / size, v.y / size};
}

}  // namespace qmv::drawing
