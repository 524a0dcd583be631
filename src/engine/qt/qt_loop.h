#pragma once

#include <QElapsedTimer>
#include <map>
#include <memory>

#include "engine/loop.h"

class QTimer;

namespace qmv::engine {

// The Loop over Qt's main event loop: timers are single-shot QTimers on the calling thread, which
// Qt counts on the monotonic clock, as monotonicNow() does.
class QtLoop : public Loop {
 public:
  QtLoop();
  ~QtLoop() override;

  std::int64_t now() const override;
  std::int64_t monotonicNow() const override;
  TimerId after(std::int64_t ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;

 private:
  QElapsedTimer monotonic_;
  TimerId nextId_ = 1;
  std::map<TimerId, QTimer*> timers_;
};

}  // namespace qmv::engine
