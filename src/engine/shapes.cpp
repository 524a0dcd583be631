/*
 * Shapes that hold their geometry and paint, and tell the DisplayObject base when either changes.
 * Setters that alter the extent pass on a new measured size; those that alter just the look call
 * changed(). Line and TexturedQuad keep their points relative to their position and derive their
 * box from them through boxAround().
 */
#include "engine/shapes.h"

#include <algorithm>

namespace qmv::engine {

namespace {

// points must not be empty, as front() is read first. Points (0,0) and (30,-10) with offset
// (100,50) give left 100, top 40, width 30 and height 10.
Bounds boxAround(const std::vector<Point>& points, Point offset) {
  double left = points.front().x, right = left, top = points.front().y, bottom = top;
  for (const Point& p : points) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {offset.x + left, offset.y + top, right - left, bottom - top};
}

}  // namespace

Rect::Rect(Stage& stage, double width, double height, double cornerRadius)
    : DisplayObject(stage, DisplayKind::Rect), cornerRadius_(cornerRadius) {
  setMeasuredSize(width, height);
}

void Rect::setFillColor(const Color& color) {
  fill_ = color;
  changed();
}

void Rect::setStroke(const Color& color, double width) {
  stroke_ = color;
  strokeWidth_ = width;
  changed();
}

void Rect::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  changed();
}

Circle::Circle(Stage& stage, double radius) : DisplayObject(stage, DisplayKind::Circle) {
  setRadius(radius);
}

// The radius is kept as the measured width, which radius() halves, so there is no second value to
// keep in step.
void Circle::setRadius(double radius) { setMeasuredSize(2 * radius, 2 * radius); }

void Circle::setFillColor(const Color& color) {
  fill_ = color;
  changed();
}

Line::Line(Stage& stage, Point from, Point to)
    : DisplayObject(stage, DisplayKind::Line, 0), points_{{0, 0}, {to.x - from.x, to.y - from.y}} {
  setPosition(from.x, from.y);
  const Bounds box = bounds();
  setMeasuredSize(box.width, box.height);
}

void Line::append(double x, double y) {
  // x and y come in the parent's coordinates: on a line at (100,50), append(150,70) stores
  // (50,20).
  points_.push_back({x - this->x(), y - this->y()});
  const Bounds box = bounds();
  setMeasuredSize(box.width, box.height);
}

void Line::setStroke(const Color& color, double width) {
  color_ = color;
  width_ = width;
  changed();
}

// Encloses the points alone; the stroke's width adds nothing to the box.
Bounds Line::bounds() const { return boxAround(points_, {x(), y()}); }

TexturedQuad::TexturedQuad(Stage& stage, const QuadCorners& corners, std::string textureFile)
    : DisplayObject(stage, DisplayKind::TexturedQuad, 0), textureFile_(std::move(textureFile)) {
  setCorners(corners);
}

void TexturedQuad::setCorners(const QuadCorners& corners) {
  corners_ = corners;
  const Bounds box = bounds();
  setMeasuredSize(box.width, box.height);
}

void TexturedQuad::setTextureRotation(double degrees) {
  rotation_ = degrees;
  changed();
}

void TexturedQuad::setTint(const Color& tint) {
  tint_ = tint;
  changed();
}

Bounds TexturedQuad::bounds() const {
  return boxAround({corners_.topLeft, corners_.bottomLeft, corners_.bottomRight, corners_.topRight},
                   {x(), y()});
}

}  // namespace qmv::engine
