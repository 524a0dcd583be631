#include "engine/qt/thread_worker.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

#include "engine/loop.h"

namespace qmv::engine {

ThreadWorker::ThreadWorker(Loop& loop)
    : loop_(loop), home_(std::make_unique<QObject>()), thread_([this] { work(); }) {}

ThreadWorker::~ThreadWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void ThreadWorker::post(Task task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ThreadWorker::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    std::function<void()> then;
    try {
      then = task();
    } catch (...) {
      // An error of the job is the loop's to report, as one of any callback would be.
      then = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    // What the job captured goes here, away from the loop, not with the result.
    task = nullptr;
    handBack(std::move(then));
  }
}

void ThreadWorker::handBack(std::function<void()> then) {
  QMetaObject::invokeMethod(
      home_.get(), [this, then = std::move(then)] { loop_.guard(then); }, Qt::QueuedConnection);
}

}  // namespace qmv::engine
