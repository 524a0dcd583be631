/*
 * Runs timed moves of display objects from a single frame timer. to() adds a move to the list and
 * starts the timer if none is pending; frame() steps the listed moves, takes out those that have
 * landed and schedules the next frame while moves remain. A move leaves the list before its
 * completion runs, so the completion already sees its own id as not running. Cancelling or
 * finishing the last move stops the timer as well.
 */
#include "engine/transitions.h"

#include <algorithm>
#include <cmath>

#include "engine/display_object.h"

namespace qmv::engine {

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

double between(double from, double to, double progress) { return from + (to - from) * progress; }

}  // namespace

Transitions::Transitions(Loop& loop) : loop_(loop) {}

Transitions::~Transitions() {
  // The pending timer's callback holds `this`, so it must not fire after the object is gone.
  if (frameTimer_) loop_.cancel(*frameTimer_);
}

TransitionId Transitions::to(DisplayObject& object, TransitionOptions options) {
  const TransitionId id = nextId_++;
  Move move{id, object.weak_from_this(), std::move(options), 0};
  move.startAt = loop_.monotonicNow() + move.options.delay;
  if (move.options.time <= 0 && move.options.delay <= 0) {
    step(move, move.startAt);
    // The callback holds the loop and a copy of onComplete, not `this`, so it still works if this
    // object ends first. The move never enters the list: isRunning() is false for its id at once,
    // and cancel() does not hold the completion back.
    loop_.after(0, [&loop = loop_, onComplete = move.options.onComplete] {
      if (onComplete) loop.guard(onComplete);
    });
    return id;
  }
  moves_.push_back(std::move(move));
  if (!frameTimer_) {
    frameOrigin_ = loop_.monotonicNow();
    frameCount_ = 0;
    scheduleFrame();
  }
  return id;
}

void Transitions::scheduleFrame() {
  // Due times count from the origin, not from the last frame, so rounding does not add up: frames
  // fall at 17, 33 and 50 ms. A due time already past gives a wait of 0.
  const auto due =
      frameOrigin_ + static_cast<std::int64_t>(std::llround((frameCount_ + 1) * kFrameMs));
  frameTimer_ =
      loop_.after(std::max<std::int64_t>(0, due - loop_.monotonicNow()), [this] { frame(); });
}

void Transitions::frame() {
  frameTimer_.reset();
  ++frameCount_;
  const std::int64_t now = loop_.monotonicNow();
  std::vector<TransitionId> ids;
  // The ids are fixed before any callback runs, so a move started during this frame waits for a
  // later one.
  for (const Move& move : moves_) ids.push_back(move.id);
  // Callbacks may start or cancel moves, so each one is looked up again before it steps.
  for (const TransitionId id : ids) {
    auto it =
        std::find_if(moves_.begin(), moves_.end(), [id](const Move& m) { return m.id == id; });
    if (it == moves_.end()) continue;
    const auto object = it->object.lock();
    // A move whose object is gone or off the stage is dropped without its completion, even while
    // its delay is still running.
    if (!object || !object->isOnStage()) {
      moves_.erase(it);
      continue;
    }
    if (!step(*it, now)) continue;
    const Move done = std::move(*it);
    moves_.erase(it);
    complete(done);
  }
  // A callback that called to() may have scheduled the next frame already; a second timer would
  // overwrite the first one's id and leave it impossible to cancel.
  if (!moves_.empty() && !frameTimer_) scheduleFrame();
}

bool Transitions::step(Move& move, std::int64_t now) {
  const auto object = move.object.lock();
  if (!object || now < move.startAt) return false;
  if (!move.started) {
    move.started = true;
    move.fromX = object->x();
    move.fromY = object->y();
    move.fromAlpha = object->alpha();
  }
  const TransitionOptions& o = move.options;
  // A move of time 0 that had a delay takes t as 1, which avoids dividing by zero and lands it on
  // its first step.
  const double t = o.time > 0 ? static_cast<double>(now - move.startAt) / o.time : 1;
  const bool done = t >= 1;
  const double progress = done ? 1 : ease(o.easing, t);
  // A coordinate without a target keeps the object's present value, not the start value, so
  // another move can drive it meanwhile. From 0 to 100 over 500 ms, a linear move stands at 25
  // after 125 ms; the last step takes the target itself, free of rounding.
  const double x = o.x ? (done ? *o.x : between(move.fromX, *o.x, progress)) : object->x();
  const double y = o.y ? (done ? *o.y : between(move.fromY, *o.y, progress)) : object->y();
  object->setPosition(x, y);
  if (o.alpha) object->setAlpha(done ? *o.alpha : between(move.fromAlpha, *o.alpha, progress));
  if (o.onFrame) loop_.guard(o.onFrame);
  return done;
}

void Transitions::complete(const Move& move) {
  if (move.options.onComplete) loop_.guard(move.options.onComplete);
}

void Transitions::cancel(TransitionId id) {
  std::erase_if(moves_, [id](const Move& m) { return m.id == id; });
  stopFramesWhenIdle();
}

void Transitions::cancelAll(const DisplayObject& object) {
  // Moves whose object no longer exists are swept out along the way.
  std::erase_if(moves_, [&object](const Move& m) {
    const auto target = m.object.lock();
    return !target || target.get() == &object;
  });
  stopFramesWhenIdle();
}

void Transitions::finish(TransitionId id) {
  auto it = std::find_if(moves_.begin(), moves_.end(), [id](const Move& m) { return m.id == id; });
  if (it == moves_.end()) return;
  Move move = std::move(*it);
  moves_.erase(it);
  stopFramesWhenIdle();
  // A move still in its delay has its start pulled back to now. Step() then gets the start plus
  // the full time, so t is 1 and the end values are set. The completion runs even if the object is
  // gone.
  move.startAt = std::min(move.startAt, loop_.monotonicNow());
  step(move, move.startAt + std::max<std::int64_t>(move.options.time, 0));
  complete(move);
}

void Transitions::stopFramesWhenIdle() {
  if (!moves_.empty() || !frameTimer_) return;
  loop_.cancel(*frameTimer_);
  frameTimer_.reset();
}

bool Transitions::isRunning(TransitionId id) const {
  return std::any_of(moves_.begin(), moves_.end(), [id](const Move& m) { return m.id == id; });
}

}  // namespace qmv::engine
