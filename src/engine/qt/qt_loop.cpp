/*
 * Runs callbacks from Qt's event loop: after() files a timer under a fresh id, and firing or
 * cancel() removes it, so the map holds just the pending ones.
 */
#include "engine/qt/qt_loop.h"

#include <QDateTime>
#include <QTimer>

namespace qmv::engine {

QtLoop::QtLoop() { monotonic_.start(); }

QtLoop::~QtLoop() {
  for (auto& [id, timer] : timers_) delete timer;
}

std::int64_t QtLoop::now() const { return QDateTime::currentMSecsSinceEpoch(); }

std::int64_t QtLoop::monotonicNow() const { return monotonic_.elapsed(); }

TimerId QtLoop::after(std::int64_t ms, std::function<void()> fn) {
  const TimerId id = nextId_++;
  auto* timer = new QTimer;
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)]() {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    QTimer* self = it->second;
    // Erased before fn runs, so fn may cancel its own id harmlessly; deletion waits because this
    // timer is still emitting.
    timers_.erase(it);
    self->deleteLater();
    guard(fn);
  });
  timers_.emplace(id, timer);
  // A negative delay becomes 0 ms: -5 starts as 0.
  timer->start(static_cast<int>(std::max<std::int64_t>(ms, 0)));
  return id;
}

void QtLoop::cancel(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // Stopped now, as deletion comes later.
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace qmv::engine
