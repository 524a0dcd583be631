#pragma once

#include <functional>
#include <utility>

#include "engine/lifetime.h"

namespace qmv::engine {

// Work too long for one turn of the loop (drawing and encoding a picture of the whole screen) is
// done here, away from it, so the screen keeps answering; its result comes back on the loop.
class Worker {
 public:
  virtual ~Worker() = default;

  // Runs `job` away from the loop, then `done` with what it returned on the loop, unless `owner`
  // has ended by then. The job must not touch anything the loop goes on using: it gets its own
  // copies, or objects the loop has let go of.
  template <typename Job, typename Done>
  void run(const Lifetime& owner, Job job, Done done) {
    post([job = std::move(job),
          done = owner.bind(std::move(done))]() mutable -> std::function<void()> {
      return [result = job(), done = std::move(done)]() mutable { done(std::move(result)); };
    });
  }

 protected:
  // A task runs away from the loop; the callback it returns runs on the loop.
  using Task = std::function<std::function<void()>()>;
  virtual void post(Task task) = 0;
};

}  // namespace qmv::engine
