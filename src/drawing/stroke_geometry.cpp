/*
 * Turns touch positions into circles and quads for a sink. Samples reach addPoint, which smooths
 * the newest three raw points into a batch and passes it to drawLines. Successive batches meet
 * because two raw points stay in the list, while prevCD_, prevGI_ and connectingLine_ carry the
 * last segment's end into the next batch. touchBegan cuts that link so a new stroke does not join
 * the old one; the bounds carry on across strokes.
 */
#include "drawing/stroke_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qmv::drawing {

namespace {

constexpr int kMinSegments = 5;
constexpr int kMaxSegments = 10;
constexpr double kSegmentLength = 2;
constexpr double kMoveThreshold = 1.5;
// The smoothing's rounding leaves copies of one point a hair apart; a segment that short is no
// segment, or its noise would turn into a full-width quad sticking out of a round dot.
constexpr double kSameSpot = 1e-6;
// In a stroke's first batch the quads after the seventh start on the previous quad's outer
// corners, as the later batches do, so a long first piece shows no seams.
constexpr int kConnectionIndex = 6;

// Half the line plus half the overdraw: a width of 5 gives a radius of 3.
double circleRadius(double width) { return width * 0.5 + kOverdraw * 0.5; }

}  // namespace

std::vector<StrokePoint> calculateSmoothLinePoints(std::vector<StrokePoint>& points) {
  if (points.size() <= 2) return {};
  const StrokePoint& p1 = points[points.size() - 3];
  const StrokePoint& p2 = points[points.size() - 2];
  const StrokePoint& p3 = points[points.size() - 1];
  const Vector2D mid1 = mult(add(p2.at, p1.at), 0.5);
  const Vector2D mid2 = mult(add(p3.at, p2.at), 0.5);
  // Midpoints 10 units apart give 5 segments; 30 apart would give 15 and are held to 10.
  const int segments = std::clamp(static_cast<int>(std::floor(dist(mid1, mid2) / kSegmentLength)),
                                  kMinSegments, kMaxSegments);

  std::vector<StrokePoint> smoothed;
  smoothed.reserve(segments + 1);
  const double step = 1.0 / segments;
  // The curve starts on mid1, which is the mid2 of the previous call, so consecutive batches share
  // a point. The loop stops short of t = 1 and mid2 is appended exactly.
  for (int j = 0; j < segments; ++j) {
    const double t = j * step;
    const Vector2D at =
        add(add(mult(mid1, (1 - t) * (1 - t)), mult(p2.at, 2 * (1 - t) * t)), mult(mid2, t * t));
    smoothed.push_back({at, p3.width});
  }
  smoothed.push_back({mid2, p3.width});
  // p1, p2 and p3 refer into this list, so it may be trimmed only after their last use.
  points.erase(points.begin(), points.end() - 2);
  return smoothed;
}

void StrokeGeometry::touchBegan(Vector2D at) {
  // Seeding with the first touch keeps the origin out of the box: a first touch at (100, 200)
  // starts it as that single point.
  if (!bounds_) bounds_ = DrawingBounds{at.x, at.x, at.y, at.y};
  prevCD_.reset();
  points_.clear();
  connectingLine_ = false;
  const StrokePoint point{at, widthAt(at)};
  // Three copies are what the smoothing needs for a batch, so a mere tap already leaves a round
  // dot.
  for (int copy = 0; copy < 3; ++copy) addPoint(point);
}

void StrokeGeometry::touchMoved(Vector2D at) {
  // Distance is measured from the last point kept, not the last sample, so slow movement adds up
  // until it passes the threshold.
  if (!points_.empty() && dist(points_.back().at, at) < kMoveThreshold) return;
  addPoint({at, widthAt(at)});
}

void StrokeGeometry::touchEnded(Vector2D at) {
  // The flag must be set before addPoint, which draws the closing batch at once. The movement
  // threshold is skipped so that a finger lifted on the spot still closes its line.
  finishingLine_ = true;
  addPoint({at, widthAt(at)});
}

