#include "engine/qt/thread_pool_warmup.h"

#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace qmv::engine {
namespace {

// Long enough for a pool's threads to start, short enough that a pool busy with other work is
// not held up by the warm-up.
constexpr std::chrono::milliseconds kLongestHold{100};

struct Starting {
  explicit Starting(int threads) : threads(threads) {}
  const int threads;
  int started = 0;
  std::mutex mutex;
  std::condition_variable allStarted;
};

}  // namespace

void startPoolThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  auto starting = std::make_shared<Starting>(pool->maxThreadCount());
  // Each task holds its thread until all have one, so that none is handed a second task and
  // every thread of the pool is started.
  for (int i = 0; i < starting->threads; ++i) {
    pool->start([starting] {
      std::unique_lock lock(starting->mutex);
      ++starting->started;
      starting->allStarted.notify_all();
      starting->allStarted.wait_for(lock, kLongestHold,
                                    [&] { return starting->started == starting->threads; });
    });
  }
}

}  // namespace qmv::engine
