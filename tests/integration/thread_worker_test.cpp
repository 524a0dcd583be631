/*
 * Checks how ThreadWorker moves work between threads: a job runs off the Qt loop's thread, and its
 * result or its exception comes back through the loop. The test body itself runs on the loop's
 * thread, so nothing arrives until it pumps events through waitUntil or processEvents. Promises
 * hold a job at a known point where a test depends on the order of events between the two threads.
 */
#include "engine/qt/thread_worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/qt/qt_application.h"
#include "engine/qt/qt_loop.h"
#include "support/live_backend.h"

namespace qmv::engine {
namespace {

using qmv::testing::LiveBackend;

class ThreadWorkerTest : public ::testing::Test {
 protected:
  ThreadWorkerTest() { ensureQtApplication(); }

  LiveBackend live;  // only for its bounded wait on the Qt loop
  QtLoop loop;
  // Declared after the loop it is given, so it is destroyed first; the pointer lets a test end the
  // worker early.
  std::unique_ptr<ThreadWorker> worker = std::make_unique<ThreadWorker>(loop);
};

TEST_F(ThreadWorkerTest, RunsJobsOffTheLoopInOrderAndHandsTheResultsBackOnIt) {
  const std::thread::id loopThread = std::this_thread::get_id();
  const Lifetime owner;
  std::vector<int> results;
  std::vector<bool> jobsOnTheLoop;
  std::vector<bool> resultsOnTheLoop;
  for (int n = 1; n <= 3; ++n) {
    // The job reports which thread it ran on as part of its result, {2, false} for the second one,
    // so that the vectors are touched only in the callback.
    worker->run(
        owner,
        [n, loopThread] { return std::make_pair(n, std::this_thread::get_id() == loopThread); },
        [&, loopThread](std::pair<int, bool> result) {
          results.push_back(result.first);
          jobsOnTheLoop.push_back(result.second);
          resultsOnTheLoop.push_back(std::this_thread::get_id() == loopThread);
        });
  }
  ASSERT_TRUE(live.waitUntil([&] { return results.size() == 3; }, std::chrono::seconds(10)));
  EXPECT_EQ(results, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(jobsOnTheLoop, std::vector<bool>(3, false));
  EXPECT_EQ(resultsOnTheLoop, std::vector<bool>(3, true));
}

TEST_F(ThreadWorkerTest, AnOwnerGoneWhileItsJobRanHearsNothing) {
  std::promise<void> ownerGone;
  auto goes = std::make_unique<Lifetime>();
  bool goneHeard = false;
  worker->run(
      *goes,
      [gone = ownerGone.get_future().share()] {
        gone.wait();
        return 0;
      },
      [&](int) { goneHeard = true; });
  const Lifetime stays;
  bool laterHeard = false;
  worker->run(
      stays, [] { return 0; }, [&](int) { laterHeard = true; });

  // The job cannot return until the promise is set, so the owner is gone before there is a result
  // to deliver.
  goes.reset();
  ownerGone.set_value();
  // Results come back in order: once the later one is here, the earlier one would have been.
  ASSERT_TRUE(live.waitUntil([&] { return laterHeard; }, std::chrono::seconds(10)));
  EXPECT_FALSE(goneHeard);
}

TEST_F(ThreadWorkerTest, AJobThatThrowsReachesTheLoopsErrorHook) {
  std::vector<std::string> errors;
  loop.setErrorHook([&](const std::string& message) { errors.push_back(message); });
  const Lifetime owner;
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not fit the int callback.
  worker->run(
      owner, []() -> int { throw std::runtime_error("no memory for the picture"); }, [](int) {});
  ASSERT_TRUE(live.waitUntil([&] { return !errors.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(errors, std::vector<std::string>{"no memory for the picture"});
}

TEST_F(ThreadWorkerTest, GoingAwayFinishesTheJobUnderWayAndHandsNothingBack) {
  std::promise<void> started;
  std::promise<void> release;
  bool finished = false;
  bool heard = false;
  const Lifetime owner;
  worker->run(
      owner,
      [&, go = release.get_future().share()] {
        started.set_value();
        go.wait();
        finished = true;
        return 0;
      },
      [&](int) { heard = true; });
  // Without this wait the worker could go before the job had begun, and no job would be under way.
  started.get_future().wait();

  // Another thread releases the job because worker.reset() is expected to wait for it, which would
  // keep this thread from doing so.
  std::thread releaser([&] { release.set_value(); });
  worker.reset();
  releaser.join();
  EXPECT_TRUE(finished);
  // Whatever the worker had handed back was queued before it went: it is all here to be run now.
  QCoreApplication::processEvents();
  EXPECT_FALSE(heard);
}

}  // namespace
}  // namespace qmv::engine