double StrokeGeometry::widthAt(Vector2D at) const {
  if (points_.empty()) return kMaxWidth;
  // Faster movement gives a wider line: a step of 4 units is 4 wide, one of 20 is held to 5.
  return std::clamp(dist(at, points_.back().at), kMinWidth, kMaxWidth);
}

void StrokeGeometry::addPoint(StrokePoint point) {
  points_.push_back(point);
  const std::vector<StrokePoint> batch = calculateSmoothLinePoints(points_);
  if (!batch.empty()) drawLines(batch);
}

void StrokeGeometry::drawLines(const std::vector<StrokePoint>& batch) {
  sink_.batchBegins();
  const std::size_t m = batch.size();
  Vector2D previous = batch.front().at;
  double previousWidth = batch.front().width;
  int index = 0;
  for (std::size_t k = 1; k < m; ++k) {
    const Vector2D current = batch[k].at;
    const double width = batch[k].width;
    const Vector2D dir = sub(current, previous);
    // The angle points back from current to previous, so a segment running right has 180 degrees.
    const double angle =
        std::atan2(previous.y - current.y, previous.x - current.x) * 180 / std::numbers::pi;
    const Vector2D n = length(dir) < kSameSpot ? Vector2D{} : normalize(perpendicular(dir));

    sink_.circle(current, circleRadius(width));  // the round join
    Vector2D a;
    Vector2D b;
    // Starting on the previous segment's end corners leaves no gap where the line bends.
    if (prevCD_) {
      a = prevCD_->plus;
      b = prevCD_->minus;
    } else {
      a = add(previous, mult(n, previousWidth / 2));
      b = sub(previous, mult(n, previousWidth / 2));
      sink_.circle(batch[m - 2].at, circleRadius(batch[m - 2].width));  // the start cap
    }

    // For a segment running right to (10, 0) with width 4, n is (0, 1), so c is (10, 2) and d is
    // (10, -2); the overdraw then moves g and i out to y = 3 and y = -3.
    const Vector2D c = add(current, mult(n, width / 2));
    const Vector2D d = sub(current, mult(n, width / 2));
    prevCD_ = CornerPair{c, d};

    if (finishingLine_ && k == m - 1) {
      sink_.circle(batch[m - 2].at, circleRadius(batch[m - 2].width));
      sink_.circle(current, circleRadius(width));
      finishingLine_ = false;
    }

    StrokeQuad quad{add(a, mult(n, kOverdraw)), sub(b, mult(n, kOverdraw)),
                    sub(d, mult(n, kOverdraw)), add(c, mult(n, kOverdraw)), angle};
    if ((connectingLine_ || index > kConnectionIndex) && prevGI_) {
      quad.f = prevGI_->plus;
      quad.h = prevGI_->minus;
    }
    // Stored after f and h may have been replaced; g and i are the edge the next quad starts on.
    prevGI_ = CornerPair{quad.g, quad.i};
    sink_.quad(quad);
    widenBounds(quad);

    previous = current;
    previousWidth = width;
    ++index;
  }
  if (m > 1) connectingLine_ = true;
}

void StrokeGeometry::widenBounds(const StrokeQuad& quad) {
  // A quad drawn before any touch-down (a finger that slid in) widens bounds that start at 0.
  DrawingBounds box = bounds_.value_or(DrawingBounds{});
  for (const Vector2D& corner : {quad.f, quad.h, quad.i, quad.g}) {
    box.dMinX = std::min(box.dMinX, corner.x);
    box.dMaxX = std::max(box.dMaxX, corner.x);
    box.dMinY = std::min(box.dMinY, corner.y);
    box.dMaxY = std::max(box.dMaxY, corner.y);
  }
  bounds_ = box;
}

}  // namespace qmv::drawing
