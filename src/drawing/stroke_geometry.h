#pragma once

#include <optional>
#include <vector>

#include "drawing/vector2d.h"

namespace qmv::drawing {

// A touch sample as the pen keeps it: where, and how wide the line is there.
struct StrokePoint {
  Vector2D at;
  double width = 0;
};

// One piece of ink: corners in drawing order F, H, I, G (start and end on the +N side are F and
// G, on the -N side H and I), and the segment's direction in degrees for the texture.
struct StrokeQuad {
  Vector2D f;
  Vector2D h;
  Vector2D i;
  Vector2D g;
  double angle = 0;
};

struct DrawingBounds {
  double dMinX = 0;
  double dMaxX = 0;
  double dMinY = 0;
  double dMaxY = 0;
};

// Where the geometry's shapes go: the canvas puts them on the stage, benchmarks and tests count
// or record them.
class StrokeSink {
 public:
  virtual ~StrokeSink() = default;
  // A batch of segments is about to be drawn.
  virtual void batchBegins() = 0;
  virtual void circle(Vector2D centre, double radius) = 0;
  virtual void quad(const StrokeQuad& quad) = 0;
};

inline constexpr double kMinWidth = 3;
inline constexpr double kMaxWidth = 5;
inline constexpr double kOverdraw = 1;

// The quadratic pieces through the midpoints of the last three raw points (oldest first), as
// points of the newest point's width, ending on the newer midpoint. Nothing with fewer than three
// points. The raw list keeps its last two points, so it never grows past three.
std::vector<StrokePoint> calculateSmoothLinePoints(std::vector<StrokePoint>& points);

// Turns touch samples into the pen's shapes: thinned, smoothed through midpoints and drawn as a
// chain of quads with round joins and caps. Plain geometry, no stage: the canvas feeds it touch
// phases and draws what comes out.
class StrokeGeometry {
 public:
  explicit StrokeGeometry(StrokeSink& sink) : sink_(sink) {}

  void touchBegan(Vector2D at);
  void touchMoved(Vector2D at);
  // Cancelled touches end alike.
  void touchEnded(Vector2D at);

  // The union of every quad drawn since the geometry was made; nothing before the first.
  const std::optional<DrawingBounds>& bounds() const { return bounds_; }
  const std::vector<StrokePoint>& points() const { return points_; }

 private:
  double widthAt(Vector2D at) const;
  void addPoint(StrokePoint point);
  void drawLines(const std::vector<StrokePoint>& batch);
  void widenBounds(const StrokeQuad& quad);

  // The end corners of the previous segment, on the +N and the -N side.
  struct CornerPair {
    Vector2D plus;
    Vector2D minus;
  };

  StrokeSink& sink_;
  std::vector<StrokePoint> points_;
  std::optional<CornerPair> prevCD_;  // on the centre line's width
  std::optional<CornerPair> prevGI_;  // with the overdraw margin
  bool connectingLine_ = false;
  bool finishingLine_ = false;
  std::optional<DrawingBounds> bounds_;
};

}  // namespace qmv::drawing
