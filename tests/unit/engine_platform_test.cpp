#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/qt/headless_platform.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

TEST(PlatformTest, WorkAfterTheFirstFrameRunsOnceOnTheTurnAfterIt) {
  testing::TestAssets assets;
  HeadlessPlatform phone(assets.dir());
  std::vector<std::string> ran;
  phone.afterFirstFrame([&] { ran.push_back("probe"); });
  phone.afterFirstFrame([&] { ran.push_back("second"); });
  phone.manualLoop().advance(1000);
  EXPECT_TRUE(ran.empty()) << "ran before any frame";

  phone.firstFrameDrawn();
  EXPECT_TRUE(ran.empty()) << "ran inside the frame";
  phone.manualLoop().advance(0);
  EXPECT_EQ(ran, (std::vector<std::string>{"probe", "second"}));

  // A later frame runs nothing again; work asked for after the first frame waits only a turn.
  phone.firstFrameDrawn();
  phone.afterFirstFrame([&] { ran.push_back("late"); });
  EXPECT_EQ(ran.size(), 2u);
  phone.manualLoop().advance(0);
  EXPECT_EQ(ran, (std::vector<std::string>{"probe", "second", "late"}));
}

}  // namespace
}  // namespace qmv::engine
