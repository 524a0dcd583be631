/*
 * Checks that transitions move, fade, delay, cancel and finish as asked, using one small rectangle
 * on a headless phone. A test fills in TransitionOptions, hands them to transitions.to(), and
 * drives the virtual clock, so positions can be compared with exact values for a given
 * millisecond. Completion callbacks are counted to show that a move ends once or not at all, and
 * the loop's pending count shows whether a frame timer is left behind. The easing curves are
 * written out again here as plain formulas, and the engine's results are held against them.
 */
#include <gtest/gtest.h>

#include "engine/easing.h"
#include "engine/qt/headless_platform.h"
#include "engine/shapes.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

class TransitionsTest : public ::testing::Test {
 protected:
  // Moves the virtual clock to `ms` after the moment the test began.
  void advanceTo(std::int64_t ms) { loop.advance(start + ms - loop.now()); }

  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
  ManualLoop& loop = phone.manualLoop();
  Transitions& transitions = phone.transitions();
  Rect* box = phone.stage().root().newRect(0, 100, 10, 10);
  // Tests name times counted from this moment; advanceTo subtracts what the loop has already run,
  // so after advanceTo(50) a call with 100 steps only 50 ms further.
  std::int64_t start = loop.now();
};

struct Curve {
  Easing easing;
  double (*expected)(double t);
};

// Passes 1 before it settles: at t = 0.5, u is -0.5 and the sum is 1 - 0.3377 + 0.4254, about
// 1.088, so a move to 300 stands near 326 halfway through.
double backOut(double t) {
  const double s = 1.70158, u = t - 1;
  return 1 + (s + 1) * u * u * u + s * u * u;
}
double cubicOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

class EasedMoveTest : public TransitionsTest, public ::testing::WithParamInterface<Curve> {};

TEST_P(EasedMoveTest, FollowsItsCurveAtEachFrameAndLandsExactlyOnce) {
  int completions = 0;
  TransitionOptions move;
  move.x = 300;
  move.time = 500;
  move.easing = GetParam().easing;
  move.onComplete = [&] { ++completions; };
  transitions.to(*box, move);

  // Each of these times is a whole number of frames, 50 ms being the third and 450 the 27th.
  // Between frames the box would still stand where the last one put it and miss the curve by more
  // than 1e-9.
  for (const int at : {50, 100, 250, 400, 450}) {  // frames fall on every 1000/60 ms
    advanceTo(at);
    EXPECT_NEAR(box->x(), 300 * GetParam().expected(at / 500.0), 1e-9) << "at " << at << " ms";
  }
  EXPECT_EQ(completions, 0);
  advanceTo(500);
  EXPECT_EQ(box->x(), 300);
  EXPECT_EQ(box->y(), 100);
  EXPECT_EQ(completions, 1);
  advanceTo(2000);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(loop.pending(), 0u) << "no frame timer runs while nothing moves";
}

INSTANTIATE_TEST_SUITE_P(Curves, EasedMoveTest,
                         ::testing::Values(Curve{Easing::OutBack, backOut},
                                           Curve{Easing::OutCubic, cubicOut},
                                           Curve{Easing::Linear, [](double t) { return t; }}));

TEST(EasingTest, BackOutOvershootsAndSettles) {
  EXPECT_GT(ease(Easing::OutBack, 0.5), 1.05);
  EXPECT_EQ(ease(Easing::OutBack, 0), 0);
  EXPECT_EQ(ease(Easing::OutBack, 1), 1);
}

TEST_F(TransitionsTest, DelayWaitsAndTakesStartValuesWhenTheMoveBegins) {
  TransitionOptions fade;
  fade.alpha = 0;
  fade.y = 200;
  fade.delay = 100;
  fade.time = 200;
  transitions.to(*box, fade);
  advanceTo(50);
  box->setY(0);  // moved by the screen before the delay ran out
  advanceTo(100);
  EXPECT_EQ(box->alpha(), 1);
  advanceTo(200);
  EXPECT_DOUBLE_EQ(box->alpha(), 0.5);
  // Halfway from the 0 set during the delay to 200 is 100; a start value taken when to() was
  // called would give 150.
  EXPECT_DOUBLE_EQ(box->y(), 100);
  advanceTo(300);
  EXPECT_EQ(box->alpha(), 0);
}

TEST_F(TransitionsTest, ZeroTimeLandsAtOnceAndCompletesOnTheNextTurn) {
  int completions = 0;
  TransitionOptions jump;
  jump.y = 50;
  jump.time = 0;
  jump.onComplete = [&] { ++completions; };
  transitions.to(*box, jump);
  EXPECT_EQ(box->y(), 50);
  EXPECT_EQ(completions, 0);
  // The jump itself happens inside to(), but the callback waits for the loop, so a caller is never
  // called back before to() has returned. No time has to pass for it.
  loop.runDue();
  EXPECT_EQ(completions, 1);
}

TEST_F(TransitionsTest, CancelStopsInPlaceAndFinishLandsNow) {
  int completions = 0;
  TransitionOptions move;
  move.x = 100;
  move.time = 1000;
  move.onComplete = [&] { ++completions; };
  const TransitionId cancelled = transitions.to(*box, move);
  advanceTo(500);
  transitions.cancel(cancelled);
  EXPECT_EQ(loop.pending(), 0u);
  advanceTo(1500);
  // Half of the way to 100 was covered when the move was cancelled, and the second that passed
  // since adds nothing.
  EXPECT_DOUBLE_EQ(box->x(), 50);
  EXPECT_EQ(completions, 0);

  move.x = 0;
  const TransitionId finished = transitions.to(*box, move);
  // Unlike cancel, finish sets the end value and calls onComplete before it returns, with no turn
  // of the loop.
  transitions.finish(finished);
  EXPECT_EQ(box->x(), 0);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(transitions.idle());
}

TEST_F(TransitionsTest, ARemovedObjectStopsMovingWithoutCompletion) {
  bool completed = false;
  TransitionOptions move;
  move.x = 100;
  move.onComplete = [&] { completed = true; };
  transitions.to(*box, move);
  box->removeSelf();
  advanceTo(1000);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(transitions.idle());
}

// The phone's clock set back a day, or forward, in the middle of a move: the move goes on at its
// pace on the monotonic clock, and ends once, on time.
TEST_F(TransitionsTest, AClockSetBackOrForwardNeitherStopsNorRushesAMove) {
  for (const std::int64_t jump : {-86'400'000LL, 86'400'000LL}) {
    SCOPED_TRACE(jump);
    box->setX(0);
    int completions = 0;
    TransitionOptions move;
    move.x = 300;
    move.time = 300;
    move.easing = Easing::Linear;
    move.onComplete = [&] { ++completions; };
    transitions.to(*box, move);
    loop.advance(150);
    loop.setWallClockBy(jump);
    loop.advance(50);
    // At 200 of 300 ms the box belongs at 200. One frame covers about 16.7 units, so a tolerance
    // of 20 forgives a frame that has not yet fallen due.
    EXPECT_NEAR(box->x(), 200, 20) << "neither stopped nor at its end";
    EXPECT_EQ(completions, 0);
    loop.advance(100);
    EXPECT_DOUBLE_EQ(box->x(), 300);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(loop.pending(), 0u) << "no frame left waiting for the old time";
  }
}

}  // namespace
}  // namespace qmv::engine
