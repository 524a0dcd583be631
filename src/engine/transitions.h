#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/easing.h"
#include "engine/loop.h"

namespace qmv::engine {

class DisplayObject;

using TransitionId = std::uint64_t;

struct TransitionOptions {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> alpha;
  std::int64_t time = 500;  // ms
  std::int64_t delay = 0;   // ms before the move starts; start values are taken then
  Easing easing = Easing::Linear;
  std::function<void()> onComplete;
  std::function<void()> onFrame;  // after every step, for objects that follow the moved one
};

// Timed moves of display objects, stepped 60 times a second on the app's loop. At time t into
// a move the value is start + (end - start) * ease(t / time); the last step lands exactly on the
// end value and then runs the completion once. A move of time 0 without delay lands at once,
// inside to(), while its completion runs on the loop's next turn, like every other completion.
// The frame timer runs only while some move is under way.
class Transitions {
 public:
  explicit Transitions(Loop& loop);
  ~Transitions();
  Transitions(const Transitions&) = delete;
  Transitions& operator=(const Transitions&) = delete;

  TransitionId to(DisplayObject& object, TransitionOptions options);
  // Stops where the object is now; the completion does not run.
  void cancel(TransitionId id);
  void cancelAll(const DisplayObject& object);
  // Lands on the end values and runs the completion now.
  void finish(TransitionId id);
  bool isRunning(TransitionId id) const;
  bool idle() const { return moves_.empty(); }

 private:
  struct Move {
    TransitionId id;
    std::weak_ptr<DisplayObject> object;
    TransitionOptions options;
    std::int64_t startAt;
    bool started = false;
    double fromX = 0;
    double fromY = 0;
    double fromAlpha = 0;
  };

  void frame();
  void scheduleFrame();
  // Returns true when the move has reached its end.
  bool step(Move& move, std::int64_t now);
  void complete(const Move& move);
  void stopFramesWhenIdle();

  Loop& loop_;
  TransitionId nextId_ = 1;
  std::vector<Move> moves_;
  std::optional<TimerId> frameTimer_;
  std::int64_t frameOrigin_ = 0;
  std::int64_t frameCount_ = 0;
};

}  // namespace qmv::engine
