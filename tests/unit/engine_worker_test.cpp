/*
 * Queues jobs on a LoopWorker and turns a ManualLoop by hand to see what runs and when. A job's
 * result goes to its handler while the owner's Lifetime exists, and an exception's text goes to
 * the loop's error hook.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/loop_worker.h"
#include "engine/manual_loop.h"

namespace qmv::engine {
namespace {

TEST(LoopWorker, RunsEachJobInItsTurnOfTheLoopAndHandsBackOnlyToOwnersStillThere) {
  ManualLoop loop;
  LoopWorker worker(loop);
  std::vector<std::string> heard;
  const Lifetime stays;
  auto goes = std::make_unique<Lifetime>();
  worker.run(
      stays,
      [&] {
        heard.push_back("first job");
        return 1;
      },
      [&](int n) { heard.push_back("first result " + std::to_string(n)); });
  worker.run(
      *goes,
      [&] {
        heard.push_back("second job");
        return 2;
      },
      [&](int n) { heard.push_back("second result " + std::to_string(n)); });
  EXPECT_TRUE(heard.empty()) << "nothing runs inside run()";

  // The owner goes after its job was queued. The job still runs, and only the hand-back is
  // dropped, so "second result 2" is never heard.
  goes.reset();
  loop.runDue();
  EXPECT_EQ(heard, (std::vector<std::string>{"first job", "first result 1", "second job"}));
}

TEST(LoopWorker, AJobThatThrowsReachesTheLoopsErrorHook) {
  ManualLoop loop;
  std::vector<std::string> errors;
  loop.setErrorHook([&](const std::string& message) { errors.push_back(message); });
  LoopWorker worker(loop);
  bool done = false;
  const Lifetime owner;
  worker.run(
      owner, []() -> int { throw std::runtime_error("no memory for the picture"); },
      [&](int) { done = true; });
  loop.runDue();
  // The hook gets the exception's own text, and no result is handed back.
  EXPECT_EQ(errors, std::vector<std::string>{"no memory for the picture"});
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace qmv::engine
