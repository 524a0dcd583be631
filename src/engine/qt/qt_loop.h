#pragma once

#include <map>
#include <memory>

#include "engine/loop.h"

class QTimer;

namespace qmv::engine {

// The Loop over Qt's main event loop: timers are single-shot QTimers on the calling thread.
class QtLoop : public Loop {
 public:
  QtLoop();
  ~QtLoop() override;

  std::int64_t now() const override;
  TimerId after(std::int64_t ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;

 private:
  TimerId nextId_ = 1;
  std::map<TimerId, QTimer*> timers_;
};

}  // namespace qmv::engine
