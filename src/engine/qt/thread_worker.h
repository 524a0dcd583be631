#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/worker.h"

class QObject;

namespace qmv::engine {

class Loop;

// The worker of a phone on Qt's event loop: one thread of its own takes the jobs in the order
// given, and each result is queued back to the thread that made the worker, the loop's. Going
// away finishes the job under way; jobs not yet started and results not yet handed back are
// dropped, since their owners go with the phone.
class ThreadWorker : public Worker {
 public:
  explicit ThreadWorker(Loop& loop);
  ~ThreadWorker() override;
  ThreadWorker(const ThreadWorker&) = delete;
  ThreadWorker& operator=(const ThreadWorker&) = delete;

 protected:
  void post(Task task) override;

 private:
  void work();
  void handBack(std::function<void()> then);

  Loop& loop_;
  // Lives on the loop's thread; results are queued to it and die with it.
  std::unique_ptr<QObject> home_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is there
};

}  // namespace qmv::engine
