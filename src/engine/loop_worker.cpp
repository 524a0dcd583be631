/*
 * Runs a job as a zero-delay timer, then at once calls what the job returned.
 */
#include "engine/loop_worker.h"

#include "engine/loop.h"

namespace qmv::engine {

void LoopWorker::post(Task task) {
  loop_.after(0, [task = std::move(task)] { task()(); });
}

}  // namespace qmv::engine
