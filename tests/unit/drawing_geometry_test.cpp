/*
 * Drives a pen with synthetic touches and checks the circles and quads it emits, along with the
 * bounds and raw samples it keeps. The shapes go to a sink that records them in order of arrival,
 * so the tests can pick them out by index: a touch down puts its five quads first and the moves
 * add theirs after. Two tests call the smoothing function directly, on samples whose midpoints are
 * easy to work out. The fixture builds a fresh recorder and pen for each of its tests, so counts
 * start from zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/stroke_geometry.h"

namespace qmv::drawing {
namespace {

struct RecordedCircle {
  Vector2D centre;
  double radius;
};

// Keeps every shape the geometry hands out, batch by batch.
struct RecordingSink : StrokeSink {
  int batches = 0;
  std::vector<RecordedCircle> circles;
  std::vector<StrokeQuad> quads;
  std::vector<std::size_t> quadsPerBatch;

  void batchBegins() override {
    ++batches;
    // Opens a zero count for this batch, which quad() increments through back(). A quad arriving
    // before the first batch would call back() on an empty vector.
    quadsPerBatch.push_back(0);
  }
  void circle(Vector2D centre, double radius) override { circles.push_back({centre, radius}); }
  void quad(const StrokeQuad& quad) override {
    quads.push_back(quad);
    ++quadsPerBatch.back();
  }
};

constexpr double kTolerance = 1e-9;

void expectNear(Vector2D actual, Vector2D expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

class StrokeGeometryTest : public ::testing::Test {
 protected:
  // Must stay above the pen, which is constructed from it: members are initialised in order of
  // declaration.
  RecordingSink sink;
  StrokeGeometry pen{sink};
};

TEST_F(StrokeGeometryTest, ATapLeavesADotOfRadiusThreeAndCountsAsDrawing) {
  const Vector2D at{40, 60};
  pen.touchBegan(at);

  EXPECT_EQ(sink.batches, 1);
  ASSERT_FALSE(sink.circles.empty());
  for (const auto& circle : sink.circles) {
    expectNear(circle.centre, at);
    EXPECT_DOUBLE_EQ(circle.radius, 3);
  }
  // Six copies of the point: five segments of no length, whose quads cover nothing.
  EXPECT_EQ(sink.quads.size(), 5u);
  for (const auto& quad : sink.quads) {
    for (const Vector2D& corner : {quad.f, quad.h, quad.i, quad.g}) expectNear(corner, at);
  }
  ASSERT_TRUE(pen.bounds());
  EXPECT_NEAR(pen.bounds()->dMinX, 40, kTolerance);
  EXPECT_NEAR(pen.bounds()->dMaxX, 40, kTolerance);
  EXPECT_NEAR(pen.bounds()->dMinY, 60, kTolerance);
  EXPECT_NEAR(pen.bounds()->dMaxY, 60, kTolerance);
  // Two samples stay behind after the dot, so a single move completes the three that smoothing
  // needs.
  EXPECT_EQ(pen.points().size(), 2u);
}

TEST_F(StrokeGeometryTest, MovesCloserThanOneAndAHalfAreIgnored) {
  pen.touchBegan({0, 0});
  const int before = sink.batches;

  // The threshold is inclusive: 1.4 adds neither a batch nor a sample, while exactly 1.5 adds
  // both.
  pen.touchMoved({1.4, 0});
  EXPECT_EQ(sink.batches, before);
  expectNear(pen.points().back().at, {0, 0});

  pen.touchMoved({1.5, 0});
  EXPECT_EQ(sink.batches, before + 1);
  expectNear(pen.points().back().at, {1.5, 0});
  EXPECT_DOUBLE_EQ(pen.points().back().width, 3);
}

TEST_F(StrokeGeometryTest, WidthGrowsWithTheStepUpToFive) {
  struct Case {
    double step;
    double width;
  };
  // A step of 2 is raised to the lower limit of 3, 4 passes through as 4, and 9 is held at 5.
  for (const Case& c : {Case{2, 3}, Case{4, 4}, Case{9, 5}}) {
    SCOPED_TRACE(c.step);
    // Each case starts a new stroke on the same pen, so the step is measured from (100, 100) and
    // not from the end of the case before.
    pen.touchBegan({100, 100});
    pen.touchMoved({100 + c.step, 100});
    EXPECT_DOUBLE_EQ(pen.points().back().width, c.width);
    // The quad's outer edges lie the width plus the overdraw on each side apart.
    const StrokeQuad& last = sink.quads.back();
    // The stroke is horizontal, so the difference in y alone is its full thickness.
    EXPECT_NEAR(std::abs(last.g.y - last.i.y), c.width + 2 * kOverdraw, kTolerance);
  }
}

TEST(SmoothLinePoints, SegmentsFollowTheDistanceBetweenMidpointsWithinFiveAndTen) {
  struct Case {
    double midpointDistance;
    std::size_t segments;
  };
  // The cases fit half the distance, kept within the limits: 8 gives 4, raised to 5; 14 gives 7;
  // 30 gives 15, cut to 10.
  for (const Case& c : {Case{8, 5}, Case{14, 7}, Case{30, 10}}) {
    SCOPED_TRACE(c.midpointDistance);
    const double d = c.midpointDistance;
    // Samples d apart put the two midpoints at d / 2 and 1.5 * d, which are again d apart. The
    // widths differ so that the check below can tell them apart: the whole curve gets 3, the width
    // of the third sample.
    std::vector<StrokePoint> raw = {{{0, 0}, 5}, {{d, 0}, 4}, {{2 * d, 0}, 3}};
    const std::vector<StrokePoint> smoothed = calculateSmoothLinePoints(raw);

    ASSERT_EQ(smoothed.size(), c.segments + 1);
    expectNear(smoothed.front().at, {d / 2, 0});
    expectNear(smoothed.back().at, {1.5 * d, 0});
    for (const auto& point : smoothed) EXPECT_DOUBLE_EQ(point.width, 3);
    // Smoothing removes the oldest sample from the caller's vector and leaves the other two, which
    // the next sample turns into a triple again. That is why raw is not const.
    ASSERT_EQ(raw.size(), 2u);
    expectNear(raw.front().at, {d, 0});
  }
}

TEST(SmoothLinePoints, FollowTheQuadraticThroughTheMiddleSample) {
  std::vector<StrokePoint> raw = {{{0, 0}, 5}, {{10, 10}, 5}, {{20, 0}, 5}};
  const std::vector<StrokePoint> smoothed = calculateSmoothLinePoints(raw);
  ASSERT_EQ(smoothed.size(), 6u);  // midpoints 10 apart: five segments
  // From (5, 5) to (15, 5), bending towards the middle sample (10, 10).
  for (std::size_t k = 1; k + 1 < smoothed.size(); ++k) EXPECT_GT(smoothed[k].at.y, 5);
  // The first of five segments ends at t = 0.2. With the midpoints as ends and the middle sample
  // as control point, x = 0.64 * 5 + 0.32 * 10 + 0.04 * 15 = 7 and y = 5 + 0.32 * 5 = 6.6.
  expectNear(smoothed[1].at, {7, 5 + 2 * 0.8 * 0.2 * 5});

  // Two samples do not make a curve: the result is empty and both stay in the input, so nothing is
  // lost while a stroke is still short.
  std::vector<StrokePoint> tooFew = {{{0, 0}, 5}, {{10, 10}, 5}};
  EXPECT_TRUE(calculateSmoothLinePoints(tooFew).empty());
  EXPECT_EQ(tooFew.size(), 2u);
}

TEST_F(StrokeGeometryTest, AStrokeEndsAtTheMidpointOfItsLastTwoSamplesWithRoundCaps) {
  pen.touchBegan({0, 0});
  pen.touchMoved({10, 0});
  pen.touchMoved({20, 5});
  pen.touchEnded({30, 5});

  // The last samples are (20, 5) and (30, 5), so the line stops at (25, 5), short of where the
  // finger lifted.
  const Vector2D end{25, 5};
  const StrokeQuad& last = sink.quads.back();
  expectNear(mult(add(last.g, last.i), 0.5), end);
  expectNear(sink.circles.back().centre, end);
  double furthest = 0;
  for (const auto& quad : sink.quads) {
    for (const Vector2D& corner : {quad.f, quad.h, quad.i, quad.g}) {
      furthest = std::max(furthest, corner.x);
    }
  }
  // Half the greatest width plus the overdraw is less than 5, so a corner at x = 30 or beyond
  // would mean that the line ran on to the last sample.
  EXPECT_LT(furthest, 25 + 5);
}

TEST_F(StrokeGeometryTest, QuadsOfAStrokeJoinWithoutGapsAndANewStrokeStartsAfresh) {
  pen.touchBegan({0, 0});
  for (double x = 10; x <= 100; x += 10) pen.touchMoved({x, x / 4});
  // Marks where the next stroke's quads will begin. Quads 0 to 4 are the dot and quad 5 opens the
  // line, so quad 6 is the first with a neighbour to join.
  const std::size_t firstStroke = sink.quads.size();
  // After the dot, every quad starts on the previous one's outer end corners.
  for (std::size_t k = 6; k < firstStroke; ++k) {
    expectNear(sink.quads[k].f, sink.quads[k - 1].g);
    expectNear(sink.quads[k].h, sink.quads[k - 1].i);
  }

  pen.touchBegan({300, 300});
  // If samples of the first stroke survived the touch down, some of these quads would stretch
  // across from near (100, 25).
  for (std::size_t k = firstStroke; k < sink.quads.size(); ++k) {
    const StrokeQuad& quad = sink.quads[k];
    for (const Vector2D& corner : {quad.f, quad.h, quad.i, quad.g}) expectNear(corner, {300, 300});
  }
}

TEST_F(StrokeGeometryTest, SegmentsRunAlongTheStrokeAndCarryItsAngle) {
  pen.touchBegan({0, 0});
  pen.touchMoved({10, 0});
  pen.touchMoved({20, 0});
  // Skips the dot's five quads, which have no length and so no direction. The absolute value is
  // taken because 180 and -180 are the same direction.
  for (std::size_t k = 5; k < sink.quads.size(); ++k) {
    // Moving right, the direction back to the previous point points left.
    EXPECT_NEAR(std::abs(sink.quads[k].angle), 180, 1e-6);
  }
  const int batchesBeforeCrossing = sink.batches;
  // The stroke turns a right angle here, so its last segment must no longer point straight back to
  // the left.
  pen.touchMoved({20, 10});
  EXPECT_EQ(sink.batches, batchesBeforeCrossing + 1);
  EXPECT_GT(std::abs(std::abs(sink.quads.back().angle) - 180), 1);
}

TEST_F(StrokeGeometryTest, BoundsGrowWithEveryQuadAndStartAtZeroWithoutATouchDown) {
  pen.touchBegan({50, 50});
  pen.touchMoved({60, 50});
  pen.touchMoved({70, 50});
  ASSERT_TRUE(pen.bounds());
  EXPECT_NEAR(pen.bounds()->dMinX, 50, kTolerance);
  EXPECT_NEAR(pen.bounds()->dMaxX, 65, kTolerance);  // the midpoint of the last two samples
  // Steps of 10 give the full width of 5; half of it, 2.5, plus an overdraw of 1 makes 3.5 on each
  // side of the line.
  EXPECT_NEAR(pen.bounds()->dMinY, 50 - 3.5, kTolerance);
  EXPECT_NEAR(pen.bounds()->dMaxY, 50 + 3.5, kTolerance);

  // Without a touch down the box grows from zero, so its minimum stays at 0 although nothing is
  // drawn left of 50. The third move completes the first triple, whose curve ends at x = 65.
  RecordingSink otherSink;
  StrokeGeometry slidIn{otherSink};
  for (double x : {50.0, 60.0, 70.0}) slidIn.touchMoved({x, 50});
  ASSERT_TRUE(slidIn.bounds());
  EXPECT_DOUBLE_EQ(slidIn.bounds()->dMinX, 0);
  EXPECT_DOUBLE_EQ(slidIn.bounds()->dMinY, 0);
  EXPECT_GT(slidIn.bounds()->dMaxX, 60);
}

}  // namespace
}  // namespace qmv::drawing
