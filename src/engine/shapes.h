#pragma once

#include <vector>

#include "engine/color.h"
#include "engine/display_object.h"

namespace qmv::engine {

class Rect : public DisplayObject {
 public:
  Rect(Stage& stage, double width, double height, double cornerRadius);

  const Color& fillColor() const { return fill_; }
  void setFillColor(const Color& color);
  const Color& strokeColor() const { return stroke_; }
  double strokeWidth() const { return strokeWidth_; }
  void setStroke(const Color& color, double width);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);

 private:
  Color fill_ = colors::white;
  Color stroke_ = colors::transparent;
  double strokeWidth_ = 0;
  double cornerRadius_;
};

class Circle : public DisplayObject {
 public:
  Circle(Stage& stage, double radius);

  double radius() const { return width() / 2; }
  void setRadius(double radius);
  const Color& fillColor() const { return fill_; }
  void setFillColor(const Color& color);

 private:
  Color fill_ = colors::white;
};

// A straight polyline; x and y are its first point and the others are kept relative to it, so
// moving the line moves all of it. Lines take no touches.
class Line : public DisplayObject {
 public:
  Line(Stage& stage, Point from, Point to);

  // Points relative to the first one.
  const std::vector<Point>& points() const { return points_; }
  void append(double x, double y);
  const Color& strokeColor() const { return color_; }
  double strokeWidth() const { return width_; }
  void setStroke(const Color& color, double width);
  Bounds bounds() const override;

 private:
  std::vector<Point> points_;
  Color color_ = colors::black;
  double width_ = 1;
};

// Corners in the parent's coordinates, before the quad's own x and y offset (0 at creation).
struct QuadCorners {
  Point topLeft;
  Point bottomLeft;
  Point bottomRight;
  Point topRight;
};

// A four-cornered shape filled with a repeated texture that can be turned and tinted: the brush
// of the signature pen.
class TexturedQuad : public DisplayObject {
 public:
  TexturedQuad(Stage& stage, const QuadCorners& corners, std::string textureFile);

  const QuadCorners& corners() const { return corners_; }
  void setCorners(const QuadCorners& corners);
  const std::string& textureFile() const { return textureFile_; }
  double textureRotation() const { return rotation_; }  // degrees, clockwise
  void setTextureRotation(double degrees);
  const Color& tint() const { return tint_; }
  void setTint(const Color& tint);
  Bounds bounds() const override;

 private:
  QuadCorners corners_;
  std::string textureFile_;
  double rotation_ = 0;
  Color tint_ = colors::white;
};

}  // namespace qmv::engine
