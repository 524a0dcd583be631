#pragma once

#include "engine/worker.h"

namespace qmv::engine {

class Loop;

// A worker without a thread: each job runs on the loop itself, in its turn as a timer of no
// delay, and its result right after. On a virtual clock a test decides when the work is done by
// running what is due, and every run goes the same way.
class LoopWorker : public Worker {
 public:
  explicit LoopWorker(Loop& loop) : loop_(loop) {}

 protected:
  void post(Task task) override;

 private:
  Loop& loop_;
};

}  // namespace qmv::engine
